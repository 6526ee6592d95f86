#include "CrashSafeWriter.h"

#include <QCryptographicHash>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace reelhouse {

namespace {

SaveFaults* installedFaults = nullptr;

// Large files go to the system in pieces of this size, so each write is checked on its own.
constexpr std::size_t kWriteChunk = 64 * 1024;

int InjectedFailure(SaveStep step) {
    return installedFaults ? installedFaults->failure(step) : 0;
}

// A descriptor closed when it goes out of scope, unless released.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Writes every byte or reports the errno that stopped it.
int WriteAll(int fd, const QByteArray& content) {
    const char* data = content.constData();
    std::size_t left = std::size_t(content.size());
    while (left > 0) {
        if (const int error = InjectedFailure(SaveStep::Write))
            return error;
        std::size_t length = std::min(left, kWriteChunk);
        if (installedFaults)
            length = std::max<std::size_t>(1, installedFaults->writeLength(length));
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO; // a device that takes nothing and says nothing would loop forever
        data += written;
        left -= std::size_t(written);
    }
    return 0;
}

// The step's injected failure, else the system call's errno when it returned -1.
template <typename Call> int Run(SaveStep step, Call call) {
    if (const int error = InjectedFailure(step))
        return error;
    int result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR && step != SaveStep::CloseTemporary);
    return result < 0 ? errno : 0;
}

// Syncs the folder so the rename itself survives a power cut. File systems that cannot sync
// a folder say EINVAL; there is nothing more to do on those.
int SyncFolder(const QByteArray& folder) {
    if (const int error = InjectedFailure(SaveStep::SyncFolder))
        return error;
    Descriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return errno;
    if (::fsync(dir.get()) != 0 && errno != EINVAL)
        return errno;
    return 0;
}

bool SameInode(int first, int second) {
    struct stat a {};
    struct stat b {};
    return ::fstat(first, &a) == 0 && ::fstat(second, &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

} // namespace

void InstallSaveFaults(SaveFaults* faults) {
    installedFaults = faults;
}

long NameMaxOf(const QByteArray& folder) {
    const long nameMax = ::pathconf(folder.constData(), _PC_NAME_MAX);
    return nameMax > 0 ? nameMax : NAME_MAX;
}

QByteArray TemporaryNameFor(const QByteArray& name, long nameMax) {
    const QByteArray readable = '.' + name + ".saving";
    if (readable.size() <= nameMax)
        return readable;
    const QByteArray hash =
        QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex().left(32);
    return ".reelhouse-" + hash + ".saving";
}

Replacement WriteReplacement(const QByteArray& target, const QByteArray& content, unsigned mode) {
    const QByteArray folder = FolderOf(target);
    const QByteArray name = target.mid(target.lastIndexOf('/') + 1);
    const QByteArray temporary = folder + '/' + TemporaryNameFor(name, NameMaxOf(folder));
    Replacement result;

    // The name is only ever written by the holder of the target's lock, so a file found
    // under it was left by a save that was killed.
    ::unlink(temporary.constData());
    int fd = -1;
    result.error = Run(SaveStep::CreateTemporary, [&] {
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    0600);
        return fd;
    });
    if (result.error)
        return result;
    Descriptor written(fd);
    auto fail = [&](int error) {
        ::unlink(temporary.constData());
        result.error = error;
        return result;
    };
    ::fchmod(written.get(), mode & 07777); // best effort: not every file system keeps modes
    if (const int error = WriteAll(written.get(), content))
        return fail(error);
    if (const int error = Run(SaveStep::SyncFile, [&] { return ::fsync(written.get()); }))
        return fail(error);

    // The lock is taken on the new inode through a descriptor of its own before the rename
    // makes the file visible, so no other process can lock it in between.
    Descriptor locked(::open(temporary.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (locked.get() < 0)
        return fail(errno);
    if (!SameInode(written.get(), locked.get()))
        return fail(EEXIST); // the name was taken over meanwhile
    if (::flock(locked.get(), LOCK_EX | LOCK_NB) != 0)
        return fail(errno);
    if (const int error = Run(SaveStep::CloseTemporary, [&] { return ::close(written.release()); }))
        return fail(error);
    if (const int error = Run(SaveStep::Rename,
                              [&] { return ::rename(temporary.constData(), target.constData()); }))
        return fail(error);

    result.error = SyncFolder(folder);
    result.descriptor = locked.release();
    return result;
}

} // namespace reelhouse
