#include "session/IndexReadAhead.h"

#include "cassette/CassetteFiles.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace reelhouse {
namespace {

// Below this many items freeing costs less than starting a thread.
constexpr qsizetype kItemsFreedInPlace = 2000;

// The work of these threads is never urgent, unless the UI thread waits for it: it then has
// the processor to itself. Linux gives each thread its own nice value.
void RunBehindTheUiThread() {
    constexpr int kBackgroundNice = 10;
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), kBackgroundNice);
}

bool operator==(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

std::optional<FileStamp> FileStamp::Of(int fd) {
    struct stat status {};
    if (fd < 0 || fstat(fd, &status) != 0) {
        return std::nullopt;
    }
    return FileStamp{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

bool operator==(const FileStamp& a, const FileStamp& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified == b.modified && a.changed == b.changed;
}

IndexReadAhead::IndexReadAhead(int delayMs) : delayMs_(delayMs) {
    delay_.setSingleShot(true);
    QObject::connect(&delay_, &QTimer::timeout, [this] { launch(); });
}

IndexReadAhead::~IndexReadAhead() {
    delay_.stop();
    if (read_.valid()) {
        read_.wait();
    }
    if (freeing_.valid()) {
        freeing_.wait();
    }
}

IndexReadAhead::Read IndexReadAhead::ReadFile(const QString& nativePath) {
    RunBehindTheUiThread();
    Read result;
    // Only a regular file: opening a FIFO would wait for a writer, and the loader with it.
    const int fd =
        ::open(QFile::encodeName(nativePath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return result;
    }
    struct stat status {};
    QFile file;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return result;
    }
    result.stamp = FileStamp::Of(file.handle());
    result.read = result.stamp && ReadIndexList(file, result.items);
    // A file changed while it was read is read again by the loader.
    if (result.read && FileStamp::Of(file.handle()) != result.stamp) {
        result.read = false;
    }
    if (!result.read) {
        result.items = {};
    }
    return result;
}

void IndexReadAhead::schedule() {
    if (delayMs_ <= 0) {
        launch();
    } else {
        delay_.start(delayMs_);
    }
}

void IndexReadAhead::launch() {
    if (!retired_.empty()) {
        if (freeing_.valid()) {
            freeing_.wait();
        }
        freeing_ = std::async(std::launch::async, [lists = std::move(retired_)]() mutable {
            RunBehindTheUiThread();
            lists.clear();
        });
        retired_.clear();
    }
    if (!path_.isEmpty() && !reading_) {
        read_ = std::async(std::launch::async, &IndexReadAhead::ReadFile, path_);
        reading_ = true;
    }
}

void IndexReadAhead::start(const QString& nativePath) {
    cancel();
    path_ = nativePath;
    schedule();
}

std::optional<IndexList> IndexReadAhead::take(const QString& nativePath, QFile& opened) {
    if (!reading_ || path_ != nativePath) {
        cancel();
        return std::nullopt;
    }
    Read result = read_.get();
    reading_ = false;
    path_.clear();
    if (!result.read || FileStamp::Of(opened.handle()) != result.stamp || opened.pos() != 0) {
        dispose(std::move(result.items));
        return std::nullopt;
    }
    return std::move(result.items);
}

void IndexReadAhead::cancel() {
    if (reading_) {
        reading_ = false;
        dispose(std::move(read_.get().items));
    }
    path_.clear();
}

void IndexReadAhead::dispose(IndexList&& list) {
    IndexList taken = std::move(list);
    list.clear();
    if (taken.size() < kItemsFreedInPlace) {
        return;
    }
    retired_.push_back(std::move(taken));
    schedule();
}

} // namespace reelhouse
