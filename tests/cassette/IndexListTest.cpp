// The index as the session holds it (records kept as read, items made when asked for) must read,
// reject and write exactly as the item reader and writer do, on any bytes.
#include "cassette/IndexList.h"

#include "Bytes.h"
#include "ProbeDevice.h"
#include "cassette/CassetteFiles.h"

#include <gtest/gtest.h>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

// Channels vary with time (time % 3) and each title names its time, so the items differ in several
// fields.
IndexItem Item(MediaTime time, QString artist, QStringList links = {}) {
    IndexItem item;
    item.time = time;
    item.artist = std::move(artist);
    item.title = QStringLiteral("title of %1").arg(time);
    item.channels = int(time % 3);
    item.state = 5;
    item.note = QStringLiteral("FM");
    item.links = std::move(links);
    return item;
}

// Includes an item stored with time -1, which must stay an item and not be taken for the end mark.
QList<IndexItem> SomeItems() {
    return {Item(0, ""),
            Item(754'000'000, "山下達郎", {"tapes\\x.cassette/PA00000001", "Z:\\n.txt"}),
            Item(-1, "stored -1"), Item(36'000'000'000, "Artist", {""})};
}

// Format byte 1 and one record, with no end mark.
QByteArray Record(const Bytes& item) {
    return QByteArray(1, 1) + item.data;
}

// Files the item reader reads whole, in part, or rejects; and files whose bytes are not those
// the writer would give for what they hold.
QList<std::pair<QString, QByteArray>> Inputs() {
    const QByteArray written = Written(SomeItems(), WriteIndexItems);
    QList<std::pair<QString, QByteArray>> inputs;
    for (qsizetype size = 0; size <= written.size(); ++size)
        inputs.append({QStringLiteral("cut at %1").arg(size), written.left(size)});
    inputs.append({"trailing bytes", written + "after the end mark"});
    // A record whose artist field is given; the other fields and the end mark as written.
    const auto withArtist = [](const Bytes& artist) {
        return QByteArray(1, 1) + Bytes().field64(7).data + artist.data +
               Bytes().text("t").field32(0).field32(1).text("n").field32(1).text("l").i32(0).data;
    };
    // These four artist texts read to values the writer would lay out differently: no NUL unit, a
    // NUL before c (count 8 is a, b, NUL, c, the chop trimming the zero length to one unit), an
    // odd count, and a zero count. Writing back must give the writer's bytes for what was read,
    // not these bytes.
    inputs.append({"text without its NUL", withArtist(Bytes().i32(2).units("a"))});
    inputs.append({"text with a NUL inside",
                   withArtist(Bytes().i32(8).units("ab").i32(0).chop(2).units("c"))});
    inputs.append({"odd text length", withArtist(Bytes().i32(5).units("ab").byte(0))});
    inputs.append({"empty text of length 0", withArtist(Bytes().i32(0))});
    inputs.append({"as written", withArtist(Bytes().text("a"))});
    const Bytes head = Bytes().field64(7);
    // From here on, the records are ones the item reader rejects or reads only in part.
    inputs.append({"negative text length", Record(Bytes(head).i32(-1).text("t"))});
    inputs.append({"time of width 4", Record(Bytes().field32(1).text("a"))});
    inputs.append({"CHANNELS of width 8", Record(Bytes(head).text("").text("").field64(0))});
    inputs.append(
        {"negative link count",
         Record(Bytes(head).text("").text("").field32(0).field32(0).text("").field32(-1))});
    // A link count of 9 with only two links present.
    inputs.append({"link count past the links", Record(Bytes(head)
                                                           .text("a")
                                                           .text("")
                                                           .field32(0)
                                                           .field32(7)
                                                           .text("")
                                                           .field32(9)
                                                           .text("one")
                                                           .text("two"))});
    return inputs;
}

struct ListRead {
    bool read = false;
    IndexList list;
};

ListRead ReadList(const QByteArray& bytes) {
    ListRead result;
    result.read = ReadFromMemory(bytes, result.list, ReadIndexList);
    return result;
}

} // namespace

// On every input, the success flag, the items, the row count and timeAt for each row must match
// the item reader's results.
TEST(IndexListTest, ReadsAndRejectsAsTheItemReader) {
    for (const auto& [what, bytes] : Inputs()) {
        QList<IndexItem> items;
        const bool read = ReadFromMemory(bytes, items, ReadIndexItems);
        const ListRead list = ReadList(bytes);
        EXPECT_EQ(list.read, read) << what.toStdString();
        EXPECT_EQ(list.list.items(), items) << what.toStdString();
        ASSERT_EQ(list.list.size(), items.size()) << what.toStdString();
        for (qsizetype row = 0; row < items.size(); ++row)
            EXPECT_EQ(list.list.timeAt(row), items[row].time) << what.toStdString();
    }
}

TEST(IndexListTest, WritesTheBytesTheItemWriterWrites) {
    for (const auto& [what, bytes] : Inputs()) {
        QList<IndexItem> items;
        // The result is ignored: a rejected or partial input must still write back what was read
        // before the stop, as the item writer would.
        ReadFromMemory(bytes, items, ReadIndexItems);
        EXPECT_EQ(Written(ReadList(bytes).list, WriteIndexList), Written(items, WriteIndexItems))
            << what.toStdString();
    }
    // A file this program wrote is written back as it was.
    const QByteArray written = Written(SomeItems(), WriteIndexItems);
    EXPECT_EQ(Written(ReadList(written).list, WriteIndexList), written);
}

// Each step edits the list and a plain QList alike, then the items and the written bytes must
// match. After the insert at 1 the list is r0, new, r1, r2, r3. So replace(2) hits a read record,
// replace(1) the new item, and takeAt(3) takes r2, the item with time -1.
TEST(IndexListTest, EditsActAsOnAListOfItems) {
    const QByteArray written = Written(SomeItems(), WriteIndexItems);
    IndexList list = ReadList(written).list;
    QList<IndexItem> expected = SomeItems();
    const auto check = [&](const char* step) {
        EXPECT_EQ(list.items(), expected) << step;
        EXPECT_EQ(Written(list, WriteIndexList), Written(expected, WriteIndexItems)) << step;
    };
    list.insert(1, Item(5, "new"));
    expected.insert(1, Item(5, "new"));
    check("insert");
    list.replace(2, Item(6, "changed read item"));
    expected.replace(2, Item(6, "changed read item"));
    check("replace a read item");
    list.replace(1, Item(8, "changed new item"));
    expected.replace(1, Item(8, "changed new item"));
    check("replace a new item");
    EXPECT_EQ(list.takeAt(3), expected.takeAt(3));
    check("take a read item");
    list.removeAt(1);
    expected.removeAt(1);
    check("remove a new item");
    list.append(Item(99, "last"));
    expected.append(Item(99, "last"));
    check("append");
    IndexList more = ReadList(written).list;
    list.append(std::move(more));
    expected.append(SomeItems());
    check("append a read list");
    list.clear();
    expected.clear();
    check("clear");
}

// Changing and then clearing the original leaves the copy's items as they were read.
TEST(IndexListTest, ACopyKeepsItsItemsWhenTheOriginalChanges) {
    IndexList list = ReadList(Written(SomeItems(), WriteIndexItems)).list;
    const IndexList copy = list;
    list.replace(0, Item(1, "changed"));
    list.clear();
    EXPECT_EQ(copy.items(), SomeItems());
}

// Reads failing at several offsets fail the whole read, and a failing device fails the write.
TEST(IndexListTest, DeviceErrorsFail) {
    const QByteArray bytes = Written(SomeItems(), WriteIndexItems);
    for (qsizetype failAt : {0, 1, 20, 100}) {
        IndexList list;
        EXPECT_FALSE(ReadIndexList(*FailingReads(bytes, failAt), list)) << failAt;
    }
    EXPECT_FALSE(WriteIndexList(*FailingWrites(), ReadList(bytes).list));
}
