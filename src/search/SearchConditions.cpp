/*
 * Implements the checks on the conditions record, the splitting of the search string into terms,
 * the result window's title and the storage of the record in section find of the settings file.
 * ReadSearchConditions and WriteSearchConditions work on the same six keys. The search string is
 * wrapped in '$' on writing and unwrapped on reading. RefuseSearchConditions checks the mask and
 * string before any search, and SplitSearchTerms turns the string into the terms the matcher
 * compares.
 */
#include "SearchConditions.h"

#include "cassette/CassetteReference.h"

namespace reelhouse {
namespace {

const QString kFind = QStringLiteral("find");
const QString kStringKey = QStringLiteral("string");
const QString kAndOrKey = QStringLiteral("andor");
const QString kMaskKey = QStringLiteral("mask");
const QString kChannelsKey = QStringLiteral("channels");
const QString kStateKey = QStringLiteral("state");
const QString kFuzzyKey = QStringLiteral("aimai");

// Only the ASCII space and the ideographic space U+3000 end a term; tabs and other white space
// stay inside it.
bool isTermSeparator(QChar c) {
    return c == u' ' || c == u'\u3000';
}

QString unwrapDollars(const QString& stored) {
    // The last character is not examined: "$abc" gives "ab".
    return stored.size() >= 2 && stored.startsWith(u'$') ? stored.mid(1, stored.size() - 2)
                                                         : stored;
}

} // namespace

std::optional<QString> RefuseSearchConditions(const SearchConditions& conditions) {
    // Bit 0x80 is outside every check box, so a mask holding only that bit is refused too.
    if ((conditions.fieldMask & kSearchAllFields) == 0)
        return kNoConditionMessage;
    // Ticking only CHANNELS or STATE needs no search string.
    if ((conditions.fieldMask & kSearchTextFields) != 0 && conditions.searchString.isEmpty())
        return kNoSearchStringMessage;
    return std::nullopt;
}

std::optional<QStringList> SplitSearchTerms(QStringView searchString) {
    QStringList terms;
    const auto addTerm = [&](qsizetype from, qsizetype to) {
        if (to > from)
            terms.append(searchString.sliced(from, to - from).toString());
    };
    qsizetype termStart = 0;
    for (qsizetype i = 0; i < searchString.size(); ++i) {
        const QChar c = searchString[i];
        // A quote also ends the term before it: x"y z"w gives "x", "y z" and "w". An empty pair ""
        // adds no term.
        if (c == u'"') {
            addTerm(termStart, i);
            const qsizetype closing = searchString.indexOf(u'"', i + 1);
            // Without a closing quote the whole string is refused, even the terms already found.
            if (closing < 0)
                return std::nullopt;
            addTerm(i + 1, closing);
            // The loop's ++i then steps past the closing quote.
            i = closing;
            termStart = closing + 1;
        } else if (isTermSeparator(c)) {
            addTerm(termStart, i);
            termStart = i + 1;
        }
    }
    // The text after the last separator or quote is the final term.
    addTerm(termStart, searchString.size());
    return terms;
}

QString SearchResultTitle(const SearchConditions& c) {
    QString title = QStringLiteral("検索結果 - ");
    if (c.fieldMask & kSearchTextFields) {
        // For "abc" in AND mode with ARTIST and TITLE ticked, the title reads: 検索結果 - "abc" ( AND
        // ; ARTIST TITLE ; あいまい検索：あり )
        title += u'"' + c.searchString + QStringLiteral("\" ( ");
        // Any non-zero value reads as OR, as it does in the matcher.
        title += c.andOr != kSearchAnd ? QStringLiteral("OR ; ") : QStringLiteral("AND ; ");
        const struct {
            std::uint8_t bit;
            QString label;
        } labels[] = {{kSearchArtist, QStringLiteral("ARTIST ")},
                      {kSearchTitle, QStringLiteral("TITLE ")},
                      {kSearchNote, QStringLiteral("NOTE ")},
                      {kSearchCassetteTitle, QStringLiteral("カセットタイトル ")},
                      {kSearchLinkFileName, QStringLiteral("リンクファイル名")}};
        for (const auto& field : labels)
            if (c.fieldMask & field.bit)
                title += field.label;
        title += QStringLiteral("; あいまい検索：");
        title += c.fuzzy > 0 ? QStringLiteral("あり ") : QStringLiteral("なし ");
        title += QStringLiteral(") ");
    }
    if (c.fieldMask & kSearchChannels)
        title += ChannelsText(c.channels) + u' ';
    if (c.fieldMask & kSearchState)
        title += StateText(c.state);
    return title;
}

SearchConditions ReadSearchConditions(const IniFile& ini) {
    SearchConditions c;
    c.searchString = unwrapDollars(ini.readString(kFind, kStringKey));
    c.andOr = ini.readInt(kFind, kAndOrKey, c.andOr);
    // Only the low byte of the stored value is kept, so 0x107 reads as 0x07.
    c.fieldMask = std::uint8_t(ini.readInt(kFind, kMaskKey, c.fieldMask) & 0xFF);
    c.channels = ini.readInt(kFind, kChannelsKey, c.channels);
    c.state = ini.readInt(kFind, kStateKey, c.state);
    c.fuzzy = ini.readInt(kFind, kFuzzyKey, c.fuzzy);
    return c;
}

bool WriteSearchConditions(IniFile& ini, const SearchConditions& c) {
    bool ok = ini.writeString(kFind, kStringKey, u'$' + c.searchString + u'$');
    // The write comes before &&, so it is not short-circuited and every key is tried after a
    // failure.
    ok = ini.writeInt(kFind, kAndOrKey, c.andOr) && ok;
    ok = ini.writeInt(kFind, kMaskKey, c.fieldMask) && ok;
    ok = ini.writeInt(kFind, kChannelsKey, c.channels) && ok;
    ok = ini.writeInt(kFind, kStateKey, c.state) && ok;
    return ini.writeInt(kFind, kFuzzyKey, c.fuzzy) && ok;
}

} // namespace reelhouse
