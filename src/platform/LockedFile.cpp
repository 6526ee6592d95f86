#include "LockedFile.h"

#include <sys/file.h>

namespace reelhouse {

LockedFile::~LockedFile() {
    close();
}

bool LockedFile::open(const QString& nativePath, OpenMode mode) {
    close();
    auto file = std::make_unique<QFile>(nativePath);
    if (mode == OpenMode::ReadShared) {
        if (!file->open(QIODevice::ReadOnly))
            return false;
        file_ = std::move(file);
        return true;
    }
    // Never truncate before the lock is ours: the holder's file must stay intact.
    if (!file->open(QIODevice::ReadWrite))
        return false;
    // flock belongs to the open file description, so a second open in this same process
    // conflicts just as another process does.
    if (::flock(file->handle(), LOCK_EX | LOCK_NB) != 0)
        return false; // the QFile closes on destruction
    if (mode == OpenMode::EditTruncate && !file->resize(0))
        return false;
    file_ = std::move(file);
    return true;
}

bool LockedFile::isOpen() const {
    return file_ && file_->isOpen();
}

bool LockedFile::truncate() {
    return isOpen() && file_->resize(0) && file_->seek(0);
}

void LockedFile::close() {
    if (file_)
        file_->close(); // closing the descriptor releases the lock
    file_.reset();
}

QFile& LockedFile::device() {
    if (!file_)
        file_ = std::make_unique<QFile>();
    return *file_;
}

} // namespace reelhouse
