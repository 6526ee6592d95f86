// Where a search looks, as the data folder and the settings file hold it at the moment: the
// program's result window and reelhouse-cli search the same collection.
#pragma once

#include "platform/IniFile.h"
#include "search/SearchRun.h"

namespace reelhouse {

// The rack files of the data folder (native), COMMON PATH and its extensions as the settings
// file holds them now, and the miniracks index.miniracks lists (those before a read error
// when it cannot be read whole; none when it does not open).
SearchCollection CurrentSearchCollection(const IniFile& ini, const QString& dataFolder);

} // namespace reelhouse
