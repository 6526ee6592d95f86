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

// The path of an open file with every symbolic link resolved: what /proc tells of the
// descriptor (one system call, where realpath reads every component of the path), else
// realpath of the name it was opened by.
QByteArray ResolvedPath(int fd, const QByteArray& path) {
    char link[PATH_MAX];
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(proc.constData(), link, sizeof link);
    if (length > 0 && length < ssize_t(sizeof link) && link[0] == '/') {
        const QByteArray resolved(link, length);
        // A file unlinked meanwhile is named "... (deleted)"; such a name is taken only when it
        // really is the file.
        struct stat named {
        }, opened{};
        if (!resolved.endsWith(" (deleted)") ||
            (::stat(resolved.constData(), &named) == 0 && ::fstat(fd, &opened) == 0 &&
             SameFile(named, opened)))
            return resolved;
    }
    char* real = ::realpath(path.constData(), nullptr);
    const QByteArray resolved = real ? QByteArray(real) : path;
    std::free(real);
    return resolved;
}

} // namespace

LockedFile::~LockedFile() {
    close();
}

bool LockedFile::open(const QString& nativePath, OpenMode mode) {
    close();
    const QByteArray path = QFile::encodeName(nativePath);
    const bool editing = mode != OpenMode::ReadShared;
    const int createFlag = mode == OpenMode::EditKeep ? O_CREAT : 0;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        // Whatever is not a regular file is refused before it is opened: opening a FIFO can
        // wait for a writer, opening a device can act on it.
        struct stat before {};
        const bool existed = ::stat(path.constData(), &before) == 0;
        if (existed && !S_ISREG(before.st_mode))
            return fail(kNotRegularFile);
        const int flags = editing ? O_RDWR | createFlag : O_RDONLY;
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
            opened_ = path;
        }
        editing_ = editing;
        created_ = editing && !existed;
        size_ = opened.st_size;
        return adopt(fd);
    }
    return fail(kHeldByAnother);
}

bool LockedFile::isOpen() const {
    return handle() >= 0;
}

int LockedFile::handle() const {
    return file_ ? file_->handle() : fd_;
}

bool LockedFile::readAll(QByteArray& bytes) {
    bytes.clear();
    const int fd = handle();
    if (fd < 0)
        return fail(EBADF);
    // One more byte than the size seen at the open, so that one read finds the end; a file
    // that has grown since is read on to its end.
    bytes.resize(qsizetype(size_) + 1);
    qsizetype have = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, bytes.data() + have, size_t(bytes.size() - have), have);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            bytes.clear();
            return fail(errno);
        }
        have += got;
        if (got == 0 || have < bytes.size())
            break;
        bytes.resize(bytes.size() * 2);
    }
    bytes.resize(have);
    return true;
}

bool LockedFile::save(const ContentWriter& write) {
    if (!isOpen() || !editing_)
        return fail(EBADF);
    QBuffer content;
    content.open(QIODevice::WriteOnly);
    if (!write(content))
        return fail(EINVAL);
    struct stat current {};
    const unsigned mode = ::fstat(handle(), &current) == 0 ? current.st_mode : 0644;
    const Replacement replacement = WriteReplacement(target(), content.data(), mode);
    // The new file is locked already; dropping the old one only releases a lock on a file
    // that no longer has the name.
    if (replacement.descriptor >= 0) {
        adopt(replacement.descriptor);
        size_ = content.data().size();
    }
    return replacement.error == 0 || fail(replacement.error);
}

void LockedFile::close() {
    // Closing the descriptor releases the lock.
    if (file_)
        file_->close();
    file_.reset();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    size_ = 0;
    opened_.clear();
    target_.clear();
    editing_ = false;
    created_ = false;
}

// The descriptor is handed to a QFile only when a reader asks for one: readAll() needs none.
QFile& LockedFile::device() {
    if (!file_) {
        file_ = std::make_unique<QFile>();
        if (fd_ >= 0 && file_->open(fd_, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            fd_ = -1;
    }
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

// Resolved at the first save, not at the open: most files opened for editing are never saved,
// and what the descriptor is resolved from is the file this open holds locked.
const QByteArray& LockedFile::target() {
    if (target_.isEmpty() && isOpen())
        target_ = ResolvedPath(handle(), opened_);
    return target_;
}

bool LockedFile::adopt(int descriptor) {
    // The previous descriptor, if any, is closed after the new one is held.
    file_.reset();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = descriptor;
    error_ = 0;
    return true;
}

bool SaveWholeFile(const QString& nativePath, const ContentWriter& write, QString* error) {
    LockedFile file;
    bool saved = file.open(nativePath, OpenMode::EditKeep) && file.save(write);
    if (!saved && file.created_)
        ::unlink(file.target().constData()); // still locked: nobody else has it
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
