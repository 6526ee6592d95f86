#include "LockedFile.h"

#include "CrashSafeWriter.h"

#include <QBuffer>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace reelhouse {

namespace {

// Reasons of failure beside the system's errno values.
constexpr int kNotRegularFile = -1;
constexpr int kHeldByAnother = -2;

// An editing open whose file was replaced between its open and its lock tries again; each
// replacement needs a save by the lock's holder, whose new file the next attempt finds locked.
constexpr int kOpenAttempts = 16;

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

LockedFile::~LockedFile() {
    close();
}

bool LockedFile::open(const QString& nativePath, OpenMode mode) {
    close();
    const QByteArray path = QFile::encodeName(nativePath);
    const bool editing = mode == OpenMode::EditKeep;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        // Whatever is not a regular file is refused before it is opened: opening a FIFO can
        // wait for a writer, opening a device can act on it.
        struct stat before {};
        const bool existed = ::stat(path.constData(), &before) == 0;
        if (existed && !S_ISREG(before.st_mode))
            return fail(kNotRegularFile);
        const int flags = editing ? O_RDWR | O_CREAT : O_RDONLY;
        const int fd = ::open(path.constData(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0)
            return fail(errno);
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            return fail(kNotRegularFile);
        }
        ::fcntl(fd, F_SETFL, flags);
        if (editing) {
            // flock belongs to the open file description, so a second open in this same
            // process conflicts just as another process does.
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                const int error = errno == EWOULDBLOCK ? kHeldByAnother : errno;
                ::close(fd);
                return fail(error);
            }
            struct stat now {};
            if (::stat(path.constData(), &now) != 0 || !SameFile(now, opened)) {
                ::close(fd); // the lock is on a file a save has replaced
                continue;
            }
            char* real = ::realpath(path.constData(), nullptr);
            target_ = real ? QByteArray(real) : path;
            std::free(real);
        }
        editing_ = editing;
        created_ = editing && !existed;
        return adopt(fd);
    }
    return fail(kHeldByAnother);
}

bool LockedFile::isOpen() const {
    return file_ && file_->isOpen();
}

bool LockedFile::save(const ContentWriter& write) {
    if (!isOpen() || !editing_)
        return fail(EBADF);
    QBuffer content;
    content.open(QIODevice::WriteOnly);
    if (!write(content))
        return fail(EINVAL);
    struct stat current {};
    const unsigned mode = ::fstat(file_->handle(), &current) == 0 ? current.st_mode : 0644;
    const Replacement replacement = WriteReplacement(target_, content.data(), mode);
    // The new file is locked already; dropping the old one only releases a lock on a file
    // that no longer has the name.
    if (replacement.descriptor >= 0 && !adopt(replacement.descriptor))
        return false;
    return replacement.error == 0 || fail(replacement.error);
}

void LockedFile::close() {
    if (file_)
        file_->close(); // closing the descriptor releases the lock
    file_.reset();
    target_.clear();
    editing_ = false;
    created_ = false;
}

QFile& LockedFile::device() {
    if (!file_)
        file_ = std::make_unique<QFile>();
    return *file_;
}

QString LockedFile::errorString() const {
    switch (error_) {
    case 0:
        return QString();
    case kNotRegularFile:
        return QStringLiteral("not a regular file");
    case kHeldByAnother:
        return QStringLiteral("open for editing elsewhere");
    default:
        return QString::fromLocal8Bit(std::strerror(error_));
    }
}

bool LockedFile::fail(int error) {
    error_ = error;
    return false;
}

bool LockedFile::adopt(int descriptor) {
    auto file = std::make_unique<QFile>();
    if (!file->open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return fail(EBADF);
    }
    file_ = std::move(file);
    error_ = 0;
    return true;
}

bool SaveWholeFile(const QString& nativePath, const ContentWriter& write, QString* error) {
    LockedFile file;
    bool saved = file.open(nativePath, OpenMode::EditKeep) && file.save(write);
    if (!saved && file.created_)
        ::unlink(file.target_.constData()); // still locked: nobody else has it
    if (error)
        *error = file.errorString();
    return saved;
}

bool FileNameFits(const QString& nativePath) {
    const QFileInfo info(nativePath);
    const QByteArray name = QFile::encodeName(info.fileName());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    return !name.isEmpty() && name.size() <= NameMaxOf(folder) &&
           QFile::encodeName(info.absoluteFilePath()).size() < PATH_MAX;
}

} // namespace reelhouse
