// Fuzz target for the index-file reader: any bytes, and reading field by field without
// read-ahead must give what the whole-file reader gives, as must the index list that keeps the
// records as read (and it must write what the item writer writes).
#include "FuzzSupport.h"
#include "cassette/CassetteFiles.h"
#include "cassette/IndexList.h"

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
    IndexList list;
    Require(ReadFromMemory(input, list, ReadIndexList) == wholeRead,
            "the index list reads as the item reader");
    Require(list.items() == whole, "the index list holds the items read");
    Require(WriteToMemory(list, WriteIndexList) == WriteToMemory(whole, WriteIndexItems),
            "the index list writes what the item writer writes");
    CheckRoundTrip<QList<IndexItem>>(input, ReadIndexItems, WriteIndexItems);
    return 0;
}
