/*
 * Tests the main rack file: a word and a name, then 12 drawers, each a word, a name and 15 places
 * of word, path and title. Each field is a 4-byte little-endian length followed by its bytes, and
 * texts take 2 bytes a character plus a NUL. Expected bytes come from RackBytes. The offsets below
 * hold only while every text is empty, and they let WithLength overwrite one length in an empty
 * rack.
 */
#include "RackBytes.h"
#include "cassette/ProbeDevice.h"
#include "racks/RackFiles.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

// Offsets in a rack file whose texts are all empty: the rack's fields take 12 bytes, a drawer
// 12 + 15 places of 18 bytes.
constexpr qsizetype kDrawerBytes = 12 + 15 * 18;
// Worked: drawer 1 starts at 12 + 282 = 294, and DrawerOffset(12) is the file's end, 3,396.
constexpr qsizetype DrawerOffset(int drawer) {
    return 12 + drawer * kDrawerBytes;
}
constexpr qsizetype PlaceOffset(int drawer, int place) {
    // The 12 skips the drawer's word and name; PlaceOffset(4, 8) = 12 + 4 x 282 + 12 + 8 x 18 =
    // 1,296.
    return DrawerOffset(drawer) + 12 + place * 18;
}

QByteArray EmptyRackBytes() {
    return RackBytes(RackData{});
}

// bytes is taken by value, so each case patches its own copy of the empty rack.
QByteArray WithLength(QByteArray bytes, qsizetype offset, std::uint32_t length) {
    qToLittleEndian(length, bytes.data() + offset);
    return bytes;
}

bool Reads(const QByteArray& bytes, RackData& rack) {
    return ReadFromMemory(bytes, rack, ReadRackData);
}

} // namespace

// 4 + 2 + 4 + 2 + 12 x (4 + 2 + 4 + 2 + 15 x (4 + 2 + 4 + 2 + 4 + 2)) = 3,396
TEST(RackFile, AnEmptyRackIs3396Bytes) {
    EXPECT_EQ(DrawerOffset(12), 3396);
    const QByteArray written = Written(RackData{}, WriteRackData);
    EXPECT_EQ(written.size(), 3396);
    EXPECT_EQ(written, EmptyRackBytes());
    RackData rack;
    ASSERT_TRUE(Reads(written, rack));
    EXPECT_EQ(rack, RackData{});
}

TEST(RackFile, AFileOfLength0IsAnEmptyRack) {
    RackData rack = JapaneseRack();
    // The read succeeds and resets the filled rack to an empty one.
    ASSERT_TRUE(Reads(QByteArray(), rack));
    EXPECT_EQ(rack, RackData{});
}

// Japanese texts, both stored path forms and words other than 0 go through unchanged, byte
// for byte.
TEST(RackFile, RoundTripIsByteExact) {
    const QByteArray bytes = RackBytes(JapaneseRack());
    // Each character adds 2 bytes to the empty rack: the rack name, place 1, drawer 3 with its
    // place 15, drawer 12 with its place 8.
    EXPECT_EQ(bytes.size(), 3396 + 2 * (6 + 14 + 12 + 3 + 27 + 2 + 7 + 9 + 1));
    RackData rack;
    ASSERT_TRUE(Reads(bytes, rack));
    EXPECT_EQ(rack, JapaneseRack());
    EXPECT_EQ(rack.drawers[2].places[14].word, 0xbeef);
    EXPECT_EQ(rack.word, 0xffff);
    EXPECT_EQ(Written(rack, WriteRackData), bytes);
}

TEST(RackFile, LengthsBeyondTheirFieldsMakeTheFileInvalid) {
    const QByteArray empty = EmptyRackBytes();
    struct Case {
        const char* what;
        qsizetype offset;
        std::uint32_t length;
    } cases[] = {
        {"rack word of 3 bytes", 0, 3},
        {"rack word of -1 bytes", 0, 0xffffffff},
        {"rack name of 523 bytes", 6, 523},
        {"rack name of -2^31 bytes", 6, 0x80000000},
        {"drawer 1 word of 4 bytes", DrawerOffset(0), 4},
        {"drawer 12 name of 524 bytes", DrawerOffset(11) + 6, 524},
        {"place word of 65536 bytes", PlaceOffset(4, 8), 65536},
        {"place path of 2^31-1 bytes", PlaceOffset(4, 8) + 6, 0x7fffffff},
        {"last title of 600 bytes", PlaceOffset(11, 14) + 12, 600},
    };
    for (const Case& c : cases) {
        RackData rack;
        // A word holds at most 2 bytes and a text 522 (260 characters and a NUL); lengths read as
        // -1 or -2^31 fail as well.
        EXPECT_FALSE(Reads(WithLength(empty, c.offset, c.length), rack)) << c.what;
    }
}

