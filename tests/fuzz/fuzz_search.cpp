// Fuzz target for the search's text rules on any UTF-16 text (the input's bytes read as code
// units, lone surrogates included): the splitting of a search string into terms, fuzzy
// normalisation, and the item test against a plain containment test.
#include "FuzzSupport.h"
#include "search/FuzzyNormalize.h"
#include "search/SearchConditions.h"
#include "search/SearchMatch.h"

#include <cstdint>
#include <cstring>
#include <vector>

using namespace reelhouse;
using namespace reelhouse::fuzzing;

namespace {

// Removes quotes, ASCII spaces and U+3000, the characters a split may drop, so that the terms can
// be compared with the input.
QString withoutQuotesAndSpaces(QString text) {
    text.remove(u'"');
    text.remove(u' ');
    text.remove(u'\u3000');
    return text;
}

void CheckSplit(const QString& text) {
    const std::optional<QStringList> terms = SplitSearchTerms(text);
    // Example: a"b has one quote, so the split must fail; "a b" has two, so it must succeed.
    Require(terms.has_value() == (text.count(u'"') % 2 == 0),
            "the split fails exactly on an odd number of quotes");
    if (!terms)
        return;
    QString joined;
    for (const QString& term : *terms) {
        Require(!term.isEmpty() && !term.contains(u'"'), "a term is text without quotes");
        joined += term;
    }
    // The terms joined with nothing between them must equal the input once both lose their quotes
    // and spaces. So no other character is lost, added or reordered.
    Require(withoutQuotesAndSpaces(joined) == withoutQuotesAndSpaces(text),
            "every character but quotes and spaces lands in a term, in order");
}

void CheckNormalize(const QString& text) {
    const QString normalized = FuzzyNormalize(text);
    Require(normalized.size() <= text.size(), "the form is never longer than the text");
    Require(!normalized.contains(u' ') && !normalized.contains(u'\u3000'), "spaces are dropped");
    Require(FuzzyNormalize(normalized) == normalized, "normalising twice changes nothing");
    // Sized to the input's length only, which the check above makes large enough for the buffer
    // form.
    std::vector<char16_t> exact(std::size_t(text.size()));
    const qsizetype length = FuzzyNormalize(text, exact.data());
    Require(QStringView(exact.data(), length) == normalized, "buffer and text forms agree");
    QString inPlace = text;
    // The form is written over the string's own units, which data() first detaches from text.
    // truncate then cuts the string to the returned length.
    inPlace.truncate(FuzzyNormalize(inPlace, reinterpret_cast<char16_t*>(inPlace.data())));
    Require(inPlace == normalized, "normalising in place gives the same form");
}

// The text before the first line break is the term, the rest the ARTIST of an item.
void CheckItemTest(const QString& text) {
    const qsizetype split = text.indexOf(u'\n');
    const QString term = split < 0 ? text : text.left(split);
    IndexItem item;
    item.artist = split < 0 ? QString() : text.mid(split + 1);
    // Each case runs with fuzzy matching off and on. With it on, both term and ARTIST are
    // normalised before the containment test.
    for (const int fuzzy : {0, 1}) {
        SearchConditions conditions;
        conditions.fieldMask = kSearchArtist;
        conditions.fuzzy = fuzzy;
        SearchMatcher matcher(conditions, {term});
        const QString haystack = fuzzy ? FuzzyNormalize(item.artist) : item.artist;
        const QString needle = fuzzy ? FuzzyNormalize(term) : term;
        // An empty term counts as contained in any ARTIST, including an empty one.
        const bool contained = needle.isEmpty() || haystack.indexOf(needle) >= 0;
        Require(matcher.itemMatches(item) == contained, "the item test is a containment test");
        Require(matcher.titleMatches(item.artist) == contained, "so is the title test");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each pair of bytes becomes one code unit in the machine's byte order, and an odd last byte
    // is dropped. For example, 5 bytes give 2 units.
    std::vector<char16_t> units(size / 2);
    if (!units.empty())
        std::memcpy(units.data(), data, units.size() * 2);
    const QString text = QStringView(units.data(), qsizetype(units.size())).toString();
    CheckSplit(text);
    CheckNormalize(text);
    CheckItemTest(text);
    return 0;
}
