/*
 * Checks how cassette titles and index items are matched against split search terms. Each case
 * builds a SearchMatcher from conditions and terms, then calls titleMatches or itemMatches. The
 * cases cover AND and OR joins across ticked fields, exact against fuzzy comparison, link names
 * reduced by LinkFileName, the channel and state value conditions, and one matcher reused for
 * items of very different lengths.
 */
#include "search/SearchMatch.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace reelhouse;

namespace {

SearchConditions Conditions(std::uint8_t mask, int andOr, int fuzzy) {
    SearchConditions c;
    c.fieldMask = mask;
    c.andOr = andOr;
    c.fuzzy = fuzzy;
    return c;
}

QStringList Terms(std::initializer_list<const char*> texts) {
    QStringList terms;
    for (const char* text : texts)
        terms.append(QString::fromUtf8(text));
    return terms;
}

// Links, channels and state are optional, so most cases give only the three text fields; channels
// and state default to 0.
IndexItem Item(const char* artist, const char* title, const char* note,
               std::initializer_list<const char*> links = {}, int channels = 0, int state = 0) {
    IndexItem item;
    item.artist = QString::fromUtf8(artist);
    item.title = QString::fromUtf8(title);
    item.note = QString::fromUtf8(note);
    for (const char* link : links)
        item.links.append(QString::fromUtf8(link));
    item.channels = channels;
    item.state = state;
    return item;
}

// Values for SearchConditions::andOr.
constexpr int kAnd = 0;
constexpr int kOr = 1;

} // namespace

