/*
 * Decides whether a text or item is a hit. It collects the texts under test into fields_,
 * normalises them into buffer_ when the search is fuzzy, and then looks for each term.
 * titleMatches and itemMatches fill fields_ and both end in fieldsMatch, which applies the AND or
 * OR rule. The views in fields_ point into the tested strings or into buffer_, so they hold only
 * until the next test.
 */
#include "SearchMatch.h"

#include "search/FuzzyNormalize.h"

namespace reelhouse {
namespace {

// A term that normalises to nothing is contained in every text.
bool containsTerm(QStringView text, QStringView term) {
    return term.isEmpty() || text.indexOf(term) >= 0;
}

} // namespace

QStringView LinkFileName(QStringView link) {
    // The steps work on narrowing views of the same text. For "dir\sub\song.mp3/extra": the slash
    // cut gives "dir\sub\song.mp3", the backslash cut gives "song.mp3", and the dot cut gives
    // "song".
    QStringView name = link;
    if (const qsizetype slash = name.indexOf(u'/'); slash >= 0)
        name = name.first(slash);
    if (const qsizetype backslash = name.lastIndexOf(u'\\'); backslash >= 0)
        name = name.sliced(backslash + 1);
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0)
        name = name.first(dot);
    return name;
}

SearchMatcher::SearchMatcher(const SearchConditions& conditions, const QStringList& terms)
    : fieldMask_(conditions.fieldMask), orMode_(conditions.andOr != kSearchAnd),
      fuzzy_(conditions.fuzzy != 0), channels_(conditions.channels), state_(conditions.state) {
    // Terms are normalised once here, so each test normalises only the tested texts.
    for (const QString& term : terms)
        terms_.append(fuzzy_ ? FuzzyNormalize(term) : term);
}

bool SearchMatcher::titleMatches(QStringView title) {
    fields_.clear();
    fields_.push_back(title);
    return fieldsMatch();
}

bool SearchMatcher::itemMatches(const IndexItem& item) {
    // The item text bits (0x47) leave out the cassette-title bit, so ticking only that bit makes
    // every item fail at the next check.
    const bool textPart = (fieldMask_ & kSearchItemTextFields) != 0;
    const bool channelsPart = (fieldMask_ & kSearchChannels) != 0;
    const bool statePart = (fieldMask_ & kSearchState) != 0;
    if (!textPart && !channelsPart && !statePart)
        return false;
    if (channelsPart && item.channels != channels_)
        return false;
    if (statePart && item.state != state_)
        return false;
    if (!textPart)
        return true;
    fields_.clear();
    if (fieldMask_ & kSearchArtist)
        fields_.push_back(item.artist);
    if (fieldMask_ & kSearchTitle)
        fields_.push_back(item.title);
    if (fieldMask_ & kSearchNote)
        fields_.push_back(item.note);
    // Each link is a separate field, so a term needs to appear in only one link name.
    if (fieldMask_ & kSearchLinkFileName)
        for (const QString& link : item.links)
            fields_.push_back(LinkFileName(link));
    return fieldsMatch();
}

// Replaces each collected text by its normalised form, all of them in the one buffer.
void SearchMatcher::normalizeFields() {
    // Each normalised form is no longer than its text, so the sum of the text lengths is enough
    // room for all of them.
    std::size_t total = 0;
    for (QStringView field : fields_)
        total += std::size_t(field.size());
    // The buffer only grows. It is resized before any view into it is taken, so no view is left
    // pointing at freed storage.
    if (buffer_.size() < total)
        buffer_.resize(total);
    char16_t* out = buffer_.data();
    for (QStringView& field : fields_) {
        const qsizetype length = FuzzyNormalize(field, out);
        field = QStringView(out, length);
        out += length;
    }
}

// Counts the terms contained in at least one collected text. No terms, no hit: a search
// string of spaces finds nothing.
bool SearchMatcher::fieldsMatch() {
    if (fuzzy_)
        normalizeFields();
    qsizetype counted = 0;
    for (const QString& term : terms_) {
        bool contained = false;
        for (QStringView field : fields_) {
            if (containsTerm(field, term)) {
                contained = true;
                break;
            }
        }
        if (contained && orMode_)
            return true;
        if (!contained && !orMode_)
            return false;
        counted += contained ? 1 : 0;
    }
    // In OR mode this is reached only when no term was contained, so the result is false. In AND
    // mode every term was contained, so the result is true exactly when there was at least one
    // term.
    return counted > 0;
}

} // namespace reelhouse
