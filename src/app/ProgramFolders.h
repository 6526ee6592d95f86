// Where the program finds what it ships with. In a build everything lies beside the executable
// (bin/: the GStreamer plugins, the visual data, the translations it brings). Installed, the
// executables are in <prefix>/bin, the plugins (and enroller beside them) in
// <prefix>/lib/reelhouse and the data in <prefix>/share/reelhouse, as cmake --install puts
// them; the folders are found from the executable's own place, so no environment variable is
// needed and the installation can be moved as a whole.
#pragma once

#include <QString>

namespace reelhouse {

// The folder of the running executable, symbolic links resolved; usable before Qt starts.
QString ExecutableFolder();
// The folder of the program's own GStreamer plugins (Panswap.so, WavDest.so).
QString ProgramPluginFolder();
// The folder of the shipped data (deck1, cassettes, translations).
QString ProgramDataFolder();

// Puts the program's plugin folder first on GStreamer's plugin path (GST_PLUGIN_PATH), ahead
// of what the user set there; to be called before GStreamer starts.
void AddProgramPluginFolder();

} // namespace reelhouse
