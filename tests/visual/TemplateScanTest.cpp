// The layout-file reader: a formatted scan against a fixed template, silent defaults after the
// first mismatch.
#include "visual/TemplateScan.h"

#include "platform/CodePage.h"
#include "support/QtPrinters.h"
#include "visual/DeckVisualData.h"

#include <gtest/gtest.h>

using namespace reelhouse;

namespace {

// A small template with each kind of field: "pos=(%d,%d)", "scale=%f", "name=%s", "count=%d".
struct Sample {
    // Every field starts at a value no case expects to be read, so a field still at -1 or
    // "default" shows the scan stopped before reaching it.
    int x = -1;
    int y = -1;
    float scale = -1.0f;
    QString name = QStringLiteral("default");
    int count = -1;
};

// The four template lines are read in order through one scanner; as the cases show, after the
// first line that does not match, the later line calls leave their outputs as they were.
Sample Scan(const QByteArray& text) {
    Sample s;
    TemplateScan scan(text);
    scan.line("pos=(%d,%d)", s.x, s.y);
    scan.line("scale=%f", s.scale);
    scan.line("name=%s", s.name);
    scan.line("count=%d", s.count);
    return s;
}

// One table row: its label, the file bytes, and what each Sample field must hold afterwards, where
// -1 and kDefault mean untouched.
struct ScanCase {
    const char* what;
    QByteArray text;
    int x, y;
    float scale;
    QString name;
    int count;
};

// Google Test finds this overload by argument-dependent lookup, so a failing parameter is printed
// as its label rather than as raw bytes.
void PrintTo(const ScanCase& c, std::ostream* out) {
    *out << c.what;
}

class TemplateScanCases : public ::testing::TestWithParam<ScanCase> {};

TEST_P(TemplateScanCases, SetsTheFieldsMatchedBeforeTheFirstMismatch) {
    const ScanCase& c = GetParam();
    const Sample s = Scan(c.text);
    EXPECT_EQ(s.x, c.x) << c.what;
    EXPECT_EQ(s.y, c.y) << c.what;
    // Compared within four units in the last place, so values such as 1.5, -0.25 and 250 need not
    // come out bit-exact.
    EXPECT_FLOAT_EQ(s.scale, c.scale) << c.what;
    EXPECT_EQ(s.name, c.name) << c.what;
    EXPECT_EQ(s.count, c.count) << c.what;
}

// Equal to Sample's initial name, for rows where the name line is never reached or is rejected.
const QString kDefault = QStringLiteral("default");

// Each row runs as its own test, named Case0 to Case18 by index because the labels hold spaces and
// commas. Worked row: in "pos=(3;4)" the scan sets x to 3, then ';' fails the literal ','. That
// leaves y at -1, and scale, name and count keep their defaults. In the last row the lower limit
// is written -2147483647 - 1 because 2147483648 alone does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Lines, TemplateScanCases,
    ::testing::Values(
        ScanCase{"exact, LF", "pos=(3,4)\nscale=1.5\nname=abc\ncount=7\n", 3, 4, 1.5f, "abc", 7},
        ScanCase{"exact, CR LF", "pos=(3,4)\r\nscale=1.5\r\nname=abc\r\ncount=7\r\n", 3, 4, 1.5f,
                 "abc", 7},
        ScanCase{"no final line end", "pos=(3,4)\nscale=1.5\nname=abc\ncount=7", 3, 4, 1.5f, "abc",
                 7},
        ScanCase{"blank lines and spaces between lines",
                 "pos=(3,4)\n\n  \t\nscale=2\n name=x\ncount=1", 3, 4, 2.0f, "x", 1},
        ScanCase{"numbers skip leading white space and take a sign",
                 "pos=( -3,\t+4)\nscale= -0.25\nname=n\ncount= 12", -3, 4, -0.25f, "n", 12},
        ScanCase{"real with exponent", "pos=(0,0)\nscale=2.5e2\nname=n\ncount=1", 0, 0, 250.0f, "n",
                 1},
        ScanCase{"a value ends where its digits end", "pos=(3,4)\nscale=1.5\nname=n\ncount=9x", 3,
                 4, 1.5f, "n", 9},
        ScanCase{"a wrong key stops everything after it", "pos=(3,4)\nscalf=1.5\nname=n\ncount=9",
                 3, 4, -1.0f, kDefault, -1},
        ScanCase{"a key out of order stops", "pos=(3,4)\nname=n\nscale=1.5\ncount=9", 3, 4, -1.0f,
                 kDefault, -1},
        ScanCase{"a missing key stops", "pos=(3,4)\nname=n\ncount=9", 3, 4, -1.0f, kDefault, -1},
        ScanCase{"a blank inside a key stops", "pos =(3,4)\nscale=1.5", -1, -1, -1.0f, kDefault,
                 -1},
        ScanCase{"a field matched before a literal mismatch is set", "pos=(3;4)\nscale=1.5", 3, -1,
                 -1.0f, kDefault, -1},
        ScanCase{"a number without digits stops", "pos=(3,4)\nscale=.\nname=n", 3, 4, -1.0f,
                 kDefault, -1},
        ScanCase{"an empty text stops", "pos=(1,2)\nscale=1\nname=\ncount=5", 1, 2, 1.0f, kDefault,
                 -1},
        ScanCase{"a text keeps its blanks", "pos=(1,2)\nscale=1\nname= a b \ncount=5", 1, 2, 1.0f,
                 " a b ", 5},
        ScanCase{"the end of the text keeps later defaults", "pos=(1,2)\nscale=1", 1, 2, 1.0f,
                 kDefault, -1},
        ScanCase{"an empty file keeps every default", "", -1, -1, -1.0f, kDefault, -1},
        ScanCase{"a real beyond the float range stops", "pos=(1,2)\nscale=1e999\nname=n", 1, 2,
                 -1.0f, kDefault, -1},
        ScanCase{"digits beyond the int range saturate", "pos=(99999999999,-99999999999)",
                 2147483647, -2147483647 - 1, -1.0f, kDefault, -1}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The name carries code page 932 bytes and ends in CR LF. Because count on the next line still
// reads 3, the \r was taken as the line end and not kept in the name.
TEST(TemplateScan, ConvertsTextsFromCodePage932) {
    const QByteArray sjis = QByteArray::fromHex("8341815b8365834283588367"); // アーティスト
    const Sample s = Scan("pos=(0,0)\nscale=0\nname=" + sjis + "\r\ncount=3\r\n");
    EXPECT_EQ(s.name, QStringLiteral("アーティスト"));
    EXPECT_EQ(s.count, 3);
}

// Only the first 259 of the 300 bytes land in the name; the other 41 are skipped with the rest of
// the line, so the count line is still found.
TEST(TemplateScan, CutsALongTextTo259BytesAndSkipsTheRestOfItsLine) {
    const QByteArray text = QByteArray(300, 'a');
    const Sample s = Scan("pos=(0,0)\nscale=0\nname=" + text + "\ncount=3\n");
    EXPECT_EQ(s.name, QString(259, QLatin1Char('a')));
    EXPECT_EQ(s.count, 3);
}

// The formatter ends every line with CR LF, prints 29.5 without trailing zeros and encodes the
// name to code page 932. Scanning those bytes gives back each value, including the negative x and
// the mixed-script name.
TEST(TemplateScan, FormatWritesWhatScanReadsBack) {
    Sample out;
    out.x = -12;
    out.y = 34;
    out.scale = 29.5f;
    out.name = QStringLiteral("テスト set");
    out.count = 0;
    TemplateFormat format;
    format.line("pos=(%d,%d)", out.x, out.y);
    format.line("scale=%f", out.scale);
    format.line("name=%s", out.name);
    format.line("count=%d", out.count);
    EXPECT_EQ(format.bytes(),
              "pos=(-12,34)\r\nscale=29.5\r\nname=" + ToCp932(out.name) + "\r\ncount=0\r\n");
    const Sample in = Scan(format.bytes());
    EXPECT_EQ(in.x, -12);
    EXPECT_EQ(in.y, 34);
    EXPECT_FLOAT_EQ(in.scale, 29.5f);
    EXPECT_EQ(in.name, out.name);
    EXPECT_EQ(in.count, 0);
}

// map.txt written out to line `lines` (1-based, inclusive) of a full file.
QByteArray MapLines(const DeckMap& map, int lines) {
    // Splitting on '\n' leaves the '\r' of CR LF line ends on each piece, so appending '\n'
    // restores the original bytes; a count past the file's length stops at its end.
    const QList<QByteArray> all = FormatDeckMap(map).split('\n');
    QByteArray text;
    for (int i = 0; i < lines && i < all.size(); ++i)
        text += all[i] + '\n';
    return text;
}

// The values differ from DeckMap's defaults where the tests check them, so a read value can be
// told from one left alone; switch i holds (100 + i, 200 + i).
DeckMap FilledMap() {
    DeckMap m;
    m.vuLeft = {11, 12};
    m.vuRight = {13, 14};
    m.showVu = 1;
    for (int i = 0; i < kDeckSwitchCount; ++i)
        m.switches[i] = {100 + i, 200 + i};
    m.swButton = 1;
    m.showPbmode = 0;
    m.showVusrc = 0;
    m.showSide = 0;
    m.reelRadius = 28.5f;
    m.showCassette = 1;
    m.extensions = 15;
    return m;
}

// The first 20 lines still reach vuRight, showVu and the kSearch switch. Every later field keeps
// DeckMap's default: swButton stays 0 though FilledMap set 1, and showPbmode stays 1 though it set
// 0.
TEST(DeckMapFile, AFileEndingAfterLine20KeepsTheLaterDefaults) {
    DeckMap map;
    ScanDeckMap(MapLines(FilledMap(), 20), map);
    EXPECT_EQ(map.vuRight.x, 13);
    EXPECT_EQ(map.showVu, 1);
    EXPECT_EQ(map.switches[kSearch].x, 110);
    EXPECT_EQ(map.swButton, 0);
    EXPECT_EQ(map.showPbmode, 1);
    EXPECT_EQ(map.showVusrc, 1);
    EXPECT_EQ(map.showSide, 1);
    EXPECT_EQ(map.sliderOrientation, 1);
    EXPECT_EQ(map.extensions, 0);
}

// Formatting what was scanned must reproduce the CR LF bytes for both inputs, so LF-only line ends
// are read like CR LF; the last two checks pin a real and the final key.
TEST(DeckMapFile, ReadsEveryKeyOfAFullFileWithCrLfOrLf) {
    const DeckMap filled = FilledMap();
    const QByteArray crlf = FormatDeckMap(filled);
    ASSERT_TRUE(crlf.contains("\r\n"));
    QByteArray lf = crlf;
    lf.replace("\r\n", "\n");
    DeckMap fromCrLf;
    DeckMap fromLf;
    ScanDeckMap(crlf, fromCrLf);
    ScanDeckMap(lf, fromLf);
    EXPECT_EQ(FormatDeckMap(fromCrLf), crlf);
    EXPECT_EQ(FormatDeckMap(fromLf), crlf);
    EXPECT_FLOAT_EQ(fromLf.reelRadius, 28.5f);
    EXPECT_EQ(fromLf.extensions, 15);
}

// The empty text2 line stops the scan. The sleep key, its lock, text0 and text1 are read, while
// text2 to text4, the widths, captions and links keep their empty or zero defaults though their
// lines follow.
TEST(DeckMapFile, AnEmptyColumnTextStopsMap2) {
    DeckMap map;
    const QByteArray text = "2psw sleep=(5,6)\r\n2psw sleep lock=1\r\nindex column text0=" +
                            ToCp932(QStringLiteral("アーティスト")) +
                            "\r\nindex column text1=Title\r\nindex column text2=\r\n"
                            "index column text3=State\r\nindex column text4=Note\r\n"
                            "index column width0=100\r\nwindow caption0=Deck\r\n"
                            "2psw links=(7,8)\r\n";
    ScanDeckMap2(text, map);
    EXPECT_EQ(map.sleep.x, 5);
    EXPECT_EQ(map.sleepLock, 1);
    EXPECT_EQ(map.indexColumnText[0], QStringLiteral("アーティスト"));
    EXPECT_EQ(map.indexColumnText[1], QStringLiteral("Title"));
    for (int i = 2; i < 5; ++i)
        EXPECT_TRUE(map.indexColumnText[i].isEmpty()) << i;
    EXPECT_EQ(map.indexColumnWidth, (std::array<int, 5>{}));
    EXPECT_TRUE(map.windowCaption[0].isEmpty());
    EXPECT_TRUE(map.windowCaption[1].isEmpty());
    EXPECT_EQ(map.links.x, 0);
    EXPECT_EQ(map.links.y, 0);
}

} // namespace
