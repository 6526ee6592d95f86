/*
 * Tests the conversion of index items to and from CUE sheets and Audacity label files, and the
 * merging of read markers into an index. The writers take a list of IndexItem; the readers return
 * a MarkerReading of markers plus error texts numbered by line; the merge functions add markers to
 * a QList or an IndexList. Times are MediaTime ticks, rounded to CD frames (1/75 s) for CUE sheets
 * and to six-decimal seconds for labels.
 */
#include "cassette/MarkerInterchange.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace reelhouse {
namespace {

// One second in MediaTime ticks. The expectations make a tick 1/10,000,000 s, so 0.4 s is
// 4,000,000 ticks and one CD frame is about 133,333.
constexpr MediaTime kSecond = 10'000'000;

// Channels 1 and state 3 differ from the 2 and 7 that merging gives new items, so the merge test
// can tell old items from added ones.
IndexItem Item(MediaTime time, const QString& artist, const QString& title,
               const QString& note = QString()) {
    IndexItem item;
    item.time = time;
    item.artist = artist;
    item.title = title;
    item.note = note;
    item.channels = 1;
    item.state = 3;
    return item;
}

// The second item is 83.4 s, exactly 30 frames past 83 s. The third is one tick short of 62
// minutes and rounds up to 62:00:00 in frames and to 3720.000000 in labels. It also has an empty
// artist and half-width katakana.
const QList<IndexItem> kItems{
    Item(0, "山下達郎", "クリスマス・イブ", "FM東京 1983"),
    Item(83 * kSecond + 4'000'000, "Bill Evans", "Waltz for Debby"),
    Item(61 * 60 * kSecond + 59 * kSecond + 9'999'999, "", "ﾊﾝｶｸ title"),
};

// Each item becomes a TRACK numbered from 01 with TITLE, PERFORMER, a REM NOTE only when the note
// is not empty, and INDEX 01 as minutes:seconds:frames, with CRLF line ends. The third item's
// 0.9999999 s is 74.99999 frames, which round to 75 and carry into the next second.
TEST(MarkerInterchange, CueSheetHasOneTrackPerItem) {
    const std::optional<QByteArray> sheet = CueSheetBytes(kItems, "t1 a.wav");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(QString::fromUtf8(*sheet).toStdString(),
              QStringLiteral("FILE \"t1 a.wav\" WAVE\r\n"
                             "  TRACK 01 AUDIO\r\n"
                             "    TITLE \"クリスマス・イブ\"\r\n"
                             "    PERFORMER \"山下達郎\"\r\n"
                             "    REM NOTE \"FM東京 1983\"\r\n"
                             "    INDEX 01 00:00:00\r\n"
                             "  TRACK 02 AUDIO\r\n"
                             "    TITLE \"Waltz for Debby\"\r\n"
                             "    PERFORMER \"Bill Evans\"\r\n"
                             "    INDEX 01 01:23:30\r\n"
                             "  TRACK 03 AUDIO\r\n"
                             "    TITLE \"ﾊﾝｶｸ title\"\r\n"
                             "    PERFORMER \"\"\r\n"
                             "    INDEX 01 62:00:00\r\n")
                  .toStdString());
}

// Track numbers have two digits, so 99 items give a sheet and 100 give none.
TEST(MarkerInterchange, CueSheetsHoldAtMost99Tracks) {
    EXPECT_TRUE(CueSheetBytes(QList<IndexItem>(99, Item(0, "a", "b")), "x.wav"));
    EXPECT_FALSE(CueSheetBytes(QList<IndexItem>(100, Item(0, "a", "b")), "x.wav"));
}

// Each label runs from its item to the next item, and the last runs to the given length of 3720 s.
// The text is "artist / title", so an empty artist leaves " / " at the start.
TEST(MarkerInterchange, LabelsEndAtTheNextItemOrTheFilesEnd) {
    const QByteArray labels = AudacityLabelBytes(kItems, 62 * 60 * kSecond);
    EXPECT_EQ(QString::fromUtf8(labels).toStdString(),
              QStringLiteral("0.000000\t83.400000\t山下達郎 / クリスマス・イブ\n"
                             "83.400000\t3720.000000\tBill Evans / Waltz for Debby\n"
                             "3720.000000\t3720.000000\t / ﾊﾝｶｸ title\n")
                  .toStdString());
    // Without the file's end the last label is a point.
    EXPECT_TRUE(AudacityLabelBytes(kItems.mid(0, 2), std::nullopt)
                    .endsWith("83.400000\t83.400000\tBill Evans / Waltz for Debby\n"));
}

// A round trip keeps ARTIST, TITLE (and the CUE sheet's NOTE) and the time to the format's
// resolution: a CD frame (1/75 s) and a microsecond.
TEST(MarkerInterchange, RoundTripsKeepTimesToTheFormatsResolution) {
    const MarkerReading cue = ReadCueSheet(*CueSheetBytes(kItems, "a.wav"));
    const MarkerReading labels = ReadAudacityLabels(AudacityLabelBytes(kItems, std::nullopt));
    ASSERT_TRUE(cue.errors.isEmpty());
    ASSERT_TRUE(labels.errors.isEmpty());
    ASSERT_EQ(cue.markers.size(), kItems.size());
    ASSERT_EQ(labels.markers.size(), kItems.size());
    for (qsizetype i = 0; i < kItems.size(); ++i) {
        // kSecond / 150 is half a frame and 5 ticks is half a microsecond: the most that rounding
        // to the format's step can move a time.
        EXPECT_LE(std::abs(cue.markers[i].time - kItems[i].time), kSecond / 150) << i;
        EXPECT_LE(std::abs(labels.markers[i].time - kItems[i].time), 5) << i;
        EXPECT_EQ(cue.markers[i].artist, kItems[i].artist);
        EXPECT_EQ(cue.markers[i].title, kItems[i].title);
        EXPECT_EQ(cue.markers[i].note, kItems[i].note);
        EXPECT_EQ(labels.markers[i].artist, kItems[i].artist);
        EXPECT_EQ(labels.markers[i].title, kItems[i].title);
    }
    EXPECT_EQ(cue.markers[1].time, 83 * kSecond + 4'000'000); // 30 frames = 0.4 s exactly
}

// As CD rippers and editors write them: disc-level fields, REM lines, a pregap, INDEX 00 before
// INDEX 01, lower-case commands and a second FILE whose times count from its own start.
TEST(MarkerInterchange, ReadsTheIndex01TimesOfCueSheetsFromOtherPrograms) {
    // The sheet opens with a UTF-8 byte order mark. Only INDEX 01 lines make markers, and track 03
    // under the second FILE makes none, so two markers come back with no errors.
    const QByteArray sheet = "\xEF\xBB\xBFREM GENRE Jazz\n"
                             "REM DATE 1961\n"
                             "CATALOG 0000000000000\n"
                             "PERFORMER \"Disc Artist\"\n"
                             "TITLE \"Disc Title\"\n"
                             "FILE \"side a.flac\" WAVE\n"
                             "  TRACK 01 AUDIO\n"
                             "    TITLE \"One\"\n"
                             "    PERFORMER \"P1\"\n"
                             "    FLAGS DCP\n"
                             "    INDEX 01 00:00:33\n"
                             "  TRACK 02 AUDIO\n"
                             "    TITLE \"Two\"\n"
                             "    PREGAP 00:02:00\n"
                             "    index 00 04:10:00\n"
                             "    INDEX 01 04:12:74\n"
                             "    ISRC USRC17607839\n"
                             "FILE \"side b.flac\" WAVE\n"
                             "  TRACK 03 AUDIO\n"
                             "    INDEX 01 00:00:00\n";
    const MarkerReading reading = ReadCueSheet(sheet);
    EXPECT_TRUE(reading.errors.isEmpty()) << reading.errors.join('|').toStdString();
    ASSERT_EQ(reading.markers.size(), 2);
    EXPECT_EQ(reading.markers[0], (Marker{33 * kSecond / 75, "P1", "One", {}}));
    // 74 frames are 9,866,666.67 ticks, which the reader rounds to 9,866,667, one more than
    // integer division gives. The disc-level PERFORMER is not given to the track, so its artist
    // stays empty.
    EXPECT_EQ(reading.markers[1].time, 252 * kSecond + 74 * kSecond / 75 + 1); // rounded
    EXPECT_EQ(reading.markers[1].title, "Two");
    EXPECT_EQ(reading.markers[1].artist, QString());
}

// A sheet in CP932 (Shift_JIS) rather than UTF-8 is still decoded, and 00:01:00 reads as exactly
// one second.
TEST(MarkerInterchange, ShiftJisCueSheetsAreRead) {
    const QByteArray sheet = ToCp932(QStringLiteral("FILE \"a.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n"
                                                    "    TITLE \"ｶｾｯﾄ 録音\"\r\n"
                                                    "    INDEX 01 00:01:00\r\n"));
    const MarkerReading reading = ReadCueSheet(sheet);
    ASSERT_EQ(reading.markers.size(), 1);
    EXPECT_EQ(reading.markers[0].title, QStringLiteral("ｶｾｯﾄ 録音"));
    EXPECT_EQ(reading.markers[0].time, kSecond);
}

// One bad input: the test name, true for a CUE sheet or false for a label file, the text, and the
// exact error lines in order.
struct BadInput {
    const char* name;
    bool cue;
    QByteArray text;
    QStringList errors;
};

class MarkerErrors : public testing::TestWithParam<BadInput> {};

TEST_P(MarkerErrors, AreReportedByLine) {
    const BadInput& input = GetParam();
    const MarkerReading reading =
        input.cue ? ReadCueSheet(input.text) : ReadAudacityLabels(input.text);
    EXPECT_EQ(reading.errors, input.errors);
}

// A seconds field of 60 or a frame of 75 gives two errors: one for the INDEX line, then one
// against its TRACK line for lacking INDEX 01. An INDEX before any TRACK gives only the first
// error. Line numbers count blank lines, which are not errors themselves.
INSTANTIATE_TEST_SUITE_P(
    Lines, MarkerErrors,
    testing::Values(
        BadInput{"SecondsPast59",
                 true,
                 "FILE \"a\" WAVE\n TRACK 01 AUDIO\n INDEX 01 00:60:00\n",
                 {"3行目: INDEX が読めません", "2行目: TRACK に INDEX 01 がありません"}},
        BadInput{"Frame75",
                 true,
                 "FILE \"a\" WAVE\n TRACK 01 AUDIO\n INDEX 01 00:00:75\n",
                 {"3行目: INDEX が読めません", "2行目: TRACK に INDEX 01 がありません"}},
        BadInput{"IndexBeforeTrack", true, "INDEX 01 00:00:00\n", {"1行目: INDEX が読めません"}},
        BadInput{"UnknownCommand",
                 true,
                 "FILE \"a\" WAVE\nhello world\n",
                 {"2行目: CUEシートの行として読めません"}},
        BadInput{"LabelWithOneField",
                 false,
                 "1.5\t2\tA / B\n0.5\n",
                 {"2行目: ラベルの行として読めません"}},
        BadInput{
            "LabelNotANumber", false, "\n\nabc\t1\tx\n", {"3行目: ラベルの行として読めません"}},
        BadInput{"NegativeLabel", false, "-1\t1\tx\n", {"1行目: ラベルの行として読めません"}}),
    [](const testing::TestParamInfo<BadInput>& info) { return info.param.name; });

TEST(MarkerInterchange, LabelFrequencyLinesAndPlainLabelsAreTaken) {
    const MarkerReading reading =
        ReadAudacityLabels("12.5\t14\tjust a title\n\\\t100.0\t2000.0\n20,0\t21\tA / B / C\n");
    EXPECT_EQ(reading.errors, QStringList{"3行目: ラベルの行として読めません"});
    ASSERT_EQ(reading.markers.size(), 1);
    EXPECT_EQ(reading.markers[0], (Marker{125 * kSecond / 10, {}, "just a title", {}}));
    // Only the first " / " splits the text; the last line needs no newline.
    EXPECT_EQ(ReadAudacityLabels("1\t2\tA / B / C").markers[0],
              (Marker{kSecond, "A", "B / C", {}}));
}

// The marker at 30 s meets the old item at 30 s, so it is counted once and skipped, and that item
// is kept as it was. The markers at 20 s and 0 s are inserted in time order, giving 0, 10, 20 and
// 30 s.
TEST(MarkerInterchange, MergeKeepsExistingItemsAndAddsTheRestInTimeOrder) {
    const QList<IndexItem> items{Item(10 * kSecond, "old", "ten"),
                                 Item(30 * kSecond, "old", "thirty")};
    const QList<Marker> markers{{30 * kSecond, "new", "thirty", {}},
                                {20 * kSecond, "new", "twenty", "n"},
                                {0, "new", "zero", {}}};
    EXPECT_EQ(MarkersOnExistingTimes(items, markers), 1);
    QList<IndexItem> merged = items;
    const MarkerCounts counts = AddMarkerItems(merged, markers);
    EXPECT_EQ(counts.added, 2);
    EXPECT_EQ(counts.skipped, 1);
    ASSERT_EQ(merged.size(), 4);
    EXPECT_EQ(merged[0].title, "zero");
    EXPECT_EQ(merged[1], items[0]);
    EXPECT_EQ(merged[2].title, "twenty");
    EXPECT_EQ(merged[2].note, "n");
    EXPECT_EQ(merged[2].channels, 2); // blank
    EXPECT_EQ(merged[2].state, 7);    // blank
    EXPECT_EQ(merged[3], items[1]);

    // The loaded index takes them the same way.
    IndexList loaded(items);
    EXPECT_EQ(MarkersOnExistingTimes(loaded, markers), 1);
    AddMarkerItems(loaded, markers);
    EXPECT_EQ(loaded.items(), merged);
}

} // namespace
} // namespace reelhouse
