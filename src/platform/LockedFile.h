// A data file opened in one of the program's two modes. An editing open takes a non-blocking
// exclusive advisory lock (flock) and fails when another process or another open holds it; a
// reading open takes none and lets others read and write.
#pragma once

#include <QFile>
#include <QString>
#include <memory>

namespace reelhouse {

enum class OpenMode {
    ReadShared,   // read only; the file must exist
    EditKeep,     // read and write, created when missing, not truncated, others excluded
    EditTruncate, // write, created or truncated, others excluded
};

class LockedFile {
public:
    LockedFile() = default;
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // Opens a native path; false when it cannot be opened or locked.
    bool open(const QString& nativePath, OpenMode mode);
    bool isOpen() const;
    // Empties the file and puts the position at its start.
    bool truncate();
    // Closing releases the lock.
    void close();
    // The open file (a closed QFile when nothing is open).
    QFile& device();

private:
    std::unique_ptr<QFile> file_;
};

} // namespace reelhouse
