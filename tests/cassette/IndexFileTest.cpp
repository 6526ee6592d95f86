/*
 * Tests reading and writing index files. An index file is format byte 1, then item records, then a
 * zero length as the end mark. IndexBytes builds the expected bytes field by field with Bytes, and
 * WriteIndexItems, WriteIndexItem, ReadIndexItems and ReadIndexItem are each checked against that
 * layout. The reading tests feed cut, damaged, oversized and failing input: the reader must either
 * read as far as the bytes go or fail.
 */
#include "Bytes.h"
#include "ProbeDevice.h"
#include "cassette/CassetteFiles.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

// Channels 1, state 5 and note "note" are fixed, so the tests vary only time, texts and links.
IndexItem Item(MediaTime time, QString artist, QString title, QStringList links = {}) {
    IndexItem item;
    item.time = time;
    item.artist = std::move(artist);
    item.title = std::move(title);
    item.channels = 1;
    item.state = 5;
    item.note = "note";
    item.links = std::move(links);
    return item;
}

// One item with every text empty, one with Japanese texts and two links holding backslashes and
// slashes, and one whose time needs 64 bits (36,000,000,000) with a single empty link.
QList<IndexItem> SomeItems() {
    return {
        Item(0, "", ""),
        Item(754'000'000, "山下達郎", "クリスマス・イブ",
             {"tapes\\x.cassette/PA00000001 a / b / STEREO GOOD n", "Z:\\notes.txt"}),
        Item(36'000'000'000, "Artist", "Title", {""}),
    };
}

// An item record as the format lays it out, noting where its length fields lie.
void AppendItem(Bytes& bytes, const IndexItem& item, QList<qsizetype>& textLengthOffsets) {
    // Record order: time as a 64-bit field, artist, title, channels and state as 32-bit fields,
    // note, link count, then each link. The offset of each text's length is noted just before the
    // text, for tests that damage it.
    bytes.field64(item.time);
    textLengthOffsets << bytes.data.size();
    bytes.text(item.artist);
    textLengthOffsets << bytes.data.size();
    bytes.text(item.title);
    bytes.field32(item.channels).field32(item.state);
    textLengthOffsets << bytes.data.size();
    bytes.text(item.note);
    bytes.field32(std::int32_t(item.links.size()));
    for (const QString& link : item.links) {
        textLengthOffsets << bytes.data.size();
        bytes.text(link);
    }
}

// Format byte 1, the records, then a length of 0 where the next time field would begin, which is
// the end mark.
QByteArray IndexBytes(const QList<IndexItem>& items,
                      QList<qsizetype>* textLengthOffsets = nullptr) {
    QList<qsizetype> offsets;
    Bytes bytes;
    bytes.byte(1);
    for (const IndexItem& item : items)
        AppendItem(bytes, item, offsets);
    bytes.i32(0);
    if (textLengthOffsets)
        *textLengthOffsets = offsets;
    return bytes.data;
}

// Compares with IndexItem's operator== one item at a time, so a failure names its index.
void ExpectSameItems(const QList<IndexItem>& read, const QList<IndexItem>& expected) {
    ASSERT_EQ(read.size(), expected.size());
    for (qsizetype i = 0; i < read.size(); ++i)
        EXPECT_TRUE(read[i] == expected[i]) << i;
}

} // namespace

// The single item traced: time 1 as length 8 plus 8 bytes, artist a as a length of 4 then a and
// NUL, the empty title as length 2 and one NUL, channels 1 and state 5 as 32-bit fields, note in
// 14 bytes, link count 0, then the end mark. An empty list is the format byte and the end mark
// alone.
TEST(IndexFileTest, WritesTheBytesOfTheFormat) {
    const QByteArray written = Written(SomeItems(), WriteIndexItems);
    EXPECT_EQ(written.toHex(' '), IndexBytes(SomeItems()).toHex(' '));
    const QByteArray one = Written(QList<IndexItem>{Item(1, "a", "")}, WriteIndexItems);
    EXPECT_EQ(one.toHex(' '), "01"
                              " 08 00 00 00 01 00 00 00 00 00 00 00"
                              " 04 00 00 00 61 00 00 00"
                              " 02 00 00 00 00 00"
                              " 04 00 00 00 01 00 00 00"
                              " 04 00 00 00 05 00 00 00"
                              " 0a 00 00 00 6e 00 6f 00 74 00 65 00 00 00"
                              " 04 00 00 00 00 00 00 00"
                              " 00 00 00 00");
    EXPECT_EQ(Written(QList<IndexItem>{}, WriteIndexItems).toHex(' '), "01 00 00 00 00");
}

