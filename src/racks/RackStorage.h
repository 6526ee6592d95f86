// The rack files in the data folder: where they lie, how a rack window holds its file, and the
// whole-file reads and writes.
//
// Two instances exclude each other through the open modes: a register or unregister window
// opens its rack file for editing (OpenMode::EditKeep: created when missing, not truncated,
// other writers refused) and holds it open until it has written it at closing. Another
// instance's register or unregister open then fails (NotOpened: the window shows its open
// message and closes), while a choose window opens the file for reading only, with full
// sharing, and reads it as usual: while one instance registers, another can only choose.
#pragma once

#include "platform/LockedFile.h"
#include "racks/RackRecords.h"

#include <QStringList>

namespace reelhouse {

// Native paths in the data folder (a native folder path).
QString RackFilePath(const QString& dataFolder);     // <data>/リールハウス.rack
QString MinirackListPath(const QString& dataFolder); // <data>/index.miniracks
QString MinirackFolderPath(const QString& dataFolder, const QString& name); // <data>/NAME.minirack
QString MinirackDataPath(const QString& dataFolder, const QString& name); // <folder>/cassettes.data

enum class RackFileStatus {
    Done,
    NotOpened,   // missing (reading), or held by another writer or not creatable (editing)
    Invalid,     // a read failure or content not in the format
    WriteFailed, // the file keeps its previous content
};

// Register and unregister edit the file, choose reads it.
OpenMode RackOpenMode(RackMode mode);

// Opens the file in the mode's open mode and reads it whole. On Done the file stays open (in
// the editing modes it is held against other writers until it is closed); otherwise it is
// closed. Choose mode: NotOpened for a missing or unopenable file, which the window shows as an
// empty rack (a minirack: 15 free places).
RackFileStatus OpenRackFile(LockedFile& file, const QString& path, RackMode mode, RackData& rack);
RackFileStatus OpenMinirackFile(LockedFile& file, const QString& path, RackMode mode,
                                MinirackData& minirack);

// Rewrites a file held for editing with the whole record. The file stays open.
RackFileStatus SaveRackFile(LockedFile& file, const RackData& rack);
RackFileStatus SaveMinirackFile(LockedFile& file, const MinirackData& minirack);

// Reads for those who do not hold the file (search, the error check, the command line): read
// only, with full sharing. NotOpened for a missing file.
RackFileStatus ReadRackFile(const QString& path, RackData& rack);
RackFileStatus ReadMinirackFile(const QString& path, MinirackData& minirack);

// index.miniracks, read with full sharing: NotOpened (and no names) when it does not open,
// Invalid on a read error (the names before it are kept).
RackFileStatus ReadMinirackListFile(const QString& path, QStringList& names);
// Appends one name to index.miniracks, created when missing; NotOpened when another holds it.
RackFileStatus AppendToMinirackList(const QString& path, const QString& name);

// Whether a name can name a minirack: not empty, and storable both as a folder name and as a
// line of index.miniracks (no '/', '\', control characters such as line ends, nor characters
// code page 932 lacks, which would be written as '?' and never found again).
bool IsStorableMinirackName(const QString& name);

enum class MinirackCreation {
    Created,
    NameTaken,        // something of the folder's path exists already
    FolderNotCreated, // the folder could not be made, or the name cannot be stored
    ListNotOpened,    // index.miniracks is held by another writer; folder and data remain
    ListNotWritten,   // index.miniracks kept its previous content; folder and data remain
};

// Makes the folder NAME.minirack with a cassettes.data of `places` free places (a data file
// that cannot be written is not reported) and appends the name to index.miniracks.
MinirackCreation CreateMinirackFiles(const QString& dataFolder, const QString& name, int places);

} // namespace reelhouse
