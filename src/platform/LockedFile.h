// A data file opened in one of the program's two modes. An editing open takes a non-blocking
// exclusive advisory lock (flock) and fails when another process or another open holds it; a
// reading open takes none and lets others read and write.
//
// An editing open never writes in place: save() replaces the whole file crash-safely
// (platform/CrashSafeWriter.h) and moves the handle and its lock to the new file, so the
// exclusion holds before, during and after every save. An editing open checks, once its lock
// is taken, that the name still points to the file it locked, since a save by the holder may
// have replaced it in between.
//
// Only regular files are data files: a FIFO, a device or a folder is refused at once, never
// waited on.
#pragma once

#include <QFile>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;

namespace reelhouse {

enum class OpenMode {
    ReadShared,   // read only; the file must exist
    EditKeep,     // read, created when missing, others excluded; changed only through save()
    EditExisting, // as EditKeep, but a missing file is not created: the open fails
};

// Fills a device with a file's whole new content; false when the content could not be made.
using ContentWriter = std::function<bool(QIODevice&)>;

class LockedFile {
public:
    LockedFile() = default;
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // Opens a native path; false when it cannot be opened or locked, or is no regular file.
    bool open(const QString& nativePath, OpenMode mode);
    bool isOpen() const;
    // Replaces the content of a file open for editing by what write() produces. On success
    // the device reads the new content from its start and the lock is kept. On failure the
    // file on disk is as it was, and so is the handle. (When only the final sync of the
    // folder failed, the new content is in place and the handle reads it, yet false says that
    // it may not survive a power cut.)
    bool save(const ContentWriter& write);
    // Closing releases the lock.
    void close();
    // The open file for reading (a closed QFile when nothing is open).
    QFile& device();
    // The whole content, read from the start through the descriptor in one read where the
    // size has not changed since the open (no device is made). False on a read error.
    bool readAll(QByteArray& bytes);
    // Why the last open or save failed, for messages that give details.
    QString errorString() const;

private:
    friend bool SaveWholeFile(const QString&, const ContentWriter&, QString*);
    bool fail(int error);
    bool adopt(int descriptor);
    int handle() const;
    // The path saves replace (symbolic links resolved), found from the open descriptor.
    const QByteArray& target();

    std::unique_ptr<QFile> file_; // made from fd_ when device() is first asked for
    int fd_ = -1;
    qint64 size_ = 0;   // at the open or the last save
    QByteArray opened_; // the encoded path an editing open was given
    QByteArray target_; // the encoded path saves replace, symbolic links resolved
    bool editing_ = false;
    bool created_ = false; // the editing open made the file
    int error_ = 0;
};

// Writes a whole file that is not held open: opens it for editing (so a file another process
// edits is refused), saves and closes. A file that did not exist before is not left behind
// when the save fails. The error, when asked for, tells why it failed.
bool SaveWholeFile(const QString& nativePath, const ContentWriter& write, QString* error = nullptr);

// True when the file system of the path's folder can hold a file of that name: its last part
// within the name limit (usually 255 bytes of UTF-8) and the whole path within the path
// limit. A save could never create a file whose name does not fit.
bool FileNameFits(const QString& nativePath);

} // namespace reelhouse
