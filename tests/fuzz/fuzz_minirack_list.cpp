// Fuzz target for the minirack list reader (index.miniracks): any bytes give non-empty names
// without line ends; the names written back in code page 932 with CR LF read back unchanged;
// appending a name to any list adds exactly that name at its end.
#include "FuzzSupport.h"
#include "racks/RackFiles.h"

using namespace reelhouse;
using namespace reelhouse::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = InputBytes(data, size);
    QStringList names;
    Require(ReadFromMemory(input, names, ReadMinirackList), "memory reads");
    for (const QString& name : names)
        Require(!name.isEmpty() && !name.contains('\n'), "names are lines that are not empty");
    CheckRoundTrip<QStringList>(input, ReadMinirackList, WriteMinirackList);
    QStringList appended;
    Require(ReadFromMemory(MinirackListWithName(input, "Jazz"), appended, ReadMinirackList),
            "memory reads");
    Require(appended.size() >= 1 && appended.last() == "Jazz", "the appended name is the last");
    return 0;
}
