// Writing the files of a generated collection: new files in a fresh folder, written plainly
// (nothing is there to keep safe) through the data layer's record writers.
#pragma once

#include "platform/Paths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace reelhouse::demo {

// Writes the bytes to a stored path, making its folder first.
inline bool WriteGeneratedBytes(const QString& storedPath, const QByteArray& bytes) {
    const QString native = NativePath(storedPath);
    QDir().mkpath(QFileInfo(native).absolutePath());
    QFile file(native);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Writes a record with its writer (WriteCassetteFile, WriteIndexItems, ...) to a stored path.
template <typename Record, typename Writer>
bool WriteGeneratedRecord(const QString& storedPath, const Record& record, Writer writer) {
    QFile file(NativePath(storedPath));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && writer(file, record);
}

} // namespace reelhouse::demo
