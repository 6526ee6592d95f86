// Stored paths and native paths.
//
// Everything the program stores, compares or cuts is a stored path: '\' separators, absolute
// exactly when the second character is ':'. A native absolute path /a/b is stored as Z:\a\b;
// the other drive letters map to folders named in the settings (section drives, D=/media/tapes).
// Conversion happens only where a file is opened, a process started or a dialog shown.
#pragma once

#include <QChar>
#include <QMap>
#include <QString>

namespace reelhouse {

// Drive letter (upper case) -> native folder. Z is always "/".
using DriveFolders = QMap<QChar, QString>;

// Installs the drive folders read from the settings; used by every later conversion.
void SetDriveFolders(const DriveFolders& folders);
const DriveFolders& DriveFoldersInUse();

// True when the stored path's second character is ':'.
bool IsAbsoluteStoredPath(const QString& stored);

// Stored -> native. "Z:\a\b" -> "/a/b"; "D:\x" -> "<folder of D>/x" (or "/D:/x" style
// unresolvable text when D is not mapped, which no file will match); relative paths keep
// being relative with '/' separators.
QString NativePath(const QString& stored);

// Native -> stored. An absolute native path under a mapped drive folder takes that drive's
// letter (the longest matching folder wins), any other absolute path Z:; relative paths only
// swap their separators.
QString StoredPath(const QString& native);

// A stored path as the user reads it: an absolute path in its native form when that form
// stores back as the same text (StoredPath of it), any other text as it is stored. What the
// user types or picks, in either form, is stored with StoredPath.
QString DisplayPath(const QString& stored);

// The stored form of the process's current directory (no trailing '\').
QString CurrentDirectoryStored();
// A stored path relative to the current directory, made absolute: the current directory's
// stored form, '\' and the path.
QString InCurrentDirectory(const QString& relative);

} // namespace reelhouse
