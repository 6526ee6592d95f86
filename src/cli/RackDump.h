// `dump` of the rack files: a main rack file (.rack), a minirack's cassettes.data and the
// minirack list index.miniracks.
#pragma once

#include "JsonWriter.h"

#include <QString>

namespace reelhouse {

// True when the file's name makes it one of the rack files (letter case ignored).
bool IsRackFile(const QString& nativePath);

// Reads the file as the program does and writes it as JSON; false with a one-line error when
// it cannot be opened or read.
bool DumpRackFile(const QString& nativePath, JsonWriter& json, QString& error);

} // namespace reelhouse
