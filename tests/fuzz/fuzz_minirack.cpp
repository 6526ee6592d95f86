// Fuzz target for the minirack file reader (cassettes.data): any bytes; at most 15 places and
// texts of 260 characters; a sequential device reads the same; the round trip holds.
#include "FuzzSupport.h"
#include "cassette/ProbeDevice.h"
#include "racks/RackFiles.h"

using namespace reelhouse;
using namespace reelhouse::fuzzing;

namespace {

bool ReadSequentially(const QByteArray& input, MinirackData& minirack) {
    testing::ProbeDevice device(input, true);
    device.open(QIODevice::ReadOnly);
    return ReadMinirackData(device, minirack);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = InputBytes(data, size);
    MinirackData minirack;
    MinirackData sequential;
    const bool read = ReadFromMemory(input, minirack, ReadMinirackData);
    Require(ReadSequentially(input, sequential) == read, "a sequential device reads the same");
    if (!read)
        return 0;
    Require(minirack == sequential, "a sequential device gives the same minirack");
    Require(minirack.places.size() <= kMostMinirackPlaces, "15 places at most");
    Require(minirack.name.size() <= kRackTextChars, "texts keep 260 characters");
    for (const SlotData& slot : minirack.places)
        Require(slot.path.size() <= kRackTextChars && slot.title.size() <= kRackTextChars,
                "texts keep 260 characters");
    CheckRoundTrip<MinirackData>(input, ReadMinirackData, WriteMinirackData);
    return 0;
}
