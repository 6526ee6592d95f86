// Fuzz target for the main rack file reader: any bytes; a sequential device reads as memory
// does; every text keeps its field's 260 characters, so what was read writes back in the
// fixed shape; the round trip holds.
#include "SequentialRead.h"
#include "racks/RackFiles.h"

using namespace reelhouse;
using namespace reelhouse::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = InputBytes(data, size);
    RackData rack;
    if (!ReadAlsoSequentially(input, rack, ReadRackData))
        return 0;
    Require(rack.name.size() <= kRackTextChars, "texts keep 260 characters");
    qsizetype characters = rack.name.size();
    for (const DrawerData& drawer : rack.drawers) {
        characters += drawer.name.size();
        for (const SlotData& slot : drawer.places)
            characters += slot.path.size() + slot.title.size();
    }
    const std::optional<QByteArray> written = WriteToMemory(rack, WriteRackData);
    Require(written && written->size() == 3396 + 2 * characters, "the rack's shape is fixed");
    CheckRoundTrip<RackData>(input, ReadRackData, WriteRackData);
    return 0;
}
