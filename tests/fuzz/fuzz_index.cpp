// Fuzz target for the index-file reader: any bytes, and reading field by field without
// read-ahead must give what the whole-file reader gives.
#include "FuzzSupport.h"
#include "cassette/CassetteFiles.h"

using namespace reelhouse;
using namespace reelhouse::fuzzing;

namespace {

bool ReadWithoutReadAhead(QIODevice& file, QList<IndexItem>& items) {
    FieldReader in(file, FieldReader::ReadAhead::No);
    in.skipFormatByte();
    return ReadIndexRecords(in, items);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = InputBytes(data, size);
    QList<IndexItem> whole;
    QList<IndexItem> direct;
    const bool wholeRead = ReadFromMemory(input, whole, ReadIndexItems);
    Require(ReadFromMemory(input, direct, ReadWithoutReadAhead) == wholeRead,
            "reading without read-ahead reads as with it");
    Require(whole == direct, "reading without read-ahead gives the same items");
    for (const IndexItem& item : whole)
        Require(item.links.size() <= input.size() / 4, "links only come from bytes that are there");
    CheckRoundTrip<QList<IndexItem>>(input, ReadIndexItems, WriteIndexItems);
    return 0;
}
