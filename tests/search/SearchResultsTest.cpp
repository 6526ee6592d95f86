/*
 * Checks the helpers behind the result list, working on rows built by hand so no files are read.
 * ResultColumnText turns a ResultRow into the text of each column, and ResultReference builds the
 * reference of a hit. ResultSort records header clicks, and SortResultRows orders rows by them. A
 * row without an item is a cassette title (side -1) or a side title; ItemRow starts from such a
 * row and adds an IndexItem.
 */
#include "search/SearchResults.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace reelhouse;

namespace {

// Side -1 makes a cassette-title row, and a side of 0 or more with sideTitle makes a side-title
// row. Every row gets the same rack label, so the Rack column is never empty.
ResultRow TitleRow(const char* cassette, int side = -1, const char* sideTitle = "") {
    ResultRow row;
    row.cassetteTitle = QString::fromUtf8(cassette);
    row.side = side;
    row.sideTitle = QString::fromUtf8(sideTitle);
    row.rackLabel = QStringLiteral("メイン カセットラック");
    return row;
}

// Built on TitleRow so the cassette, side and rack match. Title and note are fixed as "T" and "N",
// and channels and state are the raw numbers that the columns translate.
ResultRow ItemRow(const char* cassette, int side, const char* artist, int channels = 0,
                  int state = 0) {
    ResultRow row = TitleRow(cassette, side);
    IndexItem item;
    item.artist = QString::fromUtf8(artist);
    item.title = QStringLiteral("T");
    item.note = QStringLiteral("N");
    item.channels = channels;
    item.state = state;
    row.item = item;
    return row;
}

// Collects one column's texts in row order, so the result of a sort compares as a single list.
QStringList Column(const QList<ResultRow>& rows, ResultColumn column) {
    QStringList texts;
    for (const ResultRow& row : rows)
        texts.append(ResultColumnText(row, column));
    return texts;
}

} // namespace

// Title rows fill only Cassette, Side and Rack. Side joins the letter and the side title with a
// colon on a side-title row, and shows the bare letter on an item row. Channels 1 reads MONO and
// state 6 INFERIOR, while channels 2 and state 7 give empty texts.
TEST(ResultRowTest, ColumnTexts) {
    const ResultRow cassette = TitleRow("Tape");
    const ResultRow side = TitleRow("Tape", 1, "B面 ライブ");
    const ResultRow item = ItemRow("Tape", 1, "Artist", 1, 6);
    const struct {
        ResultColumn column;
        const char* cassette;
        const char* side;
        const char* item;
    } cases[] = {
        {ResultColumn::Cassette, "Tape", "Tape", "Tape"},
        {ResultColumn::Side, "", "B:B面 ライブ", "B"},
        {ResultColumn::Artist, "", "", "Artist"},
        {ResultColumn::Title, "", "", "T"},
        {ResultColumn::Channels, "", "", "MONO"},
        {ResultColumn::State, "", "", "INFERIOR"},
        {ResultColumn::Note, "", "", "N"},
        {ResultColumn::Rack, "メイン カセットラック", "メイン カセットラック",
         "メイン カセットラック"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResultColumnText(cassette, c.column), QString::fromUtf8(c.cassette));
        EXPECT_EQ(ResultColumnText(side, c.column), QString::fromUtf8(c.side));
        EXPECT_EQ(ResultColumnText(item, c.column), QString::fromUtf8(c.item));
    }
    EXPECT_EQ(ResultColumnText(ItemRow("Tape", 0, "", 2, 7), ResultColumn::Side), "A");
    EXPECT_EQ(ResultColumnText(ItemRow("Tape", 0, "", 2, 7), ResultColumn::Channels), "");
    EXPECT_EQ(ResultColumnText(ItemRow("Tape", 0, "", 2, 7), ResultColumn::State), "");
}

