#include "cassette/CommonPath.h"

#include "platform/Paths.h"

#include <QFileInfo>

namespace reelhouse {
namespace {

QString WithTrailingBackslash(const QString& folder) {
    return folder.endsWith('\\') ? folder : folder + '\\';
}

bool FolderExists(const QString& storedFolder) {
    return QFileInfo(NativePath(storedFolder)).isDir();
}

} // namespace

void ResolveCommonPath(QString& path, const CommonPaths& common) {
    if (path.size() < 2 || path[1] == ':')
        return;
    const bool extensionForm = path[1] == '|';
    QString base;
    if (!extensionForm) {
        base = common.bases[0];
    } else {
        // "commonpath%d" with the first character minus '0': only 1-9 name a setting.
        const int number = path[0].unicode() - '0';
        if (number >= 1 && number <= 9)
            base = common.bases[number];
    }
    if (base.isEmpty())
        return;
    path = WithTrailingBackslash(base) + (extensionForm ? path.mid(2) : path);
}

bool MakeCommonRelative(QString& path, const CommonPaths& common) {
    for (int k = 0; k < int(common.bases.size()); ++k) {
        if (common.bases[k].isEmpty())
            continue;
        const QString base = WithTrailingBackslash(common.bases[k]);
        if (base.size() < path.size() && path.startsWith(base, Qt::CaseInsensitive)) {
            const QString prefix = k == 0 ? QString() : QString::number(k) + '|';
            path = prefix + path.mid(base.size());
            return true;
        }
    }
    return false;
}

QString FindDataFolder(QString& settingValue, const CommonPaths& common) {
    QString resolved = settingValue;
    ResolveCommonPath(resolved, common);
    if (FolderExists(resolved))
        return resolved;
    const qsizetype slash = resolved.lastIndexOf('\\');
    if (slash >= 0) {
        QString current = CurrentDirectoryStored();
        if (current.endsWith('\\'))
            current.chop(1);
        const QString adopted = current + resolved.mid(slash);
        if (FolderExists(adopted)) {
            settingValue = adopted;
            MakeCommonRelative(settingValue, common);
            return adopted;
        }
    }
    return resolved;
}

} // namespace reelhouse
