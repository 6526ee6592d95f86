/*
 * Tests the minirack data file (a word, a name, a count byte and up to 15 places) and the list of
 * minirack names, one line each in code page 932. Expected file bytes come from MinirackBytes,
 * built apart from the writer. Readers run on memory through ReadFromMemory and writers through
 * Written. FailingReads and FailingWrites give devices whose reads or writes fail.
 */
#include "RackBytes.h"
#include "cassette/ProbeDevice.h"
#include "racks/RackFiles.h"

#include <gtest/gtest.h>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

bool Reads(const QByteArray& bytes, MinirackData& minirack) {
    return ReadFromMemory(bytes, minirack, ReadMinirackData);
}

// A word other than 0, Japanese texts, one relative and one Z: path, and empty places 0 and 2 let
// a round trip cover each form a field takes.
MinirackData JapaneseMinirack() {
    MinirackData minirack = NewMinirack("昭和歌謡", 4);
    minirack.word = 0x8001;
    minirack.places[1] = {3, "テープ\\二.cassette", "二枚目"};
    minirack.places[3] = {0, "Z:\\録音\\b.wav", "b"};
    return minirack;
}

QStringList ListFrom(const QByteArray& bytes) {
    // Starting with a name checks that the reader clears the list before filling it: an empty file
    // gives no names.
    QStringList names{"left over"};
    EXPECT_TRUE(ReadFromMemory(bytes, names, ReadMinirackList));
    return names;
}

// ロック and 表示 in code page 932; the second byte of 表 is '\'.
const QByteArray kRockCp932("\x83\x8d\x83\x62\x83\x4e");
const QByteArray kDisplayCp932("\x95\x5c\x8e\xa6");

} // namespace

// 4 + 2 + 4 + 10 + 1 + 5 x 18 = 111
TEST(MinirackFile, JazzWithFivePlacesIs111Bytes) {
    const QByteArray written = Written(NewMinirack("Jazz", 5), WriteMinirackData);
    EXPECT_EQ(written.size(), 111);
    EXPECT_EQ(written, MinirackBytes(NewMinirack("Jazz", 5)));
    // Byte 20 is the count: the word takes 4 + 2 bytes and "Jazz" 4 + 10, its four characters and
    // a NUL at 2 bytes each.
    EXPECT_EQ(written.at(20), 5);
    MinirackData minirack;
    ASSERT_TRUE(Reads(written, minirack));
    EXPECT_EQ(minirack, NewMinirack("Jazz", 5));
}

TEST(MinirackFile, RoundTripIsByteExact) {
    const QByteArray bytes = MinirackBytes(JapaneseMinirack());
    MinirackData minirack;
    ASSERT_TRUE(Reads(bytes, minirack));
    EXPECT_EQ(minirack, JapaneseMinirack());
    EXPECT_EQ(Written(minirack, WriteMinirackData), bytes);
}

TEST(MinirackFile, AFileOfLength0HasNoPlaces) {
    MinirackData minirack = JapaneseMinirack();
    // A length-0 file succeeds and resets every field of the filled record.
    ASSERT_TRUE(Reads(QByteArray(), minirack));
    EXPECT_EQ(minirack, MinirackData{});
}

TEST(MinirackFile, PlaceCountsAndLengths) {
    // head is word 0 and name "m", 6 + 8 bytes; skipping the 13 bytes of word, empty name and
    // count in NewMinirack("", 1) leaves one empty 18-byte place.
    const QByteArray head = Word(Bytes(), 0).text("m").data;
    const QByteArray place = MinirackBytes(NewMinirack("", 1)).mid(13);
    struct Case {
        const char* what;
        QByteArray bytes;
        int places; // -1: invalid
    } cases[] = {
        {"15 places", head + char(15) + place.repeated(15), 15},
        {"16 places", head + char(16) + place.repeated(16), -1},
        {"255 places", head + char(255) + place.repeated(255), -1},
        {"a count cut off is 0", head, 0},
        {"places cut off are free", head + char(3) + place, 3},
        {"a word of 3 bytes", Bytes().i32(3).byte(0).byte(0).byte(0).data, -1},
        {"a name of 523 bytes", Word(Bytes(), 0).i32(523).data, -1},
        {"a title of -2 bytes", head + char(1) + place.left(12) + Bytes().i32(-2).data, -1},
    };
    for (const Case& c : cases) {
        MinirackData minirack;
        // A count above 15 fails; a missing count or missing places read as empty; a 3-byte word,
        // a 523-byte name or a negative title length fail the read.
        EXPECT_EQ(Reads(c.bytes, minirack), c.places >= 0) << c.what;
        if (c.places >= 0) {
            EXPECT_EQ(minirack, NewMinirack("m", c.places)) << c.what;
        }
    }
}

