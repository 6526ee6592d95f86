// Where the main program keeps its settings, rack files and error-check log: the data folder
// named after the display title inside the user's application-data folder.
#pragma once

#include <QString>

namespace reelhouse {

// The user's application-data folder (native): the AppData environment variable when set and
// not empty, else $XDG_CONFIG_HOME, else ~/.config.
QString AppDataFolder();
// <application-data folder>/リールハウス
QString DataFolderPath();
// <data folder>/リールハウス.ini
QString SettingsFilePath();
// The settings file of earlier versions, beside the data folder:
// <application-data>/リールハウス.ini
QString OlderSettingsFilePath();

// Start-up step: creates the data folder (one level) when missing and moves an older settings
// file onto the current name, replacing any file there. Failures are not reported; reading the
// settings then yields the defaults and writing them fails quietly.
void PrepareDataFolder();

} // namespace reelhouse
