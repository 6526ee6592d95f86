/*
 * Maps between absolute stored paths and forms relative to the COMMON PATH bases. A stored form is
 * a path under base 0, or a digit 1-9 and '|' followed by a path under that extension. A second
 * character ':' marks a drive path, which is left as it is. MakeCommonRelative is the inverse, and
 * FindDataFolder uses both to fall back on a same-named folder in the current directory.
 */
#include "cassette/CommonPath.h"

#include "platform/Paths.h"

#include <QFileInfo>

namespace reelhouse {
namespace {

QString WithTrailingBackslash(const QString& folder) {
    return folder.endsWith('\\') ? folder : folder + '\\';
}

// When the path lies under the folder (the folder with a '\' appended unless it ends with
// one, shorter than the path, a prefix of it without regard to case), cuts it off.
bool CutBase(QString& path, const QString& folder) {
    const QString base = WithTrailingBackslash(folder);
    // Requiring base to be shorter than path means a path equal to the folder is never cut down to
    // an empty text.
    if (base.size() >= path.size() || !path.startsWith(base, Qt::CaseInsensitive))
        return false;
    path.remove(0, base.size());
    return true;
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
        if (CutBase(path, common.bases[k])) {
            // Base 0 needs no prefix; other bases get "k|", the form ResolveCommonPath reads back.
            if (k > 0)
                path.prepend(QString::number(k) + '|');
            return true;
        }
    }
    return false;
}

void RewriteLinkForNewCommonPath(QString& link, const CommonPaths& common,
                                 const QString& newCommonPath) {
    ResolveCommonPath(link, common);
    CutBase(link, newCommonPath);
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
        // Only the last folder name is kept, '\' included: "D:\old\Visual" is looked for as
        // current directory + "\Visual".
        const QString adopted = current + resolved.mid(slash);
        if (FolderExists(adopted)) {
            settingValue = adopted;
            MakeCommonRelative(settingValue, common);
            return adopted;
        }
    }
    // When neither folder exists, the resolved configured path is returned and settingValue stays
    // unchanged.
    return resolved;
}

} // namespace reelhouse
