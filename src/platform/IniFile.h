// The settings file, read and written key by key: sections and
// keys compare case-insensitively, values are trimmed, a missing key reads as the default, and
// writing one key rewrites only that key's line (adding the section or key when missing).
// Each call reads the file afresh, so two programs sharing one file see each other's writes.
// UTF-8 on disk; a file written elsewhere in UTF-16 with a BOM, or in CP932, is still read, and
// the first write turns it into UTF-8 with all its lines kept. A write replaces the file in one
// step (a new file renamed over the old), so a crash never leaves half a settings file.
// The rules themselves live in IniText.h.
#pragma once

#include <QString>
#include <QStringList>

namespace reelhouse {

class IniFile {
public:
    explicit IniFile(QString nativePath) : path_(std::move(nativePath)) {}

    const QString& path() const { return path_; }

    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = QString()) const;
    // Integers are signed decimal text; text that is not a number reads as the number its
    // leading digits form (0 when none). A key present with an empty value reads as the
    // default.
    int readInt(const QString& section, const QString& key, int defaultValue) const;
    // The keys of one section, in file order.
    QStringList keys(const QString& section) const;

    // False when the file cannot be written or the text cannot be stored (see SetIniValue);
    // the file is then unchanged.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInt(const QString& section, const QString& key, int value);

private:
    QString path_;
};

} // namespace reelhouse
