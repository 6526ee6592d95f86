/*
 * Runs the index error check from the command line. It reads the only accepted option and loads
 * the drive folders and common paths from the settings file. It then passes the request to
 * RunIndexErrorCheck and turns the result into JSON. A check that ends other than Completed writes
 * an error object and exits with 1; otherwise the counters and the log path are written.
 */
#include "CheckCommand.h"

#include "app/DataFolder.h"
#include "app/Settings.h"
#include "errorcheck/IndexErrorCheck.h"
#include "platform/IniFile.h"

#include <QDir>

namespace reelhouse {

const char kCheckUsage[] =
    "  check [--dry-run]  checks every cassette filed in the racks of the data folder as the\n"
    "                     menu エラーチェック does: writes the log checkindexes.txt in the\n"
    "                     data folder, makes the repairs and prints\n"
    "                     {\"counters\":[eleven numbers],\"log\":PATH}; a check that cannot\n"
    "                     run or stops prints {\"error\":MESSAGE} and exits with 1 (the log\n"
    "                     is kept, without its summary).\n"
    "    --dry-run        logs and counts the repairs without making them: the log is the\n"
    "                     only file written\n";

int CheckCommand(const QStringList& options, JsonWriter& json, QString& error) {
    ErrorCheckRequest request;
    for (const QString& option : options) {
        // Any option other than --dry-run stops the command before the check runs and writes no
        // JSON. Repeating --dry-run is accepted.
        if (option != "--dry-run") {
            error = "check: unknown option " + option + "; see reelhouse-cli --help";
            return 1;
        }
        request.dryRun = true;
    }
    const IniFile ini(SettingsFilePath());
    SetDriveFolders(ReadDriveFolders(ini));
    request.dataFolder = DataFolderPath();
    request.common = ReadCommonPaths(ini);
    const ErrorCheckResult result = RunIndexErrorCheck(request);
    if (result.end != ErrorCheckEnd::Completed) {
        json.beginObject().key("error").value(result.message).endObject();
        return 1;
    }
    json.beginObject().key("counters").beginArray();
    for (int count : result.counters)
        json.value(count);
    // Counters go out in the order the result holds them, and the log path is turned into native
    // separators.
    json.endArray().key("log").value(QDir::toNativeSeparators(result.logPath)).endObject();
    return 0;
}

} // namespace reelhouse
