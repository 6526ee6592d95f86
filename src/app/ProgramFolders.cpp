/*
 * Finds the program's plugin and data folders from where the running executable lies. When
 * Panswap.so sits beside the executable, that folder serves for both; otherwise compile-time paths
 * relative to bin are appended to it and cleaned. AddProgramPluginFolder puts the plugin folder
 * into GST_PLUGIN_PATH, so it must run before GStreamer reads that variable.
 */
#include "app/ProgramFolders.h"

#include <QDir>
#include <QFileInfo>

namespace reelhouse {
namespace {

// An installed executable lies in <prefix>/bin; a built one has its plugins beside it.
bool RunsFromBuild(const QString& folder) {
    return QFileInfo::exists(folder + QStringLiteral("/Panswap.so"));
}

QString InstalledFolder(const char* relativeToBin) {
    // cleanPath folds the ".." of a relative path, e.g. /opt/x/bin plus ../lib/reelhouse gives
    // /opt/x/lib/reelhouse.
    return QDir::cleanPath(ExecutableFolder() + '/' + QString::fromUtf8(relativeToBin));
}

} // namespace

QString ExecutableFolder() {
    // /proc/self/exe is the kernel's link to the running binary; section('/', 0, -2) drops the
    // file name, e.g. /opt/x/bin/reelhouse gives /opt/x/bin.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
}

QString ProgramPluginFolder() {
    const QString folder = ExecutableFolder();
    return RunsFromBuild(folder) ? folder : InstalledFolder(REELHOUSE_PLUGIN_DIR_FROM_BIN);
}

QString ProgramDataFolder() {
    const QString folder = ExecutableFolder();
    return RunsFromBuild(folder) ? folder : InstalledFolder(REELHOUSE_DATA_DIR_FROM_BIN);
}

void AddProgramPluginFolder() {
    const QByteArray own = QFile::encodeName(ProgramPluginFolder());
    const QByteArray set = qgetenv("GST_PLUGIN_PATH");
    const QList<QByteArray> entries = set.split(':');
    // Only an entry equal byte for byte counts, so repeated calls add the folder once.
    if (entries.contains(own))
        return;
    qputenv("GST_PLUGIN_PATH", set.isEmpty() ? own : own + ':' + set);
}

} // namespace reelhouse
