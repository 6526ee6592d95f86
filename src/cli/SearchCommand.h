// reelhouse-cli search: the collection searched as the result window searches it.
#pragma once

#include "JsonWriter.h"

#include <QString>
#include <QStringList>

namespace reelhouse {

// The options of `search`, for the usage text.
extern const char kSearchUsage[];

// Runs `search` with its options and writes its JSON: the window title and the rows, or the
// message of a refused or stopped search. Returns the exit status; a usage error leaves the
// JSON empty and sets error to one line for stderr.
int SearchCommand(const QStringList& options, JsonWriter& json, QString& error);

// `terms STRING`: {"terms":[...]} as the search splits the string, or the unmatched-quote
// message as {"error":...} with status 1.
int TermsCommand(const QString& searchString, JsonWriter& json);
// `normalize TEXT`: {"text":...}, the text as fuzzy search compares it.
int NormalizeCommand(const QString& text, JsonWriter& json);

} // namespace reelhouse
