#include "IniFile.h"

#include "IniText.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace reelhouse {
namespace {

IniText readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return DecodeIni(file.readAll());
}

// Serialises the read-modify-write of one key among all processes sharing the settings file
// (a second instance started for a link saves its settings too), so no write loses another's
// key. The lock is on the folder because the file itself is replaced by every write. A holder
// that never lets go only delays a write by a moment; the write then goes ahead unlocked.
class FolderWriteLock {
public:
    explicit FolderWriteLock(const QString& filePath) {
        const QByteArray folder = QFile::encodeName(QFileInfo(filePath).absolutePath());
        fd_ = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0)
            return;
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
                return;
            QThread::msleep(10);
        }
    }
    ~FolderWriteLock() {
        if (fd_ >= 0)
            ::close(fd_); // releases the lock
    }
    FolderWriteLock(const FolderWriteLock&) = delete;
    FolderWriteLock& operator=(const FolderWriteLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    return FindIniValue(readText(path_), section, key).value_or(defaultValue);
}

int IniFile::readInt(const QString& section, const QString& key, int defaultValue) const {
    const auto value = FindIniValue(readText(path_), section, key);
    if (!value || value->isEmpty())
        return defaultValue;
    return ParseProfileInt(*value);
}

QStringList IniFile::keys(const QString& section) const {
    return IniSectionKeys(readText(path_), section);
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    if (path_.isEmpty())
        return false;
    FolderWriteLock lock(path_);
    QByteArray old;
    QFile current(path_);
    if (current.open(QIODevice::ReadOnly))
        old = current.readAll();
    current.close();
    IniText text = DecodeIni(old);
    if (!SetIniValue(text, section, key, value))
        return false;
    const QByteArray bytes = EncodeIni(text);
    if (bytes == old)
        return true;
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool IniFile::writeInt(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

} // namespace reelhouse
