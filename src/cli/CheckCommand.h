// reelhouse-cli check: the index error check of the menu, run on the data folder of AppData.
#pragma once

#include "JsonWriter.h"

#include <QString>
#include <QStringList>

namespace reelhouse {

// The options of `check`, for the usage text.
extern const char kCheckUsage[];

// Runs `check` with its options and writes its JSON: the eleven counters and the log's path,
// or the message of a check that could not run or stopped. Returns the exit status; a usage
// error leaves the JSON empty and sets error to one line for stderr.
int CheckCommand(const QStringList& options, JsonWriter& json, QString& error);

} // namespace reelhouse
