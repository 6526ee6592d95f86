// The rack commands of reelhouse-cli, on the racks of the data folder: print the main rack, the
// minirack list and a minirack; register a file into a place as the rack windows do; create a
// minirack as its dialog does.
#pragma once

#include "JsonWriter.h"

#include <QStringList>

namespace reelhouse {

extern const char kRackUsage[];

// Each writes the resulting JSON, or {"error": message} with the rack windows' message for a
// failure they tell, and returns the exit status (0, or 1 on failure). The arguments are those
// after the command's name, counted already.
int RackCommand(const QStringList& arguments, JsonWriter& json);
int MiniracksCommand(const QStringList& arguments, JsonWriter& json);
int MinirackCommand(const QStringList& arguments, JsonWriter& json);
int RackAddCommand(const QStringList& arguments, JsonWriter& json);
int MinirackAddCommand(const QStringList& arguments, JsonWriter& json);
int MinirackNewCommand(const QStringList& arguments, JsonWriter& json);

} // namespace reelhouse
