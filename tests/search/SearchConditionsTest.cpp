/*
 * Checks the search-condition helpers: how a search string splits into terms, which conditions are
 * refused and with what message, the result window's title, and how the conditions are written to
 * and read back from the [find] section of an ini file. The settings tests use a real file in a
 * temporary folder, sometimes written by hand with WriteBytes, and compare both the stored text
 * and what ReadSearchConditions returns.
 */
#include "search/SearchConditions.h"

#include "QtPrinters.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace reelhouse;
using reelhouse::testing::ReadBytes;
using reelhouse::testing::WriteBytes;

namespace {

struct SplitCase {
    const char* searchString;
    std::vector<const char*> terms;
};

QStringList Texts(const std::vector<const char*>& texts) {
    QStringList list;
    for (const char* text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

// Every other field keeps its default, so each case differs only in mask and string.
SearchConditions WithMask(std::uint8_t mask, const char* searchString = "") {
    SearchConditions c;
    c.fieldMask = mask;
    c.searchString = QString::fromUtf8(searchString);
    return c;
}

} // namespace

TEST(SplitSearchTermsTest, Terms) {
    // Only the ASCII space and U+3000 separate terms; a tab stays inside a term and single quotes
    // are ordinary. A double quote closes the current term and opens a quoted one that keeps its
    // spaces, so ab"cd ef"gh gives ab, cd ef and gh. An empty quoted pair gives no term, and
    // repeated terms are kept.
    const std::vector<SplitCase> cases = {
        {"a b", {"a", "b"}},
        {"x", {"x"}},
        {"ab\"cd ef\"gh", {"ab", "cd ef", "gh"}},
        {"\"\"", {}},
        {"   ", {}},
        {"", {}},
        {"  a   b  ", {"a", "b"}},
        {"a\u3000b", {"a", "b"}},
        {"\u3000\u3000a\u3000 b\u3000", {"a", "b"}},
        {"\" a \"", {" a "}},
        {"\"\u3000x\u3000\"", {"\u3000x\u3000"}},
        {"a\"\"b", {"a", "b"}},
        {"a\"b\"c", {"a", "b", "c"}},
        {"\"a\" \"b c\"", {"a", "b c"}},
        {"a a", {"a", "a"}},
        {"a\tb", {"a\tb"}},
        {"'a b'", {"'a", "b'"}},
        {"ソニー　テープ", {"ソニー", "テープ"}},
    };
    for (const SplitCase& c : cases) {
        const std::optional<QStringList> terms =
            SplitSearchTerms(QString::fromUtf8(c.searchString));
        ASSERT_TRUE(terms.has_value()) << c.searchString;
        EXPECT_EQ(*terms, Texts(c.terms)) << c.searchString;
    }
}

TEST(SplitSearchTermsTest, UnmatchedQuoteFails) {
    // Each string has an odd number of double quotes, so the last quoted run never closes and no
    // list is returned.
    for (const char* searchString : {"\"", "\"abc", "a \"b", "\"a\" \"b", "a\"b\"c\"", "\"\"\""})
        EXPECT_FALSE(SplitSearchTerms(QString::fromUtf8(searchString)).has_value()) << searchString;
}

TEST(SearchConditionsTest, RefusedConditions) {
    // Masks 0x00 and 0x80 count as no condition even with a string. A ticked text field needs a
    // string, but a string of spaces passes although it gives no terms; 0x08 and 0x10 alone need
    // none.
    const struct {
        SearchConditions conditions;
        std::optional<QString> message;
    } cases[] = {
        {WithMask(0x00, "x"), kNoConditionMessage},
        {WithMask(0x80, "x"), kNoConditionMessage},
        {WithMask(0x07), kNoSearchStringMessage},
        {WithMask(0x20), kNoSearchStringMessage},
        {WithMask(0x40), kNoSearchStringMessage},
        {WithMask(0x08 | 0x01), kNoSearchStringMessage},
        // Only value conditions need no string.
        {WithMask(0x08), std::nullopt},
        {WithMask(0x10), std::nullopt},
        {WithMask(0x18), std::nullopt},
        // Spaces are a string; they give no terms.
        {WithMask(0x07, "  "), std::nullopt},
        {WithMask(0x7F, "x"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RefuseSearchConditions(c.conditions), c.message) << int(c.conditions.fieldMask);
}

TEST(SearchConditionsTest, ResultWindowTitle) {
    // The title quotes the string as typed, then lists the join, the ticked text fields and the
    // fuzzy setting, with value labels after the bracket. With only 0x18 ticked the string and
    // bracket are left out, and channels 2 shows no label before INFERIOR.
    SearchConditions defaults = WithMask(0x07, "x \"y z\"");
    SearchConditions everything = WithMask(0x7F, " a ");
    everything.andOr = 1;
    everything.fuzzy = 0;
    everything.channels = 1;
    everything.state = 5;
    SearchConditions values = WithMask(0x18, "ignored");
    values.channels = 2;
    values.state = 6;
    const struct {
        SearchConditions conditions;
        const char* title;
    } cases[] = {
        {defaults, "検索結果 - \"x \"y z\"\" ( AND ; ARTIST TITLE NOTE ; あいまい検索：あり ) "},
        {everything,
         "検索結果 - \" a \" ( OR ; ARTIST TITLE NOTE カセットタイトル リンクファイル名; "
         "あいまい検索：なし ) MONO BAD"},
        {WithMask(0x20, "t"), "検索結果 - \"t\" ( AND ; カセットタイトル ; あいまい検索：あり ) "},
        {WithMask(0x08), "検索結果 - STEREO "},
        {values, "検索結果 -  INFERIOR"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchResultTitle(c.conditions), QString::fromUtf8(c.title));
}

class FindSettingsTest : public ::testing::Test {
protected:
    // Members are built in declaration order: the folder must exist before path is made from it,
    // and ini is bound to that path.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("リールハウス.ini"));
    IniFile ini{path};
};

TEST_F(FindSettingsTest, FirstStartGivesTheDefaults) {
    const SearchConditions c = ReadSearchConditions(ini);
    EXPECT_EQ(c.searchString, "");
    EXPECT_EQ(c.andOr, 0);
    EXPECT_EQ(c.fieldMask, 0x07);
    EXPECT_EQ(c.channels, 0);
    EXPECT_EQ(c.state, 0);
    EXPECT_EQ(c.fuzzy, 1);
}

TEST_F(FindSettingsTest, WrittenInOrderWithTheStringBetweenDollars) {
    SearchConditions c;
    c.searchString = QString::fromUtf8("  x  ソニー\u3000");
    c.andOr = 1;
    c.fieldMask = 0x65;
    c.channels = 1;
    c.state = 6;
    c.fuzzy = 0;
    ASSERT_TRUE(WriteSearchConditions(ini, c));
    // The mask is written in decimal, so 0x65 is stored as 101. The dollar signs keep the string's
    // edge spaces, U+3000 included.
    EXPECT_EQ(ReadBytes(path), QByteArray("[find]\n"
                                          "string=$  x  ソニー\u3000$\n"
                                          "andor=1\n"
                                          "mask=101\n"
                                          "channels=1\n"
                                          "state=6\n"
                                          "aimai=0\n"));
    EXPECT_EQ(ReadSearchConditions(ini), c);
}

TEST_F(FindSettingsTest, StoredStringsReadBack) {
    const struct {
        const char* typed;
        const char* stored;
    } typedCases[] = {{"$abc$", "$$abc$$"}, {"", "$$"}, {"  x  ", "$  x  $"}, {"\"a", "$\"a$"}};
    // One more pair of dollar signs is always added, so a typed $abc$ reads back unchanged.
    for (const auto& c : typedCases) {
        SearchConditions conditions;
        conditions.searchString = QString::fromUtf8(c.typed);
        ASSERT_TRUE(WriteSearchConditions(ini, conditions));
        EXPECT_EQ(ini.readString("find", "string"), QString::fromUtf8(c.stored));
        EXPECT_EQ(ReadSearchConditions(ini).searchString, conditions.searchString) << c.typed;
    }

    // Values written by hand: only a value of two or more characters beginning with '$' is
    // unwrapped, and its last character is not examined.
    const struct {
        const char* line;
        const char* searchString;
    } storedCases[] = {{"string=$abc$", "abc"},     {"string=$abc", "ab"},   {"string=$$", ""},
                       {"string=$", "$"},           {"string=abc$", "abc$"}, {"string=abc", "abc"},
                       {"string=  $ a $  ", " a "}, {"string=", ""}};
    // Surrounding spaces are trimmed before unwrapping, so "  $ a $  " gives " a ". "$abc" gives
    // "ab" because the last character is dropped unchecked, and a lone "$" is too short to unwrap.
    for (const auto& c : storedCases) {
        ASSERT_TRUE(WriteBytes(path, QByteArray("[find]\r\n") + c.line + "\r\n"));
        EXPECT_EQ(ReadSearchConditions(ini).searchString, QString::fromUtf8(c.searchString))
            << c.line;
    }
}

TEST_F(FindSettingsTest, MaskKeepsItsLowEightBits) {
    for (const auto& [stored, mask] :
         {std::pair{"263", 0x07}, {"-1", 0xFF}, {"x", 0x00}, {"32", 0x20}, {"", 0x07}}) {
        // Only the low byte counts: 263 is 0x107 and gives 0x07, and -1 gives 0xFF. "x" reads as
        // 0, but an empty value gives the default 0x07.
        ASSERT_TRUE(WriteBytes(path, QByteArray("[find]\r\nmask=") + stored + "\r\n"));
        EXPECT_EQ(ReadSearchConditions(ini).fieldMask, mask) << stored;
    }
}
