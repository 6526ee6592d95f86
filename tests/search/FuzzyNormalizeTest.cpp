#include "search/FuzzyNormalize.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <vector>

using namespace reelhouse;

namespace {

struct Case {
    const char* text;
    const char* normalized;
};

void ExpectNormalized(const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(FuzzyNormalize(QString::fromUtf8(c.text)), QString::fromUtf8(c.normalized))
            << c.text;
}

QString Units(std::initializer_list<char16_t> units) {
    return QString(reinterpret_cast<const QChar*>(std::data(units)), qsizetype(units.size()));
}

} // namespace

// One group per replacement table, in the order the tables are applied.
TEST(FuzzyNormalizeTest, LatinLettersBecomeAsciiCapitals) {
    ExpectNormalized({
        {"abcxyz", "ABCXYZ"},
        {"Hello World", "HELLOWORLD"},
        {"ＡＢＣＸＹＺ", "ABCXYZ"},
        {"ａｂｃｘｙｚ", "ABCXYZ"},
        {"ＡｂC", "ABC"},
        // No other script is case-folded.
        {"éαд", "éαд"},
        {"ÉΑД", "ÉΑД"},
    });
}

TEST(FuzzyNormalizeTest, FullWidthDigitsAndSymbolsBecomeAscii) {
    ExpectNormalized({
        {"０１２３４５６７８９", "0123456789"},
        {"＾￥＠［］／！＃＄％＆（）＝～｜｛＋＊｝＜＞？＿", "^\\@[]/!#$%&()=~|{+*}<>?_"},
        {"”’‘", "\"'`"},
        {"：", ":"},
        {"－", "-"},
        // The full-width quotation mark is not in the list.
        {"＂", "＂"},
        // Nor is the opening typographic double quote.
        {"“", "“"},
    });
}

TEST(FuzzyNormalizeTest, KatakanaBecomesHiragana) {
    ExpectNormalized({
        {"アイウエオ", "あいうえお"},
        {"カタカナ", "かたかな"},
        {"ワヰヱヲン", "わゐゑをん"},
        {"ヤユヨラリルレロ", "やゆよらりるれろ"},
        {"ひらかな", "ひらかな"},
    });
}

TEST(FuzzyNormalizeTest, HalfWidthKatakanaBecomesHiragana) {
    ExpectNormalized({
        // The three groups of half-width katakana.
        {"ｳｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄ", "うかきくけこさしすせそたちつてと"},
        {"ﾊﾋﾌﾍﾎ", "はひふへほ"},
        {"ｱｲｴｵﾅﾆﾇﾈﾉﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝ", "あいえおなにぬねのまみむめもやゆよらりるれろわをん"},
        {"｢ｶﾀ｣", "「かた」"},
    });
}

TEST(FuzzyNormalizeTest, SmallKanaBecomeLargeOnes) {
    ExpectNormalized({
        {"ぁぃぅぇぉっゃゅょ", "あいうえおつやゆよ"},
        // Katakana and half-width small kana go through hiragana first.
        {"ァィゥェォッャュョ", "あいうえおつやゆよ"},
        {"ｧｨｩｪｫｯｬｭｮ", "あいうえおつやゆよ"},
        // Small kana outside the list stay.
        {"ヵヶゎ", "ヵヶゎ"},
    });
}

TEST(FuzzyNormalizeTest, VoicedKanaBecomePlainOnes) {
    ExpectNormalized({
        {"がぎぐげござじずぜぞだぢづでど", "かきくけこさしすせそたちつてと"},
        {"ばびぶべぼぱぴぷぺぽ", "はひふへほはひふへほ"},
        // Katakana through hiragana; ヴ is kept by the katakana table and changed here.
        {"ガザダバパ", "かさたはは"},
        {"ヴ", "う"},
        // A half-width kana followed by its mark normalises like the plain kana.
        {"ｶﾞｻﾞﾊﾞﾊﾟｳﾞ", "かさははう"},
        {"ゔ", "ゔ"},
    });
}

