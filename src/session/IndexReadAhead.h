// Reading the next audio file's index on a thread of its own while the current file plays, so
// that the advance to it finds its items ready; and freeing a long index that is left behind
// there too, so that neither lies in the gap between two files.
//
// The items read ahead are used only when the file, once opened in the phase's mode by the
// loader, is still the one that was read (same file, size and change times); otherwise the
// loader reads it as usual.
#pragma once

#include "cassette/Records.h"

#include <QFile>
#include <QList>
#include <QString>
#include <future>
#include <optional>
#include <sys/stat.h>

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
    IndexReadAhead() = default;
    ~IndexReadAhead();
    IndexReadAhead(const IndexReadAhead&) = delete;
    IndexReadAhead& operator=(const IndexReadAhead&) = delete;

    // Starts reading the index file at a native path, in place of any earlier read.
    void start(const QString& nativePath);
    // The items read ahead from this path, when `opened` (the same path, opened by the caller)
    // is still the file that was read; none otherwise. Waits for a read still under way.
    std::optional<QList<IndexItem>> take(const QString& nativePath, QFile& opened);
    // Drops any read ahead (waiting for it to end).
    void cancel();
    // Frees an index list: a long one on a thread of its own.
    void dispose(QList<IndexItem>&& list);

private:
    struct Read {
        QString path;
        std::optional<FileStamp> stamp;
        QList<IndexItem> items;
        bool read = false;
    };
    static Read ReadFile(const QString& nativePath);

    QString path_;
    std::future<Read> pending_;
    std::future<void> disposal_;
};

} // namespace reelhouse
