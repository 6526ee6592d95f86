// Builds data files byte by byte for the tests, independently of the program's writers, and
// runs readers and writers on memory.
#pragma once

#include "support/MemoryFiles.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstdint>

namespace reelhouse::testing {

class Bytes {
public:
    Bytes& byte(char value) {
        data.append(value);
        return *this;
    }
    Bytes& i32(std::int32_t value) {
        char little[4];
        qToLittleEndian(value, little);
        data.append(little, 4);
        return *this;
    }
    Bytes& i64(std::int64_t value) {
        char little[8];
        qToLittleEndian(value, little);
        data.append(little, 8);
        return *this;
    }
    // The UTF-16LE units of the text, without a length and without a NUL.
    Bytes& units(const QString& text) {
        for (QChar c : text)
            data.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
        return *this;
    }
    // A text field as the program writes it: L = 2n + 2, the units, a NUL.
    Bytes& text(const QString& value) {
        i32(std::int32_t(2 * value.size() + 2));
        units(value);
        return i32(0).chop(2);
    }
    Bytes& chop(int n) {
        data.chop(n);
        return *this;
    }
    Bytes& field32(std::int32_t value) { return i32(4).i32(value); }
    Bytes& field64(std::int64_t value) { return i32(8).i64(value); }

    QByteArray data;
};

// The bytes a writer writes ("write failed" when it fails, which no expected bytes match).
template <typename Record, typename Writer>
QByteArray Written(const Record& record, Writer writer) {
    return WriteToMemory(record, writer).value_or(QByteArray("write failed"));
}

} // namespace reelhouse::testing
