// `dump` of the rack files: a main rack file (.rack), a minirack's cassettes.data and the
// minirack list index.miniracks.
#pragma once

#include "JsonWriter.h"
#include "racks/RackRecords.h"

#include <QString>

namespace reelhouse {

// True when the file's name makes it one of the rack files (letter case ignored).
bool IsRackFile(const QString& nativePath);

// Reads the file as the program does and writes it as JSON; false with a one-line error when
// it cannot be opened or read.
bool DumpRackFile(const QString& nativePath, JsonWriter& json, QString& error);

// The records as JSON: {"word","name","drawers":[{"word","name","places":[{"word","path",
// "title"}...]}...]}, a minirack as {"word","name","places":[...]}, the list as
// {"miniracks":[names]}.
void DumpRack(JsonWriter& json, const RackData& rack);
void DumpMinirack(JsonWriter& json, const MinirackData& minirack);
void DumpList(JsonWriter& json, const QStringList& names);

} // namespace reelhouse
