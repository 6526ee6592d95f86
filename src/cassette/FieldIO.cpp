#include "cassette/FieldIO.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace reelhouse {

qint64 UnitsBeforeNul(const char* data, qint64 units) {
    qint64 i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= units; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 2 * i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(block, zero)) != 0)
            break; // the NUL is among these eight: found below
    }
#endif
    for (; i < units; ++i) {
        if (data[2 * i] == 0 && data[2 * i + 1] == 0)
            return i;
    }
    return units;
}

namespace {

// The unit of read-ahead and of text chunks. Even, so that only the last chunk of a text
// (cut by the end of the data) can hold an odd byte.
constexpr qint64 kChunk = 64 * 1024;
static_assert(kChunk % 2 == 0);

// Copies the UTF-16LE units of data into host-order units up to the first NUL (all of them
// when there is none); returns how many were copied.
qint64 CopyUnitsBeforeNul(const char* data, qint64 units, char16_t* into) {
    const qint64 copied = UnitsBeforeNul(data, units);
    qFromLittleEndian<char16_t>(data, copied, into);
    return copied;
}

// Appends the UTF-16LE units of data up to a NUL, keeping at most maxChars characters in all
// (maxChars < 0: no limit). True when nothing more is to be appended (a NUL was met or the
// limit reached). Room is made once, for no more units than data holds; texts this program
// writes end in their NUL, which gets no room.
bool AppendUnits(QString& text, const char* data, qint64 units, qsizetype maxChars) {
    const qsizetype old = text.size();
    const qint64 limit = maxChars < 0 ? units : std::min<qint64>(units, maxChars - old);
    qint64 room = limit;
    if (room > 0 && qFromLittleEndian<char16_t>(data + 2 * (room - 1)) == 0)
        --room;
    qint64 copied = 0;
    if (room > 0) {
        if (old == 0)
            text = QString(qsizetype(room), Qt::Uninitialized);
        else
            text.resize(old + qsizetype(room));
        copied = CopyUnitsBeforeNul(data, room, reinterpret_cast<char16_t*>(text.data()) + old);
        if (copied < room) { // a NUL before the end: the room beyond it is given back
            text.resize(old + qsizetype(copied));
            text.squeeze();
        }
    }
    return copied < limit || (maxChars >= 0 && text.size() >= maxChars);
}

} // namespace

FieldReader::FieldReader(QIODevice& device, ReadAhead readAhead)
    : device_(&device), readAhead_(readAhead == ReadAhead::Yes && !device.isSequential()),
      data_(buffer_.constData()) {}

FieldReader::FieldReader(QByteArrayView bytes)
    : device_(nullptr), readAhead_(true), data_(bytes.data()), end_(bytes.size()) {}

FieldReader::~FieldReader() {
    if (device_ && readAhead_ && end_ > pos_)
        device_->seek(device_->pos() - (end_ - pos_));
}

bool FieldReader::fail() {
    failed_ = true;
    return false;
}

bool FieldReader::refill(qint64 wanted) {
    if (!device_)
        return end_ - pos_ >= wanted;
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.constData() + pos_, size_t(end_ - pos_));
        end_ -= pos_;
        pos_ = 0;
    }
    while (end_ < wanted && !failed_) {
        if (end_ == buffer_.size()) {
            // Room for what the device says is left (a byte at least, for a device that holds
            // more than it says), up to a chunk: a small file costs a small buffer.
            const qint64 left = std::max<qint64>(device_->bytesAvailable(), 1);
            buffer_.resize(qsizetype(std::min(end_ + left, kChunk)));
            data_ = buffer_.constData();
        }
        const qint64 got = device_->read(buffer_.data() + end_, buffer_.size() - end_);
        if (got < 0)
            fail();
        if (got <= 0)
            break;
        end_ += got;
    }
    return end_ >= wanted;
}

qint64 FieldReader::readBytes(char* into, qint64 n) {
    if (failed_)
        return 0;
    if (!readAhead_) {
        qint64 total = 0;
        while (total < n) {
            const qint64 got = device_->read(into + total, n - total);
            if (got < 0)
                fail();
            if (got <= 0)
                break;
            total += got;
        }
        return total;
    }
    qint64 total = 0;
    while (total < n) {
        if (pos_ == end_ && !refill(1))
            break;
        const qint64 take = std::min(n - total, end_ - pos_);
        std::memcpy(into + total, data_ + pos_, size_t(take));
        pos_ += take;
        total += take;
    }
    return total;
}

qint64 FieldReader::view(qint64 n, const char*& data) {
    if (failed_)
        return 0;
    if (!readAhead_) {
        scratch_.resize(qsizetype(n));
        data = scratch_.constData();
        return readBytes(scratch_.data(), n);
    }
    if (end_ - pos_ < n)
        refill(n);
    const qint64 available = std::min(n, end_ - pos_);
    data = data_ + pos_;
    pos_ += available;
    return available;
}

bool FieldReader::atEnd() {
    if (failed_)
        return true;
    if (!readAhead_)
        return device_->atEnd();
    return pos_ == end_ && !refill(1);
}

qint64 FieldReader::skipBytes(qint64 n) {
    qint64 skipped = 0;
    while (skipped < n && !failed_) {
        const char* chunk = nullptr;
        const qint64 got = view(std::min(n - skipped, kChunk), chunk);
        if (got <= 0)
            break;
        skipped += got;
    }
    return skipped;
}

