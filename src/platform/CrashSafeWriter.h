// The one way a user's file is rewritten. The new content goes to a temporary file in the
// target's folder; it is written in full, synced, locked, and only then renamed over the
// target, after which the folder is synced. A crash, a kill or a power cut at any moment
// leaves either the whole old file or the whole new one; a failure before the rename leaves
// the old file as it was and no temporary file behind.
//
// Callers go through LockedFile::save or SaveWholeFile (platform/LockedFile.h), which keep
// the editing lock on whatever inode the target's name points to.
#pragma once

#include <QByteArray>
#include <cstddef>

namespace reelhouse {

// The steps of a save, in order, as a test can make them fail.
enum class SaveStep { CreateTemporary, Write, SyncFile, CloseTemporary, Rename, SyncFolder };

// Test seam: lets a test make a step fail as if the system had reported an error, and cut
// writes short.
class SaveFaults {
public:
    virtual ~SaveFaults() = default;
    // The errno value the step fails with, or 0 to run it. Asked once per system call, so a
    // save of many writes asks for SaveStep::Write once per write.
    virtual int failure(SaveStep step) = 0;
    // How many of the bytes a write is about to pass the system may go (a short write).
    virtual std::size_t writeLength(std::size_t length) { return length; }
};

// Installs the faults every later save consults; nullptr removes them.
void InstallSaveFaults(SaveFaults* faults);

// The result of writing a replacement.
struct Replacement {
    int descriptor = -1; // open read-write on the new file, holding its exclusive lock
    int error = 0;       // errno of the first failure, 0 on success
};

// Replaces the file at the native, encoded path `target` (no symbolic link) by `content`,
// giving the new file the permission bits `mode`. On success the new file is at `target`,
// and the returned descriptor holds its exclusive lock since before the rename made it
// visible. When everything but the final sync of the folder succeeded, the descriptor is
// returned with that error: the new content is in place but not known to be durable. Any
// earlier failure returns descriptor -1, and the target is untouched.
Replacement WriteReplacement(const QByteArray& target, const QByteArray& content, unsigned mode);

// The name of the temporary file a save of the file `name` writes in the same folder. It
// always fits the file system: a name too long to take a suffix is replaced by its hash.
QByteArray TemporaryNameFor(const QByteArray& name, long nameMax);

// The longest file name the folder's file system allows, in bytes.
long NameMaxOf(const QByteArray& folder);

} // namespace reelhouse
