// The search over a real collection on disk: rack files, cassette files and index files in a
// temporary folder, searched as the result window and the command line search them.
#include "search/SearchRun.h"

#include "cassette/CassetteReference.h"
#include "platform/LockedFile.h"
#include "search/SampleCollection.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

// The main rack's rows carry this label unless the rack file has a name, as
// RackNameLabelsTheMainRack shows. The minirack's rows carry kJazz.
const QString kMainRack = QStringLiteral("メイン カセットラック");
const QString kJazz = QStringLiteral("ジャズ");

// A row as "CASSETTE|SIDE|ARTIST|TITLE|CHANNELS|STATE|NOTE|RACK".
QString Columns(const ResultRow& row) {
    QStringList texts;
    // Columns are walked by number up to kResultColumnCount, so the order follows the ResultColumn
    // enumeration.
    for (int column = 0; column < kResultColumnCount; ++column)
        texts.append(ResultColumnText(row, ResultColumn(column)));
    return texts.join(u'|');
}

QStringList AllColumns(const QList<ResultRow>& rows) {
    QStringList lines;
    for (const ResultRow& row : rows)
        lines.append(Columns(row));
    return lines;
}

// Defaults to AND with fuzzy matching on, the combination most cases use.
SearchConditions Conditions(const QString& text, std::uint8_t mask, std::int32_t andOr = kSearchAnd,
                            std::int32_t fuzzy = 1) {
    SearchConditions conditions;
    conditions.searchString = text;
    conditions.fieldMask = mask;
    conditions.andOr = andOr;
    conditions.fuzzy = fuzzy;
    return conditions;
}

// Each test gets a fresh temporary folder holding the sample collection. Base 0 of COMMON PATH
// points at the tapes folder so the racks' relative places resolve. The jazz minirack is searched
// besides the main rack, so a cassette filed in both gives its rows twice.
class SearchRunTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    SearchCollection collection;
    SampleCollection sample;

    void SetUp() override {
        collection.dataFolder = root.filePath("data");
        collection.common.bases[0] = StoredPath(root.filePath("tapes"));
        collection.miniracks = {kJazz};
        // The returned paths (summer, winter) are the cassette files that tests later delete or
        // overwrite.
        sample =
            WriteSampleCollection(collection.dataFolder, root.filePath("tapes"), collection.common);
    }

    // Runs without an observer, on the test's own thread.
    SearchOutcome Search(const SearchConditions& conditions) {
        return RunSearch(conditions, collection);
    }
};

// The cassette title and side A's title match, with two side-A items and one side-B item: the
// cassette-title row, the side-A title row, the two items, the side-B item, for each rack the
// cassette is filed in.
TEST_F(SearchRunTest, TitleRowsComeBeforeTheirItemsInEveryRack) {
    const SearchOutcome outcome = Search(Conditions("夏", 0x27));
    ASSERT_EQ(outcome.stop, SearchStop::Finished);
    EXPECT_TRUE(outcome.message.isEmpty());
    QStringList expected;
    // The five rows repeat for each rack, differing only in the Rack column; title rows have empty
    // item columns.
    for (const QString& rack : {kMainRack, kJazz}) {
        expected += {
            "夏のカセット 1987|||||||" + rack,
            "夏のカセット 1987|A:A面 夏の歌||||||" + rack,
            "夏のカセット 1987|A|山下達郎|クリスマス・イブ|STEREO|GOOD|ラジオ 夏 1987|" + rack,
            "夏のカセット 1987|A|ﾔﾏｼﾀ ﾀﾂﾛｳ|ｽﾊﾟｰｸﾙ|STEREO|GOOD|真夏の夜|" + rack,
            "夏のカセット 1987|B|大貫妙子|夏に恋する女たち|MONO|GOOD||" + rack,
        };
    }
    EXPECT_EQ(AllColumns(outcome.rows), expected);
    // Only the main rack's five rows are checked. Both title rows point at side A, audio file 0,
    // TIME 0. The items encode TIME 0, 10,000,000 and 30,000,000 as seven base-62 digits after
    // audio-file digit 0.
    const QStringList references = {"tape1.cassette/CA00000000", "tape1.cassette/CA00000000",
                                    "tape1.cassette/PA00000000",
                                    "tape1.cassette/PA0" + *EncodeBase62(7, 10'000'000),
                                    "tape1.cassette/PB0" + *EncodeBase62(7, 30'000'000)};
    for (qsizetype i = 0; i < references.size(); ++i)
        EXPECT_EQ(outcome.rows[i].reference, references[i]) << i;
}

