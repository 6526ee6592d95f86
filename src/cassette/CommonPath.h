// COMMON PATH and its nine extensions: stored forms relative to user-chosen base folders.
#pragma once

#include <QString>
#include <array>

namespace reelhouse {

// Base folders as stored paths: [0] COMMON PATH, [1..9] COMMON PATH extension 1-9 (empty = not
// set).
struct CommonPaths {
    std::array<QString, 10> bases;
};

// Stored form -> absolute path, in place. The result is not limited in length: native paths
// may be longer than 260 characters, and a cut path would name another file.
void ResolveCommonPath(QString& path, const CommonPaths& common);
// Absolute path -> stored form when it lies under a base folder (first match wins); in place.
bool MakeCommonRelative(QString& path, const CommonPaths& common);

// The link rewrite for a new COMMON PATH (Shift with the COMMON PATH button): the link is
// resolved with the settings as they are, then made relative to the new folder when it lies
// under it (compared without regard to case), otherwise left absolute. A cassette link keeps
// its start-up command and description, since only the path prefix changes.
void RewriteLinkForNewCommonPath(QString& link, const CommonPaths& common,
                                 const QString& newCommonPath);

// Resolves a configured data folder; adopts a same-named folder in the current directory when
// the configured one is missing, in which case settingValue is rewritten (COMMON PATH-relative
// when possible) and the caller stores it back in the settings.
QString FindDataFolder(QString& settingValue, const CommonPaths& common);

} // namespace reelhouse
