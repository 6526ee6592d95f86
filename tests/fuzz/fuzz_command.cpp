// Fuzz target for the command-file reader.
#include "FuzzSupport.h"
#include "cassette/CassetteFiles.h"

using namespace reelhouse;
using namespace reelhouse::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = InputBytes(data, size);
    CommandFileData read;
    if (ReadFromMemory(input, read, ReadCommandFileData)) {
        // When a read of fewer than 17 bytes succeeds, BEGINNING and END must both be -1. Longer
        // inputs pass this check whatever they hold.
        Require((read.beginning == -1 && read.end == -1) || input.size() >= 17,
                "BEGINNING and END are set only when both are there");
        for (const TimedCommand& command : read.commands)
            Require(command.function != CommandFunction::EndMark, "no end record in the list");
    }
    // Also runs when the read failed; CheckRoundTrip then returns at once.
    CheckRoundTrip<CommandFileData>(input, ReadCommandFileData, WriteCommandFileData);
    return 0;
}
