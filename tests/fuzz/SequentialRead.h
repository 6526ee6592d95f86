// For the fuzz targets of readers built on FieldReader: a sequential device is read field by
// field instead of through the read-ahead buffer, and must read exactly as memory does.
#pragma once

#include "FuzzSupport.h"
#include "cassette/ProbeDevice.h"

namespace reelhouse::fuzzing {

// Reads the input from memory into `record`; aborts when a sequential device reads otherwise.
template <typename Record, typename Reader>
bool ReadAlsoSequentially(const QByteArray& input, Record& record, Reader reader) {
    const bool read = ReadFromMemory(input, record, reader);
    testing::ProbeDevice device(input, true);
    device.open(QIODevice::ReadOnly);
    Record sequential;
    Require(reader(device, sequential) == read, "a sequential device reads the same");
    Require(!read || sequential == record, "a sequential device gives the same record");
    return read;
}

} // namespace reelhouse::fuzzing
