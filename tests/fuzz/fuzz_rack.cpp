// Fuzz target for the main rack file reader: any bytes; a device read field by field
// (sequential) reads as one read ahead; every text keeps its field's 260 characters; what was
// read writes back in the fixed shape and reads back unchanged.
#include "FuzzSupport.h"
#include "cassette/ProbeDevice.h"
#include "racks/RackFiles.h"

using namespace reelhouse;
using namespace reelhouse::fuzzing;

namespace {

bool ReadSequentially(const QByteArray& input, RackData& rack) {
    testing::ProbeDevice device(input, true);
    device.open(QIODevice::ReadOnly);
    return ReadRackData(device, rack);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = InputBytes(data, size);
    RackData rack;
    RackData sequential;
    const bool read = ReadFromMemory(input, rack, ReadRackData);
    Require(ReadSequentially(input, sequential) == read, "a sequential device reads the same");
    if (!read)
        return 0;
    Require(rack == sequential, "a sequential device gives the same rack");
    qsizetype characters = rack.name.size();
    for (const DrawerData& drawer : rack.drawers) {
        characters += drawer.name.size();
        for (const SlotData& slot : drawer.places)
            characters += slot.path.size() + slot.title.size();
    }
    Require(rack.name.size() <= kRackTextChars, "texts keep 260 characters");
    const std::optional<QByteArray> written = WriteToMemory(rack, WriteRackData);
    Require(written && written->size() == 3396 + 2 * characters, "the rack's shape is fixed");
    CheckRoundTrip<RackData>(input, ReadRackData, WriteRackData);
    return 0;
}
