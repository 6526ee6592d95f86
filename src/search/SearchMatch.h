// The tests that decide whether a title or an index item is a hit for a search.
#pragma once

#include "cassette/Records.h"
#include "search/SearchConditions.h"

#include <QStringList>
#include <QStringView>
#include <vector>

namespace reelhouse {

// The name a link is searched by: the text before its first '/', then after its last
// backslash, then before its last dot. A cassette link gives the linked cassette's file name,
// a file link the file's name, both without folder and extension.
QStringView LinkFileName(QStringView link);

// Holds the terms of one search, normalised once when the search is fuzzy, and tests texts and
// items against them. Normalising a tested text uses the matcher's own buffer, so testing
// allocates nothing once the buffer has grown to the longest item; one matcher serves one
// thread.
class SearchMatcher {
public:
    SearchMatcher(const SearchConditions& conditions, const QStringList& terms);

    // A cassette or side title is a hit when it contains a term and, in AND mode, every term.
    bool titleMatches(QStringView title);
    // An index item is a hit when at least one kind of condition is ticked (text fields,
    // CHANNELS, STATE) and every ticked kind holds. The text part holds when a term (OR) or
    // every term (AND) is contained in one of the ticked fields: ARTIST, TITLE, NOTE, the
    // link file names. The cassette-title bit takes no part.
    bool itemMatches(const IndexItem& item);

private:
    bool fieldsMatch();
    void normalizeFields();

    std::uint8_t fieldMask_;
    bool orMode_;
    bool fuzzy_;
    std::int32_t channels_;
    std::int32_t state_;
    QStringList terms_;
    std::vector<QStringView> fields_; // the texts under test
    std::vector<char16_t> buffer_;    // their normalised forms when fuzzy
};

} // namespace reelhouse
