#include "FuzzyNormalize.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace reelhouse {
namespace {

// A unit equal to the k-th unit of `from` becomes the k-th unit of `to`; the first equal entry
// wins.
struct Replacement {
    std::u16string_view from;
    std::u16string_view to;
};

// Applied in this order, each to the result of the ones before.
constexpr std::array<Replacement, 10> kReplacements{{
    {u"abcdefghijklmnopqrstuvwxyz", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {u"ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {u"ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    // Full-width digits and symbols, and the typographic quotes, to ASCII.
    {u"１２３４５６７８９０－＾￥＠［；：］，．／！”＃＄％＆’（）＝～｜‘｛＋＊｝＜＞？＿",
     u"1234567890-^\\@[;:],./!\"#$%&'()=~|`{+*}<>?_"},
    // Katakana to hiragana; ヴ stays until the voiced kana lose their marks below.
    {u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロ"
     u"ワヰヱヲンヴガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポァィゥェォッャュョ",
     u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろ"
     u"わゐゑをんヴがぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽぁぃぅぇぉっゃゅょ"},
    // Half-width katakana to hiragana, in three groups.
    {u"ｳｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄ", u"うかきくけこさしすせそたちつてと"},
    {u"ﾊﾋﾌﾍﾎ", u"はひふへほ"},
    {u"ｱｲｴｵﾅﾆﾇﾈﾉﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝｧｨｩｪｫｯｬｭｮｰﾞﾟ｢｣､｡･",
     u"あいえおなにぬねのまみむめもやゆよらりるれろわをんぁぃぅぇぉっゃゅょー゛゜「」、。・"},
    // Small kana to large ones.
    {u"ぁぃぅぇぉっゃゅょ", u"あいうえおつやゆよ"},
    // Voiced and semi-voiced kana to plain ones.
    {u"ヴがぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽ",
     u"うかきくけこさしすせそたちつてとはひふへほはひふへほ"},
}};

constexpr bool pairsHaveEqualLength() {
    for (const Replacement& table : kReplacements)
        if (table.from.size() != table.to.size())
            return false;
    return true;
}
static_assert(pairsHaveEqualLength());
static_assert(kReplacements[3].from.size() == 42 && kReplacements[4].from.size() == 83);

constexpr std::u16string_view kSpaces = u" \u3000";
// Removed after the tables: voiced marks, full stop, comma, middle dot, ideographic comma and
// full stop, two- and three-dot leaders.
constexpr std::u16string_view kDropped = u"\u309B\u309C.,\u30FB\u3001\u3002\u2025\u2026";
// Long-vowel mark and dashes become the hyphen-minus.
constexpr std::u16string_view kDashes = u"\u30FC\u2015\u2010";

constexpr bool contains(std::u16string_view list, char16_t unit) {
    return list.find(unit) != std::u16string_view::npos;
}

constexpr int normalizeUnit(char16_t unit) {
    if (contains(kSpaces, unit))
        return -1;
    for (const Replacement& table : kReplacements)
        if (const std::size_t k = table.from.find(unit); k != std::u16string_view::npos)
            unit = table.to[k];
    if (contains(kDropped, unit))
        return -1;
    if (contains(kDashes, unit))
        return u'-';
    if (unit == u';')
        return u':';
    return unit;
}

// The rules above folded into one lookup per code unit, built at compile time. Only the
// 256-unit pages that hold a unit the rules can change get a table; every other unit is kept.
template <class Visit> constexpr void visitRuleUnits(Visit visit) {
    for (const Replacement& table : kReplacements)
        for (char16_t unit : table.from)
            visit(unit);
    for (std::u16string_view list : {kSpaces, kDropped, kDashes, std::u16string_view(u";")})
        for (char16_t unit : list)
            visit(unit);
}

constexpr std::array<bool, 256> pagesWithRules() {
    std::array<bool, 256> pages{};
    visitRuleUnits([&](char16_t unit) { pages[unit >> 8] = true; });
    return pages;
}

constexpr std::size_t kPageCount = [] {
    std::size_t count = 0;
    for (bool used : pagesWithRules())
        count += used ? 1 : 0;
    return count;
}();

struct Lookup {
    std::array<std::uint8_t, 256> slot{}; // 0: every unit of the page is kept; else page + 1
    std::array<std::array<std::int32_t, 256>, kPageCount> pages{};
};

// A unit that none of the rules names is kept, so only the units they name are worked out.
constexpr Lookup buildLookup() {
    Lookup lookup;
    const std::array<bool, 256> used = pagesWithRules();
    std::size_t next = 0;
    for (std::size_t high = 0; high < used.size(); ++high) {
        if (!used[high])
            continue;
        lookup.slot[high] = std::uint8_t(next + 1);
        for (std::size_t low = 0; low < 256; ++low)
            lookup.pages[next][low] = std::int32_t(high << 8 | low);
        ++next;
    }
    visitRuleUnits([&](char16_t unit) {
        lookup.pages[lookup.slot[unit >> 8] - 1][unit & 0xFF] = normalizeUnit(unit);
    });
    return lookup;
}

constexpr Lookup kLookup = buildLookup();

} // namespace

int FuzzyNormalizeUnit(char16_t unit) {
    const std::uint8_t slot = kLookup.slot[unit >> 8];
    return slot == 0 ? unit : kLookup.pages[slot - 1][unit & 0xFF];
}

qsizetype FuzzyNormalize(QStringView text, char16_t* out) {
    char16_t* const begin = out;
    const char16_t* const end = text.utf16() + text.size();
    for (const char16_t* in = text.utf16(); in != end; ++in) {
        const char16_t unit = *in;
        const std::uint8_t slot = kLookup.slot[unit >> 8];
        if (slot == 0) {
            *out++ = unit;
            continue;
        }
        const std::int32_t mapped = kLookup.pages[slot - 1][unit & 0xFF];
        if (mapped >= 0)
            *out++ = char16_t(mapped);
    }
    return out - begin;
}

QString FuzzyNormalize(QStringView text) {
    QString result(text.size(), Qt::Uninitialized);
    result.truncate(FuzzyNormalize(text, reinterpret_cast<char16_t*>(result.data())));
    return result;
}

} // namespace reelhouse
