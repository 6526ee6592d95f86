// Shared by the cassette fuzz targets: a failed rule aborts (libFuzzer then saves the input),
// and the round trip every data-file reader must keep besides surviving any input: what was
// read writes out and reads back unchanged, and writing that again gives the same bytes.
#pragma once

#include "support/MemoryFiles.h"

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace reelhouse::fuzzing {

using testing::ReadFromMemory;
using testing::WriteToMemory;

inline void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "rule broken: %s\n", what);
        std::abort();
    }
}

inline QByteArray InputBytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

template <typename Record, typename Reader, typename Writer>
void CheckRoundTrip(const QByteArray& input, Reader reader, Writer writer) {
    Record first;
    if (!ReadFromMemory(input, first, reader))
        return;
    const std::optional<QByteArray> written = WriteToMemory(first, writer);
    Require(written.has_value(), "a record writes to memory");
    Record second;
    Require(ReadFromMemory(*written, second, reader), "what was written reads back");
    Require(first == second, "what was written reads back unchanged");
    Require(WriteToMemory(second, writer) == written, "writing again gives the same bytes");
}

} // namespace reelhouse::fuzzing