// A side-title hit of a side without item hits is appended after the side's other rows.
TEST_F(SearchRunTest, SideTitleRowWithoutItemsIsAppended) {
    // With a single rack every row appears once.
    collection.miniracks.clear();
    // Under OR, 天然色 hits an item of side A, and B面 hits only side B's title, which has no hitting
    // item. That title row therefore follows side A's rows.
    const SearchOutcome outcome = Search(Conditions("B面 天然色", 0x27, kSearchOr));
    ASSERT_EQ(outcome.stop, SearchStop::Finished);
    EXPECT_EQ(AllColumns(outcome.rows),
              QStringList({"夏のカセット 1987|A|大瀧詠一|君は天然色|STEREO|GOOD||" + kMainRack,
                           "夏のカセット 1987|B:B面||||||" + kMainRack}));
    EXPECT_EQ(outcome.rows[1].reference, "tape1.cassette/CB00000000");
}

TEST_F(SearchRunTest, OnlyCassetteTitleGivesOnlyTitleRows) {
    // Only the cassette-title field is ticked, so no side titles or items match and every row
    // lacks an item.
    const SearchOutcome outcome = Search(Conditions("夏", kSearchCassetteTitle));
    ASSERT_EQ(outcome.stop, SearchStop::Finished);
    ASSERT_EQ(outcome.rows.size(), 4);
    for (const ResultRow& row : outcome.rows)
        EXPECT_FALSE(row.item.has_value());
}

struct TextCase {
    const char* text;
    std::uint8_t mask;
    std::int32_t andOr;
    std::int32_t fuzzy;
    QStringList titles; // TITLE column of the main rack's rows, in order
};