TEST(FuzzyNormalizeTest, FinalRules) {
    ExpectNormalized({
        // Dropped.
        {"a b\u3000c", "ABC"},
        {"゛゜", ""},
        {"a.b,c", "ABC"},
        {"．，", ""},
        {"・、。‥…", ""},
        {"｡､･ﾞﾟ", ""},
        // Long-vowel mark and dashes.
        {"ー―‐ｰ", "----"},
        // Colons.
        {";；：", ":::"},
        // Tabs and line breaks are not spaces here.
        {"a\tb\n", "A\tB\n"},
    });
}

TEST(FuzzyNormalizeTest, TextsThatNormaliseAlike) {
    ExpectNormalized({
        {"", ""},
        {"   ・\u3000・ ", ""},
        {"ｶﾞｰﾃﾞﾝ", "か-てん"},
        {"ガーデン", "か-てん"},
        {"がーでん", "か-てん"},
        {"ＡＢＣ１２３", "ABC123"},
        {"abc123", "ABC123"},
        {"ＣＤ；ＬＰ", "CD:LP"},
        {"漢字とカナ", "漢字とかな"},
    });
}

TEST(FuzzyNormalizeTest, SurrogatesPassThroughUnchanged) {
    const QString pair = Units({0xD83C, 0xDFB5}); // U+1F3B5
    EXPECT_EQ(FuzzyNormalize(pair + QChar(0xFF41)), pair + u'A');
    const QString lone = Units({u'a', 0xDC00, u'b', 0xD800});
    EXPECT_EQ(FuzzyNormalize(lone), Units({u'A', 0xDC00, u'B', 0xD800}));
    // Code units are read one by one: a space between the halves of a pair is dropped.
    EXPECT_EQ(FuzzyNormalize(Units({0xD83C, u' ', 0xDFB5})), pair);
}

// Every code unit gives at most one unit, the one the single-unit rule gives, and normalising
// twice changes nothing.
TEST(FuzzyNormalizeTest, EveryCodeUnitGivesAtMostOneUnit) {
    for (int u = 0; u <= 0xFFFF; ++u) {
        const char16_t unit = char16_t(u);
        const QString normalized = FuzzyNormalize(QStringView(&unit, 1));
        const int single = FuzzyNormalizeUnit(unit);
        ASSERT_EQ(normalized.size(), single < 0 ? 0 : 1) << u;
        if (single < 0)
            continue;
        ASSERT_EQ(normalized[0].unicode(), single) << u;
        ASSERT_EQ(FuzzyNormalizeUnit(char16_t(single)), single) << u;
    }
}

// The caller's buffer holds exactly the input's length and is never written past.
TEST(FuzzyNormalizeTest, LongTextIntoAnExactBuffer) {
    const QString piece = QString::fromUtf8("ｶﾞｰﾃﾞﾝ ガーデン・abc；漢字");
    const QString normalizedPiece = FuzzyNormalize(piece);
    QString text;
    for (int i = 0; i < 20000; ++i)
        text += piece;
    std::vector<char16_t> out(std::size_t(text.size()));
    const qsizetype length = FuzzyNormalize(text, out.data());
    ASSERT_EQ(length, normalizedPiece.size() * 20000);
    EXPECT_EQ(QStringView(out.data(), length), normalizedPiece.repeated(20000));

    const QString kept = QString(100000, u'字');
    std::vector<char16_t> same(std::size_t(kept.size()));
    EXPECT_EQ(FuzzyNormalize(kept, same.data()), kept.size());
    EXPECT_EQ(QStringView(same.data(), kept.size()), kept);
}

TEST(FuzzyNormalizeTest, InPlace) {
    QString text = QString::fromUtf8("ｶﾞｰﾃﾞﾝ・ガーデン ＣＤ；ＬＰ");
    const QString expected = FuzzyNormalize(text);
    char16_t* units = reinterpret_cast<char16_t*>(text.data());
    text.truncate(FuzzyNormalize(text, units));
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text, QString::fromUtf8("か-てんか-てんCD:LP"));
}
