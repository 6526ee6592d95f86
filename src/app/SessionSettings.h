// The session's values from the program's settings.
#pragma once

#include "app/Settings.h"
#include "session/CassetteLoading.h"

namespace reelhouse {

// The session's values from the settings read at start (out-of-range values fall back to the
// defaults), and where COMMON PATH and its extensions are read when used.
EngineSettings EngineSettingsFrom(const Settings& settings, CommonPathsReader commonPaths);

} // namespace reelhouse