TEST(IndexFileTest, WrittenItemsReadBackInOrder) {
    QList<IndexItem> read;
    ASSERT_TRUE(ReadFromMemory(Written(SomeItems(), WriteIndexItems), read, ReadIndexItems));
    ExpectSameItems(read, SomeItems());
}

// Items 0 and 2 share Artist, items 1 and 3 share 山下達郎, and the note repeats. The reader hands
// equal texts one shared buffer, as the equal constData pointers show. QString's copy on write
// keeps an edit to one item from reaching the others.
TEST(IndexFileTest, RepeatedArtistsAndNotesAreHeldOnce) {
    QList<IndexItem> items;
    for (int i = 0; i < 4; ++i)
        items << Item(i, i % 2 ? "山下達郎" : "Artist", QStringLiteral("title %1").arg(i));
    QBuffer buffer;
    buffer.setData(IndexBytes(items));
    buffer.open(QIODevice::ReadOnly);
    QList<IndexItem> read;
    ASSERT_TRUE(ReadIndexItems(buffer, read));
    ASSERT_EQ(read, items);
    EXPECT_EQ(read[1].artist.constData(), read[3].artist.constData());
    EXPECT_EQ(read[0].artist.constData(), read[2].artist.constData());
    EXPECT_NE(read[0].artist.constData(), read[1].artist.constData());
    EXPECT_EQ(read[0].note.constData(), read[3].note.constData());
    // A shared text changed in one item changes only that item.
    read[0].artist += u'!';
    EXPECT_EQ(read[2].artist, "Artist");
}

// No bytes, the format byte alone, and the format byte with the end mark all read successfully as
// no items.
TEST(IndexFileTest, EmptyIndexes) {
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("\x01", 1), QByteArray("\x01\0\0\0\0", 5)}) {
        QList<IndexItem> read;
        EXPECT_TRUE(ReadFromMemory(bytes, read, ReadIndexItems)) << bytes.size();
        EXPECT_TRUE(read.isEmpty()) << bytes.size();
    }
}

// Chopping the 4-byte end mark leaves a file that ends after its last record; all three items
// still read.
TEST(IndexFileTest, ItemsWithoutTheEndMarkAreAllRead) {
    QByteArray bytes = IndexBytes(SomeItems());
    bytes.chop(4);
    QList<IndexItem> read;
    ASSERT_TRUE(ReadFromMemory(bytes, read, ReadIndexItems));
    ExpectSameItems(read, SomeItems());
}

// The reader appends rather than clearing: 1 existing item plus 3 read gives 4.
TEST(IndexFileTest, ReadingAppendsToTheList) {
    QList<IndexItem> read{Item(5, "before", "")};
    ASSERT_TRUE(ReadFromMemory(IndexBytes(SomeItems()), read, ReadIndexItems));
    ASSERT_EQ(read.size(), 4);
    EXPECT_EQ(read[0].artist, "before");
}

// Every prefix reads successfully. The last item read may be partial, with its texts prefixes of
// the full ones and fewer links, while every item before it matches exactly.
TEST(IndexFileTest, AFileCutAtAnyByteReadsAsFarAsItGoes) {
    const QList<IndexItem> full = SomeItems();
    const QByteArray bytes = IndexBytes(full);
    for (qsizetype size = 0; size <= bytes.size(); ++size) {
        QList<IndexItem> read;
        ASSERT_TRUE(ReadFromMemory(bytes.left(size), read, ReadIndexItems)) << size;
        ASSERT_LE(read.size(), full.size()) << size;
        for (qsizetype i = 0; i < read.size(); ++i) {
            EXPECT_TRUE(full[i].artist.startsWith(read[i].artist)) << size;
            EXPECT_TRUE(full[i].title.startsWith(read[i].title)) << size;
            EXPECT_TRUE(full[i].note.startsWith(read[i].note)) << size;
            EXPECT_LE(read[i].links.size(), full[i].links.size()) << size;
            // a cut item keeps what it has; the items before it are whole
            if (i + 1 < read.size()) {
                EXPECT_TRUE(read[i] == full[i]) << size;
            }
        }
    }
}

// Setting any single text length to -1 (artist, title, note or any link) makes the whole read
// fail.
TEST(IndexFileTest, NegativeTextLengthsFail) {
    QList<qsizetype> offsets;
    const QByteArray bytes = IndexBytes(SomeItems(), &offsets);
    for (qsizetype offset : offsets) {
        QByteArray damaged = bytes;
        damaged.replace(offset, 4, Bytes().i32(-1).data);
        QList<IndexItem> read;
        EXPECT_FALSE(ReadFromMemory(damaged, read, ReadIndexItems)) << offset;
    }
}

