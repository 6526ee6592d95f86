// Runs the data-file readers and writers on bytes held in memory (tests and fuzz targets).
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <optional>

namespace reelhouse::testing {

template <typename Record, typename Reader>
bool ReadFromMemory(const QByteArray& bytes, Record& record, Reader reader) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return reader(buffer, record);
}

// The bytes the writer writes; nullopt when it reports a failure.
template <typename Record, typename Writer>
std::optional<QByteArray> WriteToMemory(const Record& record, Writer writer) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!writer(buffer, record))
        return std::nullopt;
    return bytes;
}

} // namespace reelhouse::testing
