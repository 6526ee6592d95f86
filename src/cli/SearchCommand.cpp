/*
 * Implements the `search`, `terms` and `normalize` commands of reelhouse-cli. For `search`, the
 * options are parsed into a SearchRequest: the search conditions plus the column-header clicks in
 * order. The conditions then go through the dialog's refusal check. The search runs over the
 * collection built from the settings file and the data folder. The rows are sorted by replaying
 * each click, and are written as JSON under the window title. A usage error only sets the error
 * text; refusals and stopped searches are written as {"error":...} JSON instead.
 */
#include "SearchCommand.h"

#include "app/DataFolder.h"
#include "app/SearchCollectionSettings.h"
#include "app/Settings.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "search/FuzzyNormalize.h"
#include "search/SearchRun.h"

#include <limits>

namespace reelhouse {

// Appended by main's Usage() to the general usage text, so its indentation follows the lines
// printed before it.
const char kSearchUsage[] =
    "  terms STRING       the search terms the string splits into\n"
    "  normalize TEXT     the text as fuzzy search compares it\n"
    "  search [OPTIONS]   searches every cassette filed in the racks of the data folder\n"
    "                     and prints the window title and the result rows:\n"
    "    --string S       the search string (default empty)\n"
    "    --or             one term is enough (default: every term, AND)\n"
    "    --mask N         the ticked conditions (default 7): 1 ARTIST, 2 TITLE, 4 NOTE,\n"
    "                     8 CHANNELS, 16 STATE, 32 cassette titles, 64 link file names\n"
    "    --channels N     the wanted CHANNELS index (default 0 STEREO)\n"
    "    --state N        the wanted STATE index (default 0 GOOD)\n"
    "    --fuzzy 0|1      compare normalised texts (default 1)\n"
    "    --sort C[,C...]  column-header clicks in order: CASSETTE, SIDE, ARTIST, TITLE,\n"
    "                     CHANNELS, STATE, NOTE, RACK\n"
    "                     Conditions the search dialog refuses, and a search that stops,\n"
    "                     print {\"error\":MESSAGE} and exit with 1; no rows print the\n"
    "                     message too, with status 0.\n";

namespace {

// The position of each name is the ResultColumn value that ParseSort casts it to, so this array
// and kColumnKeys must list the columns in the enum's order.
const char* const kColumnNames[kResultColumnCount] = {"CASSETTE", "SIDE",  "ARTIST", "TITLE",
                                                      "CHANNELS", "STATE", "NOTE",   "RACK"};
// The JSON key of each column, in column order.
const char* const kColumnKeys[kResultColumnCount] = {"cassette", "side",  "artist", "title",
                                                     "channels", "state", "note",   "rack"};

struct SearchRequest {
    SearchConditions conditions;
    QList<ResultColumn> clicks; // column headers clicked, in order
};

// Base 0 lets toLongLong read C-style prefixes, so "--mask 0x3" gives 3, while "08" reads as octal
// and fails. The value may be written even on failure, but the result is false then and callers
// stop before using it.
bool ParseNumber(const QString& text, std::int64_t lowest, std::int64_t highest,
                 std::int64_t& value) {
    bool ok = false;
    value = text.toLongLong(&ok, 0);
    return ok && value >= lowest && value <= highest;
}

// Each comma-separated piece must match a column name, ignoring case. An empty piece, as in
// "ARTIST," or an empty string, matches nothing and fails the whole option. Repeated names are
// kept as repeated clicks.
bool ParseSort(const QString& text, QList<ResultColumn>& clicks) {
    for (const QString& name : text.split(u',')) {
        int column = 0;
        while (column < kResultColumnCount &&
               name.compare(QLatin1StringView(kColumnNames[column]), Qt::CaseInsensitive) != 0)
            ++column;
        if (column == kResultColumnCount)
            return false;
        clicks.append(ResultColumn(column));
    }
    return true;
}

// Options may come in any order and a later one overwrites an earlier one, except that every
// --sort appends its clicks to the list. Only --or stands alone; every other option consumes the
// next argument as its value, even one that begins with "--".
bool ParseOptions(const QStringList& options, SearchRequest& request, QString& error) {
    constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
    SearchConditions& conditions = request.conditions;
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString& option = options[i];
        if (option == "--or") {
            conditions.andOr = kSearchOr;
            continue;
        }
        // An option at the end with no value left is reported here, before its name is checked, so
        // a trailing unknown option gets this message rather than "unknown option".
        if (i + 1 == options.size()) {
            error = "search: " + option + " is not an option with its value";
            return false;
        }
        const QString& value = options[++i];
        std::int64_t number = 0;
        bool valid = true;
        if (option == "--string") {
            conditions.searchString = value;
        } else if (option == "--mask") {
            // The mask is limited to 0..kSearchAllFields before it is narrowed to uint8, so the
            // cast cannot wrap.
            valid = ParseNumber(value, 0, kSearchAllFields, number);
            conditions.fieldMask = std::uint8_t(number);
        } else if (option == "--channels") {
            // Channels and state are only range-checked to int32 here, which keeps the narrowing
            // exact; whether the index is acceptable is left to RefuseSearchConditions.
            valid = ParseNumber(value, kInt32Min, kInt32Max, number);
            conditions.channels = std::int32_t(number);
        } else if (option == "--state") {
            valid = ParseNumber(value, kInt32Min, kInt32Max, number);
            conditions.state = std::int32_t(number);
        } else if (option == "--fuzzy") {
            // Only 0 and 1 are accepted, so "--fuzzy 2" is a usage error rather than another true
            // value.
            valid = ParseNumber(value, 0, 1, number);
            conditions.fuzzy = std::int32_t(number);
        } else if (option == "--sort") {
            valid = ParseSort(value, request.clicks);
        } else {
            error = "search: unknown option " + option + "; see reelhouse-cli --help";
            return false;
        }
        if (!valid) {
            error = "search: " + option + " does not take " + value;
            return false;
        }
    }
    return true;
}

// The collection of the data folder, with the drive folders and COMMON PATH of the settings
// and the miniracks its list names (those before a read error when it cannot be read whole).
SearchCollection SettingsCollection() {
    // The settings file is read on each call, and SetDriveFolders installs its drive folders
    // before the collection is built from the same file.
    const IniFile ini(SettingsFilePath());
    SetDriveFolders(ReadDriveFolders(ini));
    return CurrentSearchCollection(ini, DataFolderPath());
}

// Each row becomes one object with a key per column in column order, each holding the text
// ResultColumnText gives for it, plus the row's reference.
void WriteRows(JsonWriter& json, const QList<ResultRow>& rows) {
    json.key("rows").beginArray();
    for (const ResultRow& row : rows) {
        json.beginObject();
        for (int column = 0; column < kResultColumnCount; ++column)
            json.key(kColumnKeys[column]).value(ResultColumnText(row, ResultColumn(column)));
        json.key("reference").value(row.reference);
        json.endObject();
    }
    json.endArray();
}

} // namespace