TEST(LinkFileNameTest, NameWithoutFolderAndExtension) {
    const struct {
        const char* link;
        // LinkFileName cuts at the first '/', takes the text after the last backslash and drops
        // everything from its last dot. Traced: tapes\a.b\c.d/x\y.z keeps tapes\a.b\c.d, then c.d,
        // then c. A dot in a folder is never reached, and .hidden becomes empty.
        const char* name;
    } cases[] = {
        {"D:\\tapes\\t1.cassette/PA0000000A / B / STEREO GOOD note", "t1"},
        {"1|radio\\fm.1987.cassette/CB10000000", "fm.1987"},
        {"tapes\\a.b\\c.d/x\\y.z", "c"},
        {"D:\\docs\\liner.notes.pdf", "liner.notes"},
        {"D:\\docs.old\\readme", "readme"},
        {"name", "name"},
        {".hidden", ""},
        {"", ""},
        {"/PA0000000", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkFileName(QString::fromUtf8(c.link)).toString(), QString::fromUtf8(c.name))
            << c.link;
}

TEST(SearchMatcherTest, TitleHits) {
    const struct {
        int andOr;
        int fuzzy;
        QStringList terms;
        const char* title;
        bool hit;
    } cases[] = {
        {kAnd, 0, Terms({"FM", "1987"}), "FM fan 1987", true},
        {kAnd, 0, Terms({"FM", "1988"}), "FM fan 1987", false},
        {kOr, 0, Terms({"1988", "FM"}), "FM fan 1987", true},
        {kOr, 0, Terms({"1988", "AM"}), "FM fan 1987", false},
        {kAnd, 0, Terms({"fm"}), "FM fan 1987", false},
        {kAnd, 1, Terms({"fm"}), "FM fan 1987", true},
        {kAnd, 0, Terms({"ガーデン"}), "ｶﾞｰﾃﾞﾝ", false},
        {kAnd, 1, Terms({"ガーデン"}), "ｶﾞｰﾃﾞﾝ", true},
        {kAnd, 1, Terms({"ＦＭ１９８７"}), "fm 1987", true},
        {kAnd, 1, Terms({"ＦＭ", "がーでん"}), "ＦＭ ガーデン", true},
        // Duplicate terms count each time.
        {kAnd, 0, Terms({"a", "a"}), "a", true},
        // No terms, no hit.
        {kAnd, 0, Terms({}), "anything", false},
        {kOr, 1, Terms({}), "anything", false},
        // A term that normalises to nothing is contained in every title, the empty one too.
        {kAnd, 1, Terms({"・"}), "", true},
        {kAnd, 0, Terms({"・"}), "", false},
    };
    for (const auto& c : cases) {
        SearchMatcher matcher(Conditions(kSearchCassetteTitle, c.andOr, c.fuzzy), c.terms);
        EXPECT_EQ(matcher.titleMatches(QString::fromUtf8(c.title)), c.hit)
            << c.title << " " << c.terms.join(u'|').toStdString() << " or=" << c.andOr;
    }
}

TEST(SearchMatcherTest, ItemHits) {
    // The item has channels 1 and state 3, so the value cases below, which want 0, fail.
    const IndexItem item =
        Item("x artist", "a title", "y note",
             {"D:\\tapes\\t1.cassette/PA0000000", "D:\\docs\\linernotes.pdf"}, 1, 3);
    const struct {
        std::uint8_t mask;
        int andOr;
        QStringList terms;
        bool hit;
    } cases[] = {
        // AND over fields: each term may be found in another ticked field.
        {kSearchArtist | kSearchNote, kAnd, Terms({"x", "y"}), true},
        {kSearchArtist, kAnd, Terms({"x", "y"}), false},
        {kSearchArtist, kOr, Terms({"y", "x"}), true},
        {kSearchTitle, kOr, Terms({"x", "y"}), false},
        {kSearchTitle, kAnd, Terms({"title"}), true},
        // Link file names: without folder and extension.
        {kSearchLinkFileName, kAnd, Terms({"t1"}), true},
        {kSearchLinkFileName, kAnd, Terms({"linernotes"}), true},
        {kSearchLinkFileName, kOr, Terms({"tapes", "cassette", "pdf", "PA0"}), false},
        {kSearchArtist, kAnd, Terms({"t1"}), false},
        // Value conditions.
        {kSearchChannels, kAnd, Terms({}), false}, // wanted CHANNELS 0, item MONO
        {kSearchState, kAnd, Terms({}), false},    // wanted STATE 0, item AVERAGE
        {kSearchChannels | kSearchArtist, kAnd, Terms({"x"}), false},
        // The cassette-title bit takes no part; nothing ticked, no hit.
        {kSearchCassetteTitle, kOr, Terms({"x"}), false},
        // No terms: the text part never holds.
        {kSearchArtist | kSearchTitle | kSearchNote, kAnd, Terms({}), false},
        {kSearchArtist | kSearchTitle | kSearchNote, kOr, Terms({}), false},
    };
    for (const auto& c : cases) {
        SearchMatcher matcher(Conditions(c.mask, c.andOr, 0), c.terms);
        EXPECT_EQ(matcher.itemMatches(item), c.hit) << "mask=" << int(c.mask) << " or=" << c.andOr
                                                    << " " << c.terms.join(u'|').toStdString();
    }
}

// Only CHANNELS MONO: every MONO item, whatever the search string.
TEST(SearchMatcherTest, ValueConditionsIgnoreTheTerms) {
    SearchConditions conditions = Conditions(kSearchChannels, kAnd, 1);
    conditions.channels = 1;
    // Only the channels bit is ticked, so channels 1 alone decides; an artist holding the term
    // does not help.
    SearchMatcher matcher(conditions, Terms({"nowhere"}));
    EXPECT_TRUE(matcher.itemMatches(Item("", "", "", {}, 1, 7)));
    EXPECT_FALSE(matcher.itemMatches(Item("nowhere", "", "", {}, 0, 7)));
    EXPECT_FALSE(matcher.itemMatches(Item("", "", "", {}, 2, 7)));

    conditions.fieldMask = kSearchChannels | kSearchState | kSearchTitle;
    conditions.state = 7;
    // With a text bit added, both parts must hold: channels and state must equal 1 and 7, and
    // NOWHERE must be found in the normalised NOWHEREMAN.
    SearchMatcher both(conditions, Terms({"ＮＯＷＨＥＲＥ"}));
    EXPECT_TRUE(both.itemMatches(Item("", "Nowhere man", "", {}, 1, 7)));
    EXPECT_FALSE(both.itemMatches(Item("", "Nowhere man", "", {}, 1, 6)));
    EXPECT_FALSE(both.itemMatches(Item("", "Somewhere", "", {}, 1, 7)));
}

TEST(SearchMatcherTest, FuzzyOnAndOff) {
    const IndexItem item = Item("ｻｻﾞﾝｵｰﾙｽﾀｰｽﾞ", "Ｔｓｕｎａｍｉ", "ＦＭ；ライブ",
                                {"D:\\tapes\\ﾗｲﾌﾞ.cassette/PA0000000"});
    const struct {
        std::uint8_t mask;
        QStringList terms;
        bool fuzzyHit;
        bool exactHit;
    } cases[] = {
        {kSearchArtist, Terms({"サザンオールスターズ"}), true, false},
        {kSearchArtist, Terms({"さざん", "すたーず"}), true, false},
        {kSearchArtist, Terms({"ｻｻﾞﾝ"}), true, true},
        {kSearchTitle, Terms({"tsunami"}), true, false},
        {kSearchTitle, Terms({"Ｔｓｕｎａｍｉ"}), true, true},
        {kSearchNote, Terms({"fm:らいぶ"}), true, false},
        {kSearchLinkFileName, Terms({"ライブ"}), true, false},
        {kSearchNote | kSearchTitle, Terms({"tsunami", "ライブ"}), true, false},
        {kSearchNote, Terms({"tsunami"}), false, false},
    };
    for (const auto& c : cases) {
        SearchMatcher fuzzy(Conditions(c.mask, kAnd, 1), c.terms);
        SearchMatcher exact(Conditions(c.mask, kAnd, 0), c.terms);
        EXPECT_EQ(fuzzy.itemMatches(item), c.fuzzyHit) << c.terms.join(u'|').toStdString();
        EXPECT_EQ(exact.itemMatches(item), c.exactHit) << c.terms.join(u'|').toStdString();
    }
}

// A term that normalises to nothing matches every item in fuzzy mode, empty fields included.
TEST(SearchMatcherTest, EmptyNormalisedTermMatchesEveryItem) {
    // ・・ normalises to nothing, so any present field contains it. An item with no links gives no
    // link name to search.
    SearchMatcher matcher(Conditions(kSearchNote, kAnd, 1), Terms({"・・"}));
    EXPECT_TRUE(matcher.itemMatches(Item("", "", "")));
    EXPECT_TRUE(matcher.itemMatches(Item("a", "b", "c")));
    SearchMatcher links(Conditions(kSearchLinkFileName, kAnd, 1), Terms({"。"}));
    EXPECT_FALSE(links.itemMatches(Item("", "", ""))) << "no link, no field to contain it";
    EXPECT_TRUE(links.itemMatches(Item("", "", "", {"x.pdf"})));
}

// One matcher tests items of very different lengths in turn; its buffer grows and is reused.
TEST(SearchMatcherTest, OneMatcherServesManyItems) {
    SearchMatcher matcher(Conditions(kSearchArtist | kSearchNote, kAnd, 1), Terms({"ｶﾞｰﾃﾞﾝ"}));
    // The note is far longer than the other fields, and three rounds check that later, shorter
    // items still get the same answers. Chopping the last unit leaves ガーデ, which normalises to
    // か-て, while the term needs か-てん.
    const QString longNote = QString(50000, u'字') + QString::fromUtf8("ガーデン");
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(matcher.itemMatches(Item("がーでん", "", "")));
        EXPECT_FALSE(matcher.itemMatches(Item("", "", "")));
        IndexItem big = Item("", "", "");
        big.note = longNote;
        EXPECT_TRUE(matcher.itemMatches(big));
        big.note.chop(1);
        EXPECT_FALSE(matcher.itemMatches(big));
        // The term's halves lie in the artist and the note. Fields are searched one at a time, so
        // the halves never join and the item misses.
        EXPECT_TRUE(matcher.itemMatches(Item("ｶﾞ", "", "ｰﾃﾞﾝ!")) == false);
    }
}
