// Reading the next audio file's index on a thread of its own while the current file plays, so
// that the advance to it finds its items ready; and freeing a long index that is left behind
// there too, so that neither lies in the gap between two files. The thread runs at a lower
// priority than the UI thread, and begins a moment after it is asked for.
//
// The items read ahead are used only when the file, once opened in the phase's mode by the
// loader, is still the one that was read (same file, size and change times); otherwise the
// loader reads it as usual.
#pragma once

#include "cassette/IndexList.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QTimer>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace reelhouse {

// What tells one state of a file from another without reading it.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};

    static std::optional<FileStamp> Of(int fd);
    friend bool operator==(const FileStamp& a, const FileStamp& b);
};

class IndexReadAhead {
public:
    // The thread begins this long after start() or dispose(), so that its work stays out of
    // the moments right after a load, while the next file starts to play.
    static constexpr int kDefaultDelayMs = 500;
    // delayMs 0: the thread begins at once.
    explicit IndexReadAhead(int delayMs = kDefaultDelayMs);
    ~IndexReadAhead();
    IndexReadAhead(const IndexReadAhead&) = delete;
    IndexReadAhead& operator=(const IndexReadAhead&) = delete;

    // Reads the index file at a native path ahead, in place of any earlier read.
    void start(const QString& nativePath);
    // The items read ahead from this path, when `opened` (the same path, opened by the caller)
    // is still the file that was read; none otherwise (also while the read has not begun).
    // Waits for a read still under way.
    std::optional<IndexList> take(const QString& nativePath, QFile& opened);
    // Drops any read ahead (waiting for one under way to end).
    void cancel();
    // Frees an index list: a long one on the thread.
    void dispose(IndexList&& list);

private:
    struct Read {
        std::optional<FileStamp> stamp;
        IndexList items;
        bool read = false;
    };
    static Read ReadFile(const QString& nativePath);
    void schedule();
    void launch();

    QTimer delay_;
    int delayMs_;
    QString path_;         // the file to read ahead, or read ahead
    bool reading_ = false; // its read has begun
    std::future<Read> read_;
    std::vector<IndexList> retired_;
    std::future<void> freeing_;
};

} // namespace reelhouse