void FieldReader::skipFormatByte() {
    readByte();
}

std::uint8_t FieldReader::readByte() {
    char byte = 0;
    readBytes(&byte, 1);
    return std::uint8_t(byte);
}

std::uint16_t FieldReader::readUInt16Body(std::int32_t length) {
    unsigned char bytes[2] = {};
    readBytes(reinterpret_cast<char*>(bytes), std::clamp<std::int32_t>(length, 0, 2));
    return qFromLittleEndian<std::uint16_t>(bytes);
}

template <typename T> T FieldReader::readValueFromDevice(bool* complete) {
    unsigned char bytes[sizeof(T)] = {};
    const qint64 got = readBytes(reinterpret_cast<char*>(bytes), sizeof(T));
    if (complete)
        *complete = got == qint64(sizeof(T));
    return qFromLittleEndian<T>(bytes);
}
template std::int32_t FieldReader::readValueFromDevice<std::int32_t>(bool*);
template std::int64_t FieldReader::readValueFromDevice<std::int64_t>(bool*);

void FieldReader::readTextInto(QString& text, std::int32_t length, qsizetype maxChars) {
    text.clear();
    const char* data = length >= 0 ? takeAtHand(length) : nullptr;
    if (data) { // most texts lie whole in the read-ahead buffer
        AppendUnits(text, data, length / 2, maxChars);
        return;
    }
    bool done = maxChars == 0;
    qint64 remaining = length;
    while (remaining > 0 && !failed_) {
        const char* chunk = nullptr;
        const qint64 got = view(std::min(remaining, kChunk), chunk);
        if (got <= 0)
            break;
        remaining -= got;
        if (!done)
            done = AppendUnits(text, chunk, got / 2, maxChars);
    }
}

QString FieldReader::readTextBody(std::int32_t length, qsizetype maxChars) {
    QString text;
    readTextInto(text, length, maxChars);
    return text;
}

bool FieldReader::readText(QString& text, qsizetype maxChars) {
    const std::int32_t length = readLength();
    if (length < 0) {
        text.clear();
        return fail();
    }
    readTextInto(text, length, maxChars);
    return !failed_;
}

template <typename T> FieldReader::Status FieldReader::readFixedField(T& value) {
    value = 0;
    const std::int32_t length = readLength();
    if (failed_)
        return Status::Bad;
    if (length == 0 && atEnd())
        return Status::Short;
    if (length != std::int32_t(sizeof(T))) {
        fail();
        return Status::Bad;
    }
    bool complete = false;
    value = readValue<T>(&complete);
    if (failed_)
        return Status::Bad;
    return complete ? Status::Complete : Status::Short;
}

FieldReader::Status FieldReader::readInt32Field(std::int32_t& value) {
    return readFixedField(value);
}

FieldReader::Status FieldReader::readInt64Field(std::int64_t& value) {
    return readFixedField(value);
}

// The pending bytes grow as fields come (a small file never takes a whole chunk).
FieldWriter::FieldWriter(QIODevice& device) : device_(device) {}

void FieldWriter::writeRaw(const void* data, qsizetype size) {
    pending_.append(static_cast<const char*>(data), size);
    flushIfLarge();
}

void FieldWriter::flushIfLarge() {
    if (pending_.size() >= kChunk)
        finish();
}

void FieldWriter::writeFormatByte() {
    writeByte(1);
}

void FieldWriter::writeByte(std::uint8_t value) {
    writeRaw(&value, 1);
}

void FieldWriter::writeBytes(const char* data, qsizetype size) {
    writeRaw(data, size);
}

void FieldWriter::writeLength(std::int32_t length) {
    const std::int32_t little = qToLittleEndian(length);
    writeRaw(&little, sizeof little);
}

void FieldWriter::writeInt32Field(std::int32_t value) {
    writeLength(sizeof value);
    writeLength(value);
}

void FieldWriter::writeInt64Field(std::int64_t value) {
    writeLength(sizeof value);
    const std::int64_t little = qToLittleEndian(value);
    writeRaw(&little, sizeof little);
}

void FieldWriter::writeUInt16Field(std::uint16_t value) {
    writeLength(sizeof value);
    const std::uint16_t little = qToLittleEndian(value);
    writeRaw(&little, sizeof little);
}

void FieldWriter::writeText(const QString& text, qsizetype maxChars) {
    constexpr qsizetype kMostChars = (std::numeric_limits<std::int32_t>::max() - 2) / 2;
    qsizetype count = std::min(text.size(), kMostChars);
    if (maxChars >= 0)
        count = std::min(count, maxChars);
    writeLength(std::int32_t(2 * count + 2));
    const qsizetype old = pending_.size();
    pending_.resize(old + 2 * count + 2);
    qToLittleEndian<char16_t>(text.utf16(), count, pending_.data() + old);
    pending_[old + 2 * count] = 0;
    pending_[old + 2 * count + 1] = 0;
    flushIfLarge();
}

bool FieldWriter::finish() {
    if (!pending_.isEmpty()) {
        if (device_.write(pending_) != pending_.size())
            failed_ = true;
        pending_.resize(0);
    }
    return !failed_;
}

} // namespace reelhouse