// Exit statuses work as follows. A usage error returns 1 with error set and nothing in json. A
// refused or stopped search returns 1 with error empty, so the caller prints the {"error"} object.
// A finished search, or one with no hit, returns 0.
int SearchCommand(const QStringList& options, JsonWriter& json, QString& error) {
    SearchRequest request;
    if (!ParseOptions(options, request, error))
        return 1;
    // A refusal is checked before anything is read from disk, so refused conditions never touch
    // the settings or the data folder.
    if (const std::optional<QString> refusal = RefuseSearchConditions(request.conditions)) {
        json.beginObject().key("error").value(*refusal).endObject();
        return 1;
    }
    SearchOutcome outcome = RunSearch(request.conditions, SettingsCollection());
    // NoHit is treated as success: the rows are still written, followed by the message.
    if (outcome.stop != SearchStop::Finished && outcome.stop != SearchStop::NoHit) {
        json.beginObject().key("error").value(outcome.message).endObject();
        return 1;
    }
    ResultSort sort;
    // Sorting after every click, not once at the end, matches the window, where each header click
    // sorts the rows as they stand. For example, "--sort ARTIST,TITLE" clicks ARTIST, sorts, then
    // clicks TITLE and sorts again.
    for (ResultColumn clicked : request.clicks) {
        sort.click(clicked);
        SortResultRows(outcome.rows, sort);
    }
    json.beginObject().key("title").value(SearchResultTitle(request.conditions));
    WriteRows(json, outcome.rows);
    if (outcome.stop == SearchStop::NoHit)
        json.key("message").value(outcome.message);
    json.endObject();
    return 0;
}

int TermsCommand(const QString& searchString, JsonWriter& json) {
    // No value means an unmatched quote; the error object then replaces the terms and the status
    // is 1.
    const std::optional<QStringList> terms = SplitSearchTerms(searchString);
    if (!terms) {
        json.beginObject().key("error").value(kUnmatchedQuoteMessage).endObject();
        return 1;
    }
    json.beginObject().key("terms").beginArray();
    for (const QString& term : *terms)
        json.value(term);
    json.endArray().endObject();
    return 0;
}

// Has no failure case and always returns 0.
int NormalizeCommand(const QString& text, JsonWriter& json) {
    json.beginObject().key("text").value(FuzzyNormalize(text)).endObject();
    return 0;
}

} // namespace reelhouse
