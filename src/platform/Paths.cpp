/*
 * Keeps one process-wide map from drive letters to native folders and converts paths between
 * stored and native form through it. Conversions made before SetDriveFolders see only Z.
 */
#include "Paths.h"

#include <QDir>

namespace reelhouse {
namespace {

DriveFolders& driveFolders() {
    // A function-local static, so Z maps to "/" from the first use on.
    static DriveFolders folders{{QChar('Z'), QStringLiteral("/")}};
    return folders;
}

QString withoutTrailingSlash(QString folder) {
    // "/" itself is kept; "/media/tapes//" becomes "/media/tapes".
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    return folder;
}

} // namespace

void SetDriveFolders(const DriveFolders& folders) {
    DriveFolders& installed = driveFolders();
    installed.clear();
    for (auto it = folders.begin(); it != folders.end(); ++it)
        installed.insert(it.key().toUpper(), withoutTrailingSlash(it.value()));
    // Inserted last, so a Z entry from the settings is always replaced by "/".
    installed.insert(QChar('Z'), QStringLiteral("/"));
}

const DriveFolders& DriveFoldersInUse() {
    return driveFolders();
}

bool IsAbsoluteStoredPath(const QString& stored) {
    return stored.size() >= 2 && stored[1] == ':';
}

QString NativePath(const QString& stored) {
    QString rest = stored;
    rest.replace('\\', '/');
    if (!IsAbsoluteStoredPath(stored))
        return rest;
    const QChar drive = stored[0].toUpper();
    const auto folder = driveFolders().constFind(drive);
    // With Q unmapped, "Q:\x" becomes "/Q:/x".
    if (folder == driveFolders().constEnd())
        return '/' + rest; // an unmapped drive: a path no file matches
    rest = rest.mid(2);
    // "D:x" gets a '/' as well, giving "<folder of D>/x".
    if (!rest.startsWith('/'))
        rest.prepend('/');
    // This avoids a doubled "/" for Z.
    if (*folder == QStringLiteral("/"))
        return rest;
    return *folder + rest;
}

QString StoredPath(const QString& native) {
    if (!native.startsWith('/')) {
        QString relative = native;
        return relative.replace('/', '\\');
    }
    QChar bestDrive('Z');
    QString bestFolder = QStringLiteral("/");
    const DriveFolders& folders = driveFolders();
    // "/" is skipped so Z stays the fallback, and a folder no longer than the best so far cannot
    // win. The check against folder + '/' keeps /media/tapes2 from matching /media/tapes. With
    // D=/media/tapes, "/media/tapes/a" gives "D:\a" and "/media/tapes" gives "D:\".
    for (auto it = folders.begin(); it != folders.end(); ++it) {
        const QString& folder = it.value();
        if (folder == QStringLiteral("/") || folder.size() <= bestFolder.size())
            continue;
        if (native == folder || native.startsWith(folder + '/')) {
            bestDrive = it.key();
            bestFolder = folder;
        }
    }
    QString rest = bestFolder == QStringLiteral("/") ? native : native.mid(bestFolder.size());
    if (rest.isEmpty())
        rest = QStringLiteral("/");
    rest.replace('/', '\\');
    return QString(bestDrive) + ':' + rest;
}

QString DisplayPath(const QString& stored) {
    if (!IsAbsoluteStoredPath(stored))
        return stored;
    const QString native = NativePath(stored);
    // With D mapped to /media/tapes, "Z:\media\tapes\x" stores back as "D:\x", so it is shown as
    // stored.
    return StoredPath(native) == stored ? native : stored;
}

QString CurrentDirectoryStored() {
    QString stored = StoredPath(QDir::currentPath());
    // "Z:\" for the root keeps its '\', since it is exactly 3 characters long.
    if (stored.size() > 3 && stored.endsWith('\\'))
        stored.chop(1);
    return stored;
}

QString InCurrentDirectory(const QString& relative) {
    const QString current = CurrentDirectoryStored();
    return current.endsWith('\\') ? current + relative : current + '\\' + relative;
}

} // namespace reelhouse
