// What the user asks the search for: the conditions record, its checks, its place in the
// settings file, and the splitting of the search string into terms.
#pragma once

#include "platform/IniFile.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace reelhouse {

// Field mask bits: which conditions are active.
enum SearchField : std::uint8_t {
    kSearchArtist = 0x01,
    kSearchTitle = 0x02,
    kSearchNote = 0x04,
    kSearchChannels = 0x08,
    kSearchState = 0x10,
    kSearchCassetteTitle = 0x20,
    kSearchLinkFileName = 0x40,
};
inline constexpr std::uint8_t kSearchTextFields = 0x67;     // compared with the terms
inline constexpr std::uint8_t kSearchItemTextFields = 0x47; // ... within an index item
inline constexpr std::uint8_t kSearchAllFields = 0x7F;      // the seven check boxes

inline constexpr std::int32_t kSearchAnd = 0; // every term must match
inline constexpr std::int32_t kSearchOr = 1;  // one term is enough (any non-zero value)

// The defaults are those of a first start.
struct SearchConditions {
    QString searchString;            // as typed
    std::int32_t andOr = kSearchAnd; // non-zero: OR
    std::uint8_t fieldMask = 0x07;   // ARTIST, TITLE, NOTE
    std::int32_t channels = 0;       // wanted index in the CHANNELS list
    std::int32_t state = 0;          // wanted index in the STATE list
    std::int32_t fuzzy = 1;          // non-zero: compare normalised texts

    friend bool operator==(const SearchConditions&, const SearchConditions&) = default;
};

inline const QString kNoConditionMessage = QStringLiteral("検索条件が何も指定されていません．");
inline const QString kNoSearchStringMessage = QStringLiteral(
    "検索条件としてARTIST、TITLE、NOTE、カセットタイトル、またはリンクファイル名にチェックが付い"
    "ていますが、検索文字列がありません．");
inline const QString kUnmatchedQuoteMessage = QStringLiteral(
    "検索文字列の中に引用開始を示すダブルクウォート（\"）がありましたが、それに対応する（引用終了"
    "を示す）ダブルクウォートがありません．ダブルクウォートで括られた文字列は単一の検索文字列とな"
    "り、ダブルクウォートで括られていないとスペースまでをひとつの検索文字列とします．そのために、"
    "引用終了を示すダブルクウォートがないと予期しない検索結果になる恐れがあります．処理を中止しまし"
    "た．");

// The check made when the conditions are confirmed: the message that refuses them (shown with
// the information icon), or nullopt when they can be searched. A string of spaces passes.
std::optional<QString> RefuseSearchConditions(const SearchConditions& conditions);

// The terms of a search string, in order: runs of text between ASCII or ideographic spaces,
// and the non-empty texts between pairs of double quotes. nullopt on an unmatched quote.
std::optional<QStringList> SplitSearchTerms(QStringView searchString);

// The result window's title: "検索結果 - ", then the search string, the mode, the ticked text
// fields and whether the search is fuzzy (only when a text field is ticked), then the wanted
// CHANNELS and STATE values when they are ticked.
QString SearchResultTitle(const SearchConditions& conditions);

// Section find of the settings file; missing keys give the defaults. The search string is
// stored between '$' so that its outer spaces survive the settings file's trimming.
SearchConditions ReadSearchConditions(const IniFile& ini);
// Writes "string", "andor", "mask", "channels", "state", "aimai" in this order; false when a
// key could not be written (the others are still tried).
bool WriteSearchConditions(IniFile& ini, const SearchConditions& conditions);

} // namespace reelhouse