// The writer keeps the file readable: a record of more places than the count byte allows
// keeps its first 15.
TEST(MinirackFile, TheWriterKeepsFifteenPlacesAtMost) {
    MinirackData minirack = NewMinirack("big", 20);
    minirack.places[14].title = "15";
    minirack.places[15].title = "16";
    MinirackData back;
    ASSERT_TRUE(Reads(Written(minirack, WriteMinirackData), back));
    ASSERT_EQ(back.places.size(), 15);
    EXPECT_EQ(back.places[14].title, "15");
}

TEST(MinirackFile, DeviceFailuresAreReported) {
    MinirackData minirack;
    EXPECT_FALSE(ReadMinirackData(*FailingReads(MinirackBytes(JapaneseMinirack()), 30), minirack));
    EXPECT_FALSE(WriteMinirackData(*FailingWrites(), JapaneseMinirack()));
}

TEST(MinirackList, IsWrittenInCodePage932WithCrLf) {
    EXPECT_EQ(Written(QStringList{"Jazz", "ロック", "表示"}, WriteMinirackList),
              "Jazz\r\n" + kRockCp932 + "\r\n" + kDisplayCp932 + "\r\n");
    EXPECT_EQ(Written(QStringList{}, WriteMinirackList), QByteArray());
}

TEST(MinirackList, LinesAsRead) {
    struct Case {
        QByteArray bytes;
        QStringList names;
    } cases[] = {
        {"", {}},
        {"Jazz", {"Jazz"}},
        {"Jazz\r\n" + kRockCp932 + "\r\n" + kDisplayCp932 + "\r\n", {"Jazz", "ロック", "表示"}},
        {"\r\n\r\nJazz\r\n\n\r\n", {"Jazz"}},
        {"a\nb\r\nc", {"a", "b", "c"}},
        {"a\r", {"a"}},
        {" \r\n", {" "}},
        {"a\rb\r\n", {"a\rb"}},
    };
    // Blank lines are dropped, and a bare LF also ends a line. A CR is dropped only before LF or
    // at the end, and a line of spaces is kept.
    for (const Case& c : cases)
        EXPECT_EQ(ListFrom(c.bytes), c.names) << c.bytes.toStdString();
}

// Lines and their CR LF fall across the reader's chunks at every offset.
TEST(MinirackList, ALongListReadsWhole) {
    QStringList names;
    // Lengths that vary with i % 7 move each line end to a different offset against the reader's
    // chunks.
    for (int i = 0; i < 4000; ++i)
        names << QString("ミニラック%1").arg(i) + QString(i % 7, 'x');
    EXPECT_EQ(ListFrom(Written(names, WriteMinirackList)), names);
}

TEST(MinirackList, AReadErrorKeepsTheNamesBeforeIt) {
    QStringList names;
    EXPECT_FALSE(ReadMinirackList(*FailingReads("a\r\nb\r\nc\r\n", 4), names));
    // The read reports failure yet leaves the names it got before it.
    EXPECT_EQ(names, QStringList{"a"});
}

TEST(MinirackList, AppendingEndsALastLineFirst) {
    struct Case {
        QByteArray list;
        QByteArray result;
    } cases[] = {
        {"", "Jazz\r\n"},
        {"A\r\n", "A\r\nJazz\r\n"},
        {"A", "A\r\nJazz\r\n"},
        {"A\n", "A\nJazz\r\n"},
        {"\xff\xfe\r\n", "\xff\xfe\r\nJazz\r\n"},
    };
    // A CR LF goes before the name only when the list does not already end a line. A lone LF
    // counts as a line end, and bytes that are not valid text are kept as they are.
    for (const Case& c : cases)
        EXPECT_EQ(MinirackListWithName(c.list, "Jazz"), c.result) << c.list.toStdString();
    EXPECT_EQ(MinirackListWithName("", "ロック"), kRockCp932 + "\r\n");
}
