// Fuzz target for the minirack file reader (cassettes.data): any bytes; a sequential device
// reads as memory does; at most 15 places and texts of 260 characters; the round trip holds.
#include "SequentialRead.h"
#include "racks/RackFiles.h"

using namespace reelhouse;
using namespace reelhouse::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = InputBytes(data, size);
    MinirackData minirack;
    if (!ReadAlsoSequentially(input, minirack, ReadMinirackData))
        return 0;
    Require(minirack.places.size() <= kMostMinirackPlaces, "15 places at most");
    Require(minirack.name.size() <= kRackTextChars, "texts keep 260 characters");
    for (const SlotData& slot : minirack.places)
        Require(slot.path.size() <= kRackTextChars && slot.title.size() <= kRackTextChars,
                "texts keep 260 characters");
    CheckRoundTrip<MinirackData>(input, ReadMinirackData, WriteMinirackData);
    return 0;
}