TEST(RackFile, FieldsWithinTheirCapacity) {
    // This is the empty rack after its 12-byte word and name, so each case only builds those two
    // fields.
    const QByteArray drawers = EmptyRackBytes().mid(12);
    const QString longest(261, QChar(u'長'));
    struct Case {
        const char* what;
        QByteArray bytes;
        RackData expected;
    } cases[] = {
        {"a word of 1 byte is its low byte", Bytes().i32(1).byte(0x2a).text("r").data + drawers,
         RackData{0x2a, "r", {}}},
        {"a word of 0 bytes is 0", Bytes().i32(0).text("r").data + drawers, RackData{0, "r", {}}},
        {"522 bytes without a NUL keep 260 characters",
         Word(Bytes(), 0).i32(522).units(longest).data + drawers,
         RackData{0, longest.left(260), {}}},
        {"a text ends at its first NUL",
         Bytes().i32(2).i32(0).chop(2).i32(8).units(QString("a") + QChar(0) + "bc").data + drawers,
         RackData{0, "a", {}}},
        {"an odd byte of a text is left",
         Bytes().i32(0).i32(5).units("ab").byte('c').data + drawers, RackData{0, "ab", {}}},
    };
    // A short word's bytes become its low ones, a text cut at 260 characters needs no NUL, a NUL
    // ends a text early, and an odd final byte is dropped; chop(2) leaves a 2-byte word of zeros.
    for (const Case& c : cases) {
        RackData rack;
        ASSERT_TRUE(Reads(c.bytes, rack)) << c.what;
        EXPECT_EQ(rack, c.expected) << c.what;
    }
}

// A file cut anywhere reads as if what is missing were empty (a length past the end reads as
// 0): every place that was read whole is kept, and nothing else appears.
TEST(RackFile, AFileCutShortReadsTheRestEmpty) {
    const RackData full = JapaneseRack();
    const QByteArray bytes = RackBytes(full);
    // Each cut from 0 bytes up must read, and each path and title read must begin the one written,
    // since a text cut short keeps its first characters.
    for (qsizetype size = 0; size < bytes.size(); ++size) {
        RackData rack;
        ASSERT_TRUE(Reads(bytes.left(size), rack)) << size;
        for (int d = 0; d < kDrawerCount; ++d) {
            for (int p = 0; p < kPlacesPerDrawer; ++p) {
                const SlotData& slot = rack.drawers[d].places[p];
                const SlotData& source = full.drawers[d].places[p];
                EXPECT_TRUE(source.path.startsWith(slot.path) &&
                            source.title.startsWith(slot.title))
                    << size;
            }
        }
    }
    RackData rack;
    // The extra 2 x 35 bytes are the rack name, place 1's path and title, and drawer 3's name, so
    // the cut falls just before drawer 3's first place.
    ASSERT_TRUE(Reads(bytes.left(PlaceOffset(2, 0) + 2 * (6 + 14 + 12 + 3)), rack));
    EXPECT_EQ(rack.drawers[0], full.drawers[0]);
    EXPECT_EQ(rack.drawers[2].name, "ジャズ");
    EXPECT_EQ(rack.drawers[11], DrawerData{});
}

TEST(RackFile, BytesAfterTheLastFieldAreIgnored) {
    RackData rack;
    // 100 extra bytes after the last title change nothing.
    ASSERT_TRUE(Reads(RackBytes(JapaneseRack()) + QByteArray(100, '\xff'), rack));
    EXPECT_EQ(rack, JapaneseRack());
}

// The writer never writes a field the reader would reject: a longer text keeps its first 260
// characters, so the rack stays readable.
TEST(RackFile, LongerTextsAreWrittenCutToTheirField) {
    RackData rack;
    rack.drawers[5].places[3].path = "Z:\\" + QString(400, QChar(u'深'));
    rack.drawers[5].places[3].title = QString(300, 't');
    const QByteArray written = Written(rack, WriteRackData);
    // Path and title each keep 260 characters, adding 520 bytes each to the empty rack.
    EXPECT_EQ(written.size(), 3396 + 2 * 260 + 2 * 260);
    RackData back;
    ASSERT_TRUE(Reads(written, back));
    EXPECT_EQ(back.drawers[5].places[3].path, rack.drawers[5].places[3].path.left(260));
    EXPECT_EQ(back.drawers[5].places[3].title, QString(260, 't'));
}

TEST(RackFile, DeviceFailuresAreReported) {
    RackData rack;
    EXPECT_FALSE(ReadRackData(*FailingReads(RackBytes(JapaneseRack()), 100), rack));
    EXPECT_FALSE(WriteRackData(*FailingWrites(), JapaneseRack()));
}

TEST(RackRecords, LabelsAndDrawerHeaders) {
    // An empty name gives the default label or a numbered header with the number padded to two
    // places; a named drawer shows its name.
    EXPECT_EQ(MainRackLabel(RackData{}), "メイン カセットラック");
    EXPECT_EQ(MainRackLabel(JapaneseRack()), "昭和のテープ");
    EXPECT_EQ(DrawerHeaderText(DrawerData{}, 1), " 1番目の引き出し");
    EXPECT_EQ(DrawerHeaderText(DrawerData{}, 12), "12番目の引き出し");
    EXPECT_EQ(DrawerHeaderText(JapaneseRack().drawers[2], 3), "ジャズ");
}