// Fixed-width fields must carry the width written; a negative link count fails.
TEST(IndexFileTest, UnexpectedWidthsAndCountsFail) {
    struct Case {
        const char* what;
        QByteArray item;
    } cases[] = {
        {"time of width 4", Bytes().field32(1).text("a").data},
        {"negative time length", Bytes().i32(-8).i64(1).data},
        {"CHANNELS of width 8", Bytes().field64(1).text("").text("").field64(0).data},
        {"STATE of width 2",
         Bytes().field64(1).text("").text("").field32(0).i32(2).byte(0).byte(0).data},
        {"link count of width 8",
         Bytes().field64(1).text("").text("").field32(0).field32(0).text("").field64(1).data},
        {"negative link count",
         Bytes().field64(1).text("").text("").field32(0).field32(0).text("").field32(-1).data},
    };
    for (const Case& c : cases) {
        QList<IndexItem> read;
        // Each damaged record follows format byte 1.
        EXPECT_FALSE(ReadFromMemory(QByteArray(1, 1) + c.item, read, ReadIndexItems)) << c.what;
    }
}

// The link count claims 2^31-1, but only two links follow, and the reader keeps just those two.
// The list's capacity stays within a quarter of the byte count, since each link needs at least its
// 4-byte length, so the claimed count alone does not size the list. State 7 shows the fields
// before the links were read in place.
TEST(IndexFileTest, AHugeLinkCountOnlyReadsTheLinksThatAreThere) {
    const QByteArray bytes = Bytes()
                                 .byte(1)
                                 .field64(10)
                                 .text("artist")
                                 .text("title")
                                 .field32(0)
                                 .field32(7)
                                 .text("")
                                 .field32(0x7fffffff)
                                 .text("one")
                                 .text("two")
                                 .data;
    QList<IndexItem> read;
    ASSERT_TRUE(ReadFromMemory(bytes, read, ReadIndexItems));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].links, QStringList({"one", "two"}));
    EXPECT_LE(read[0].links.capacity(), bytes.size() / 4); // room only for what can be there
    EXPECT_EQ(read[0].state, 7);
}

// The format byte is taken by hand, since ReadIndexItem reads one record from the current
// position. At the end mark it sets the item's time to -1 and reads nothing more, so the trailing
// bytes stay on the device.
TEST(IndexFileTest, ReadIndexItemReadsOneRecordAndReportsTheEndMark) {
    QBuffer buffer;
    buffer.setData(IndexBytes(SomeItems()) + "trailing");
    buffer.open(QIODevice::ReadOnly);
    char format = 0;
    buffer.getChar(&format);
    for (const IndexItem& expected : SomeItems()) {
        IndexItem item;
        ASSERT_TRUE(ReadIndexItem(buffer, item));
        EXPECT_TRUE(item == expected);
    }
    IndexItem end = Item(3, "x", "y");
    ASSERT_TRUE(ReadIndexItem(buffer, end));
    EXPECT_EQ(end.time, -1);
    EXPECT_EQ(buffer.readAll(), "trailing"); // nothing was read past the end mark
}

// One record only, with no format byte and no end mark, as AppendItem lays it out.
TEST(IndexFileTest, WriteIndexItemWritesOneRecord) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteIndexItem(buffer, SomeItems()[1]));
    QList<qsizetype> unused;
    Bytes expected;
    AppendItem(expected, SomeItems()[1], unused);
    EXPECT_EQ(bytes, expected.data);
}

// An item whose time is -1 is still a full record (length 8, then the value), not the zero length
// of the end mark, so it and the item after it are both read.
TEST(IndexFileTest, AnItemStoredWithTimeMinusOneIsNotTheEndMark) {
    const QList<IndexItem> items = {Item(-1, "odd", ""), Item(5, "after", "")};
    QList<IndexItem> read;
    ASSERT_TRUE(ReadFromMemory(IndexBytes(items), read, ReadIndexItems));
    ExpectSameItems(read, items);
}

// Reads failing at 0, 1, 20 or 100 fail the whole read. The first record spans bytes 1 to 62, so
// these offsets hit the format byte, the first record and the second. Writes to a failing device
// fail too.
TEST(IndexFileTest, DeviceErrorsFail) {
    const QByteArray bytes = IndexBytes(SomeItems());
    for (qsizetype failAt : {0, 1, 20, 100}) {
        QList<IndexItem> read;
        EXPECT_FALSE(ReadIndexItems(*FailingReads(bytes, failAt), read)) << failAt;
    }
    EXPECT_FALSE(WriteIndexItems(*FailingWrites(), SomeItems()));
    EXPECT_FALSE(WriteIndexItem(*FailingWrites(), SomeItems()[0]));
}