class SearchTextCases : public SearchRunTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(SearchTextCases, FindsTheItems) {
    // Only the main rack, so each expected title appears once.
    collection.miniracks.clear();
    const TextCase& c = GetParam();
    const SearchOutcome outcome =
        Search(Conditions(QString::fromUtf8(c.text), c.mask, c.andOr, c.fuzzy));
    QStringList titles;
    for (const ResultRow& row : outcome.rows)
        titles.append(ResultColumnText(row, ResultColumn::Title));
    EXPECT_EQ(titles, c.titles);
    // An empty expected list means the search ends as NoHit with its message, not as Finished with
    // no rows.
    EXPECT_EQ(outcome.stop, c.titles.isEmpty() ? SearchStop::NoHit : SearchStop::Finished);
    if (c.titles.isEmpty()) {
        EXPECT_EQ(outcome.message, "検索条件に該当するインデックス項目はありませんでした．");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, SearchTextCases,
    ::testing::Values(
        // Full-width katakana finds half-width katakana only when fuzzy.
        TextCase{"ヤマシタ", kSearchArtist, kSearchAnd, 1, {"ｽﾊﾟｰｸﾙ"}},
        TextCase{"ヤマシタ", kSearchArtist, kSearchAnd, 0, {}},
        TextCase{"ﾔﾏｼﾀ", kSearchArtist, kSearchAnd, 0, {"ｽﾊﾟｰｸﾙ"}},
        // Hiragana and full-width Latin against katakana and ASCII digits.
        TextCase{"すぱーくる", kSearchTitle, kSearchAnd, 1, {"ｽﾊﾟｰｸﾙ"}},
        TextCase{"１９８７", kSearchNote, kSearchAnd, 1, {"クリスマス・イブ"}},
        TextCase{"１９８７", kSearchNote, kSearchAnd, 0, {}},
        // AND needs every term, in any ticked field; OR one of them.
        TextCase{
            "山下達郎 ラジオ", kSearchArtist | kSearchNote, kSearchAnd, 1, {"クリスマス・イブ"}},
        TextCase{"山下達郎 ラジオ", kSearchArtist, kSearchAnd, 1, {}},
        TextCase{"山下達郎　大貫妙子", kSearchArtist, kSearchAnd, 1, {}},
        TextCase{"山下達郎　大貫妙子",
                 kSearchArtist,
                 kSearchOr,
                 1,
                 {"クリスマス・イブ", "夏に恋する女たち"}},
        TextCase{"\"ラジオ 夏\"", kSearchNote, kSearchAnd, 0, {"クリスマス・イブ"}},
        // Links are searched by file name, without folder, extension or command.
        TextCase{"歌詞カード", kSearchLinkFileName, kSearchAnd, 1, {"ｽﾊﾟｰｸﾙ"}},
        TextCase{"tape2", kSearchLinkFileName, kSearchAnd, 1, {"ｽﾊﾟｰｸﾙ"}},
        TextCase{"cassette", kSearchLinkFileName, kSearchAnd, 1, {}},
        TextCase{"竹内まりや", kSearchLinkFileName, kSearchAnd, 1, {}},
        // A string of spaces has no terms and finds nothing.
        TextCase{"  ", kSearchArtist, kSearchAnd, 1, {}}));

TEST_F(SearchRunTest, ChannelsAloneFindsEveryMonoItemWhateverTheString) {
    SearchConditions conditions = Conditions("何でも", kSearchChannels);
    // With only Channels ticked the string is ignored; channels 1 is the value the Channels column
    // reads as MONO.
    conditions.channels = 1;
    const SearchOutcome outcome = Search(conditions);
    QStringList found;
    for (const ResultRow& row : outcome.rows)
        found.append(row.item->title + u'@' + row.rackLabel);
    // プラスティック・ラブ appears only with the main rack, since the minirack does not file its cassette.
    EXPECT_EQ(found,
              QStringList({"夏に恋する女たち@" + kMainRack, "プラスティック・ラブ@" + kMainRack,
                           "夏に恋する女たち@" + kJazz}));
}

TEST_F(SearchRunTest, ThirdAudioFileOfSideBAtTimeZero) {
    // 駅 hits a single item of the winter cassette (tape2): TIME 0 in the third audio file of side
    // B, so P, B, 2 and seven zero digits.
    const SearchOutcome outcome = Search(Conditions("駅", kSearchTitle));
    ASSERT_EQ(outcome.rows.size(), 1);
    EXPECT_EQ(outcome.rows[0].reference, "tape2.cassette/PB20000000");
}

TEST_F(SearchRunTest, RackNameLabelsTheMainRack) {
    RackData rack;
    // Reads the main rack back, names it and writes it again, so only the name changes.
    ASSERT_EQ(ReadRackFile(RackFilePath(collection.dataFolder), rack), RackFileStatus::Done);
    rack.name = "居間の棚";
    ASSERT_TRUE(WriteTestRack(collection.dataFolder, rack));
    const SearchOutcome outcome = Search(Conditions("駅", kSearchTitle));
    ASSERT_EQ(outcome.rows.size(), 1);
    EXPECT_EQ(outcome.rows[0].rackLabel, "居間の棚");
}

TEST_F(SearchRunTest, UnmatchedQuoteStopsBeforeReading) {
    const SearchOutcome outcome = Search(Conditions("\"夏", 0x07));
    EXPECT_EQ(outcome.stop, SearchStop::UnmatchedQuote);
    EXPECT_EQ(outcome.message, kUnmatchedQuoteMessage);
    EXPECT_TRUE(outcome.rows.isEmpty());
}

TEST_F(SearchRunTest, DeletedCassetteStopsTheSearchNamingRackAndPath) {
    // NativePath turns the stored path into one QFile can remove.
    ASSERT_TRUE(QFile::remove(NativePath(sample.summer)));
    const SearchOutcome outcome = Search(Conditions("竹内まりや", kSearchArtist));
    EXPECT_EQ(outcome.stop, SearchStop::MissingCassette);
    // A missing cassette stops the whole search: rows found before are dropped, and only the
    // message naming the rack label and stored path remains.
    EXPECT_TRUE(outcome.rows.isEmpty());
    EXPECT_EQ(outcome.message,
              "下に挙げるカセットファイルが存在しません．\nこれはラック（\"メイン "
              "カセットラック\"）に登録されている、存在すべきカセットファイルです．検索処理を中止"
              "するので、当該のカセットファイルを探すか、または存在しないカセットファイルの登録を"
              "ラックから削除してください：\n\n" +
                  sample.summer);
}

TEST_F(SearchRunTest, DeletedCassetteOfAMinirackNamesTheMinirack) {
    MinirackData jazz = NewMinirack(kJazz, 1);
    // The upper-case extension still counts as a cassette file, so this place is reported missing
    // rather than skipped.
    jazz.places[0].path = StoredPath(root.filePath("tapes")) + "\\gone.CASSETTE";
    ASSERT_TRUE(WriteTestMinirack(collection.dataFolder, kJazz, jazz, {kJazz}));
    const SearchOutcome outcome = Search(Conditions("竹内まりや", kSearchArtist));
    EXPECT_EQ(outcome.stop, SearchStop::MissingCassette);
    EXPECT_TRUE(outcome.message.contains("（\"ジャズ\"）"));
    EXPECT_TRUE(outcome.message.endsWith("\\gone.CASSETTE"));
    EXPECT_TRUE(outcome.rows.isEmpty());
}

// Places that do not name a .cassette file are not searched, so they cannot stop the search.
TEST_F(SearchRunTest, PlacesNotNamingACassetteFileAreSkipped) {
    MinirackData jazz = NewMinirack(kJazz, 3);
    // None of the three names a .cassette file: an index file, a folder ending in .d, and a file
    // inside a folder ending in .cassette.
    jazz.places[0].path = "Z:\\nowhere\\tape.index";
    jazz.places[1].path = "Z:\\nowhere.d\\tape";
    jazz.places[2].path = "Z:\\nowhere.cassette\\tape";
    ASSERT_TRUE(WriteTestMinirack(collection.dataFolder, kJazz, jazz, {kJazz}));
    const SearchOutcome outcome = Search(Conditions("駅", kSearchTitle));
    EXPECT_EQ(outcome.stop, SearchStop::Finished);
    EXPECT_EQ(outcome.rows.size(), 1);
    // Without COMMON PATH the racks' relative places have no folder: skipped, not missing.
    collection.common = {};
    EXPECT_EQ(Search(Conditions("駅", kSearchTitle)).stop, SearchStop::NoHit);
}

TEST_F(SearchRunTest, MissingRackFilesAndIndexFilesAreSkippedSilently) {
    // A minirack without a data file is passed over.
    collection.miniracks.append("消えたラック");
    ASSERT_TRUE(QFile::remove(NativePath(IndexFilePath(sample.summer, "b1.wav"))));
    const SearchOutcome outcome = Search(Conditions("夏", kSearchTitle));
    // With b1.wav's index gone no item title holds 夏, so the search ends as NoHit instead of
    // failing.
    EXPECT_EQ(outcome.stop, SearchStop::NoHit);
    // Without the main rack file, 駅's cassette is filed nowhere, and the search again finds
    // nothing without error.
    ASSERT_TRUE(QFile::remove(RackFilePath(collection.dataFolder)));
    EXPECT_EQ(Search(Conditions("駅", kSearchTitle)).stop, SearchStop::NoHit);
}

TEST_F(SearchRunTest, UnreadableIndexFileStopsTheSearch) {
    // A text length field of -1 after a valid TIME.
    QByteArray bytes("\x01\x08\0\0\0", 5);
    bytes += QByteArray(8, '\0');
    bytes += QByteArray("\xff\xff\xff\xff", 4);
    ASSERT_TRUE(WriteBytes(NativePath(IndexFilePath(sample.winter, "b2.wav")), bytes));
    const SearchOutcome outcome = Search(Conditions("夏", kSearchTitle));
    // Any read error drops the rows already found and ends with the read-error message.
    EXPECT_EQ(outcome.stop, SearchStop::ReadFailed);
    EXPECT_EQ(outcome.message,
              "ファイルの中に読み込みエラーを起こしたものがあります．検索処理を中止しました．");
    EXPECT_TRUE(outcome.rows.isEmpty());
}

// A rack file that opens but is not in its format stops the search as any read failure does.
TEST_F(SearchRunTest, UnreadableRackFileStopsTheSearch) {
    const QByteArray tooLongName("\0\0\0\0\x0c\x02\0\0", 8); // a name field of 524 bytes
    // The bad bytes go first into the jazz minirack's data file.
    ASSERT_TRUE(WriteBytes(MinirackDataPath(collection.dataFolder, kJazz), tooLongName));
    EXPECT_EQ(Search(Conditions("駅", kSearchTitle)).stop, SearchStop::ReadFailed);
    collection.miniracks.clear();
    // Without the minirack the same search finishes, so the failure came from that file alone.
    EXPECT_EQ(Search(Conditions("駅", kSearchTitle)).stop, SearchStop::Finished);
    ASSERT_TRUE(WriteBytes(RackFilePath(collection.dataFolder), tooLongName));
    const SearchOutcome outcome = Search(Conditions("駅", kSearchTitle));
    EXPECT_EQ(outcome.stop, SearchStop::ReadFailed);
    EXPECT_EQ(outcome.message, kSearchReadErrorMessage);
}

TEST_F(SearchRunTest, UnreadableCassetteFileStopsTheSearch) {
    // The winter cassette file is overwritten with bytes that open but do not parse.
    ASSERT_TRUE(WriteBytes(NativePath(sample.winter), QByteArray("\x01\xff\xff\xff\xff", 5)));
    EXPECT_EQ(Search(Conditions("夏", kSearchTitle)).stop, SearchStop::ReadFailed);
}

TEST_F(SearchRunTest, HitBeyondTheReferenceRangeStopsTheSearch) {
    const MediaTime tooLate = 3'521'614'606'208; // 62^7
    ASSERT_TRUE(WriteTestIndex(
        sample.winter, "b1.wav",
        {TestItem(tooLate - 1, "x", "最後", 0, ""), TestItem(tooLate, "x", "遅すぎ", 0, "")}));
    // Searched alone, 最後 at 62^7 - 1 still fits seven digits and yields its row.
    EXPECT_EQ(Search(Conditions("最後", kSearchTitle)).rows.size(), 1);
    // OR with 遅すぎ also hits the item at 62^7, whose TIME needs eight digits. The whole search
    // stops, and the row of 最後 is dropped too.
    const SearchOutcome outcome = Search(Conditions("遅すぎ 最後", kSearchTitle, kSearchOr));
    EXPECT_EQ(outcome.stop, SearchStop::ReferenceOutOfRange);
    EXPECT_EQ(outcome.message, "インデックス項目のオーディオファイル番号または再生開始位置が設定"
                               "可能範囲を超えました．検索処理を中止します．");
    EXPECT_TRUE(outcome.rows.isEmpty());
}

TEST_F(SearchRunTest, AudioFileNumberAboveSixtyOneStopsTheSearch) {
    CassetteRecord cassette;
    cassette.title = "長いテープ";
    // 63 audio files t0.wav to t62.wav on side A, numbered 0 to 62.
    for (int i = 0; i < 63; ++i)
        cassette.sides[0].audioFiles.append(QString("t%1.wav").arg(i));
    ASSERT_TRUE(WriteTestCassette(sample.winter, cassette));
    ASSERT_TRUE(WriteTestIndex(sample.winter, "t61.wav", {TestItem(0, "", "六十一", 0, "")}));
    // 61 is the last number one base-62 digit holds, written z. value(0) yields an empty row
    // instead of failing if nothing is found.
    EXPECT_EQ(Search(Conditions("六十一", kSearchTitle)).rows.value(0).reference,
              "tape2.cassette/PAz0000000");
    ASSERT_TRUE(WriteTestIndex(sample.winter, "t62.wav", {TestItem(0, "", "六十二", 0, "")}));
    // 62 needs a second digit, so a hit there stops the search.
    EXPECT_EQ(Search(Conditions("六十二", kSearchTitle)).stop, SearchStop::ReferenceOutOfRange);
}

// An item whose TIME reads as -1 ends its index file, as the end mark does.
TEST_F(SearchRunTest, ItemAtTimeMinusOneEndsTheIndexFile) {
    ASSERT_TRUE(WriteTestIndex(sample.winter, "b1.wav",
                               {TestItem(0, "", "前", 0, ""), TestItem(-1, "", "止め", 0, ""),
                                TestItem(5, "", "後", 0, "")}));
    // Of the three OR terms only 前 yields a row: the -1 item ends reading, so 後 after it is never
    // seen.
    EXPECT_EQ(Search(Conditions("前 止め 後", kSearchTitle, kSearchOr)).rows.size(), 1);
}

// The index file held open for editing (as in the index-creation phase) is still searched.
TEST_F(SearchRunTest, IndexFileOpenForEditingIsSearched) {
    LockedFile editing;
    // EditKeep opens the index as the index-creation phase does, and the search must still read it
    // while this handle is open.
    ASSERT_TRUE(
        editing.open(NativePath(IndexFilePath(sample.winter, "b3.wav")), OpenMode::EditKeep));
    const SearchOutcome outcome = Search(Conditions("駅", kSearchTitle));
    EXPECT_EQ(outcome.rows.size(), 1);
}

TEST_F(SearchRunTest, ObserverSeesProgressRowsAndCanCancel) {
    QList<int> searched;
    QList<qsizetype> positions;
    SearchObserver observer;
    // filed stays 3, the cassettes filed across both racks. done is reported before the first
    // cassette and after each one.
    observer.progress = [&](int done, int filed) {
        EXPECT_EQ(filed, 3);
        searched.append(done);
    };
    // The first cassette adds its title row at 0 and appends side A's items at 1 and 2. Side A's
    // title row is then inserted at 1, pushing them down, and side B's item lands at 4. The
    // minirack copy repeats this from 5, inserting at 6 and ending at 9.
    observer.rowAdded = [&](qsizetype position, const ResultRow&) { positions.append(position); };
    const SearchOutcome outcome = RunSearch(Conditions("夏", 0x27), collection, observer);
    EXPECT_EQ(searched, QList<int>({0, 1, 2, 3}));
    // Each cassette: its title row, the items of side A, then side A's title row before them.
    EXPECT_EQ(positions, QList<qsizetype>({0, 1, 2, 1, 4, 5, 6, 7, 6, 9}));
    EXPECT_EQ(outcome.rows.size(), 10);

    int asked = 0;
    // cancelled answers true on its second call. The outcome then carries Cancelled and no rows,
    // unlike the result window, which keeps the rows it showed.
    observer.cancelled = [&] { return ++asked == 2; };
    const SearchOutcome cancelled = RunSearch(Conditions("夏", 0x27), collection, observer);
    EXPECT_EQ(cancelled.stop, SearchStop::Cancelled);
    EXPECT_TRUE(cancelled.rows.isEmpty());
}

// Searches share nothing: two threads searching at once find the same rows.
TEST_F(SearchRunTest, SearchesRunSideBySideOnWorkerThreads) {
    const SearchConditions conditions = Conditions("夏 まりや", 0x67, kSearchOr);
    // A run on this thread gives the 12 rows that both threads must match.
    const QStringList expected = AllColumns(Search(conditions).rows);
    ASSERT_EQ(expected.size(), 12);
    QStringList first;
    QStringList second;
    std::thread one([&] { first = AllColumns(RunSearch(conditions, collection).rows); });
    std::thread two([&] { second = AllColumns(RunSearch(conditions, collection).rows); });
    // Each thread writes only its own list, and both are joined before the lists are compared.
    one.join();
    two.join();
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, expected);
}

} // namespace