// A reference is the cassette path relative to common.bases[0], a slash, C for title rows or P for
// items, the side letter, one base-62 digit for the audio file and seven for TIME. A path outside
// the base, such as E:\t2.cassette, stays whole.
TEST(ResultRowTest, References) {
    CommonPaths common;
    common.bases[0] = QStringLiteral("D:\\tapes");
    IndexItem item;
    item.time = 0;
    const QString path = QStringLiteral("D:\\tapes\\radio\\t1.cassette");
    // An item at TIME 0 in the third audio file of side B.
    EXPECT_EQ(ResultReference(path, common, 1, 2, &item), "radio\\t1.cassette/PB20000000");
    // Title rows: "C", side A for the cassette title, audio file 0 and TIME 0.
    EXPECT_EQ(ResultReference(path, common, -1, 5, nullptr), "radio\\t1.cassette/CA00000000");
    EXPECT_EQ(ResultReference(path, common, 1, 5, nullptr), "radio\\t1.cassette/CB00000000");
    EXPECT_EQ(ResultReference(QStringLiteral("E:\\t2.cassette"), common, 0, 61, &item),
              "E:\\t2.cassette/PAz0000000");
    // 62^7 - 1 is the largest TIME that seven base-62 digits hold, and it reads as seven z. Audio
    // file 61 is the largest single digit, written z.
    item.time = 62LL * 62 * 62 * 62 * 62 * 62 * 62 - 1;
    EXPECT_EQ(ResultReference(path, common, 0, 0, &item), "radio\\t1.cassette/PA0zzzzzzz");

    // Numbers that do not fit.
    EXPECT_EQ(ResultReference(path, common, 0, 62, &item), std::nullopt);
    // One above the largest TIME, and likewise any negative TIME, gives std::nullopt rather than a
    // clipped reference.
    item.time += 1;
    EXPECT_EQ(ResultReference(path, common, 0, 0, &item), std::nullopt);
    item.time = -1;
    EXPECT_EQ(ResultReference(path, common, 0, 0, &item), std::nullopt);
}

TEST(ResultRowTest, SortByColumnClicks) {
    // The order the search adds them: cassette title, side-A title, two side-A items, side B.
    const QList<ResultRow> found = {
        TitleRow("b tape"),
        TitleRow("b tape", 0, "side"),
        ItemRow("b tape", 0, "zz", 1, 3),
        ItemRow("b tape", 0, "Zz", 0, 5),
        ItemRow("b tape", 1, "aa", 2, 0),
        ItemRow("A tape", 1, "ａａ", 0, 7),
    };
    // A fresh ResultSort has column -1 and is ascending, so nothing is sorted yet.
    ResultSort sort;
    EXPECT_EQ(sort.column, -1);
    EXPECT_FALSE(sort.descending);

    QList<ResultRow> rows = found;
    sort.click(ResultColumn::Side);
    SortResultRows(rows, sort);
    // Ascending Side puts the cassette title (side -1) first and keeps side A's title row ahead of
    // its items. Rows with equal side text keep their found order, as zz before Zz shows.
    EXPECT_EQ(Column(rows, ResultColumn::Side), (QStringList{"", "A:side", "A", "A", "B", "B"}));
    EXPECT_EQ(Column(rows, ResultColumn::Artist), (QStringList{"", "", "zz", "Zz", "aa", "ａａ"}));

    sort.click(ResultColumn::Side);
    EXPECT_TRUE(sort.descending);
    SortResultRows(rows, sort);
    // Descending reverses the sides but still keeps side A's title row ahead of side A's items,
    // with the cassette title last.
    EXPECT_EQ(Column(rows, ResultColumn::Side), (QStringList{"B", "B", "A:side", "A", "A", ""}));

    // Another column: ascending again; texts by code units (capitals before small letters,
    // full width after ASCII), rows without item as empty texts.
    sort.click(ResultColumn::Artist);
    EXPECT_FALSE(sort.descending);
    rows = found;
    SortResultRows(rows, sort);
    EXPECT_EQ(Column(rows, ResultColumn::Artist), (QStringList{"", "", "Zz", "aa", "zz", "ａａ"}));

    sort.click(ResultColumn::State);
    SortResultRows(rows, sort);
    // State follows its number, not its text: states 0, 3 and 5 read GOOD, AVERAGE and BAD in that
    // order. State 7, with empty text, comes after them, while the title rows stay first.
    EXPECT_EQ(Column(rows, ResultColumn::State),
              (QStringList{"", "", "GOOD", "AVERAGE", "BAD", ""}));
    EXPECT_EQ(rows.back().item->state, 7);

    sort.click(ResultColumn::Cassette);
    rows = found;
    SortResultRows(rows, sort);
    // Sorting by Cassette from the found order moves "A tape", added last, to the top.
    EXPECT_EQ(Column(rows, ResultColumn::Cassette).first(), "A tape");
}
