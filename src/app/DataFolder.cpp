#include "DataFolder.h"

#include "platform/Seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace reelhouse {

QString AppDataFolder() {
    const QString appData = qEnvironmentVariable("AppData");
    if (!appData.isEmpty())
        return appData;
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

QString DataFolderPath() {
    return AppDataFolder() + '/' + kDisplayTitle;
}

QString SettingsFilePath() {
    return DataFolderPath() + '/' + kDisplayTitle + QStringLiteral(".ini");
}

QString OlderSettingsFilePath() {
    return DataFolderPath() + QStringLiteral(".ini");
}

void PrepareDataFolder() {
    const QString folder = DataFolderPath();
    // The folder is made one level deep. Only the desktop's configuration folder, used when
    // AppData is not set, is made whole first: a new account may not have ~/.config yet, and
    // without it no setting would ever be kept.
    if (qEnvironmentVariable("AppData").isEmpty())
        QDir().mkpath(AppDataFolder());
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);
    const QString older = OlderSettingsFilePath();
    if (QFileInfo(older).isFile()) {
        // rename(2) replaces the target in one step, as the move the older file needs.
        std::rename(QFile::encodeName(older).constData(),
                    QFile::encodeName(SettingsFilePath()).constData());
    }
}

} // namespace reelhouse
