// The length-prefixed fields every data file is made of: an int32 little-endian byte count,
// then that many bytes. Texts are UTF-16LE with the terminating NUL counted.
//
// FieldReader holds the reading rules once:
// - A length field is read into a value that is zero before the read: bytes past the end of
//   the data leave the corresponding (high-order) bytes zero, so a missing length reads as 0.
//   Fixed-width values are read the same way.
// - A negative length, a device error or an unexpected field width marks the reader failed;
//   every later read then yields zeros and empty texts.
// - A text yields its characters up to the first NUL (all of them when there is none). Its
//   bytes are read in bounded chunks, so a length such as 2^31-1 costs only the bytes that
//   are really there; a text cut short by the end of the data keeps what is there. An odd
//   byte count leaves its last byte unused (it cannot form a UTF-16 unit).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <QtEndian>
#include <cstdint>

namespace reelhouse {

class FieldReader {
public:
    // ReadAhead::Yes reads the device in large chunks and parses from memory; on destruction
    // the device is put back to just after the last field read (random-access devices only,
    // sequential ones are always read directly). ReadAhead::No reads field by field, for a
    // single record read from a device whose position matters to the caller.
    enum class ReadAhead { Yes, No };

    explicit FieldReader(QIODevice& device, ReadAhead readAhead = ReadAhead::Yes);
    // Reads bytes already in memory (they must outlive the reader): the data ends where they do.
    explicit FieldReader(QByteArrayView bytes);
    ~FieldReader();
    FieldReader(const FieldReader&) = delete;
    FieldReader& operator=(const FieldReader&) = delete;

    bool failed() const { return failed_; }
    // Marks the read failed (used for rules the callers check); always returns false.
    bool fail();
    // True when no byte is left.
    bool atEnd();

    // The format byte: read and ignored (files written by this program hold 1).
    void skipFormatByte();
    // A bare byte (0 past the end of the data).
    std::uint8_t readByte();
    // A length field; see the rules above. Negative values are returned as read: callers
    // decide, through ReadText/ReadInt32Field or fail().
    std::int32_t readLength() { return readValue<std::int32_t>(nullptr); }

    // A length field and its text. False (and failed) for a negative length. maxChars < 0 keeps
    // every character up to the NUL; otherwise the text is cut to maxChars characters (the
    // field's bytes are still consumed).
    bool readText(QString& text, qsizetype maxChars = -1);
    // The bytes of a text whose length has already been read.
    QString readTextBody(std::int32_t length, qsizetype maxChars = -1);

    // How a fixed-width integer field was read.
    enum class Status {
        Complete, // its length was the width and all its bytes were there
        Short,    // the data ended inside the field: the value holds what was there, else 0
        Bad,      // a negative length or a width other than the one written: the reader failed
    };
    // A length field followed by an int32 or int64 value. A length of 0 at the end of the data
    // reads as a missing value 0 (Short). A length of 0 with data following, or any other width
    // than 4/8, is Bad: files written by this program always hold the width, and reading on
    // over a field of another size would misread every field after it.
    Status readInt32Field(std::int32_t& value);
    Status readInt64Field(std::int64_t& value);
    // A 16-bit value whose length (0 to 2, checked by the caller) has already been read: the
    // bytes that are there fill it from the low byte up, the others stay 0.
    std::uint16_t readUInt16Body(std::int32_t length);
    // A bare little-endian value (after its length has been read and checked).
    std::int32_t readInt32(bool* complete = nullptr) { return readValue<std::int32_t>(complete); }
    std::int64_t readInt64(bool* complete = nullptr) { return readValue<std::int64_t>(complete); }

    // The next n bytes when they lie whole in the read-ahead buffer (consumed; valid until the
    // next read); null, with nothing consumed, otherwise.
    const char* takeBytesAtHand(qint64 n) { return n >= 0 ? takeAtHand(n) : nullptr; }

    // Skips up to n bytes (fewer at the end of the data); how many were skipped.
    qint64 skipBytes(qint64 n);
    // A reader over memory: the bytes consumed so far.
    qint64 position() const { return pos_; }

    // Bytes read from the device and not yet consumed: what the next fields can at least hold,
    // for sizing lists by what is really there (the device may hold more).
    qint64 bytesAtHand() const { return failed_ ? 0 : end_ - pos_; }

private:
    // Most fields lie whole in the read-ahead buffer: they are taken from it inline, anything
    // else (the end of the buffer or of the data, direct reads, a failed reader) goes the
    // general way.
    const char* takeAtHand(qint64 n) {
        if (failed_ || end_ - pos_ < n)
            return nullptr;
        const char* data = data_ + pos_;
        pos_ += n;
        return data;
    }
    template <typename T> T readValue(bool* complete) {
        if (const char* data = takeAtHand(sizeof(T))) {
            if (complete)
                *complete = true;
            return qFromLittleEndian<T>(data);
        }
        return readValueFromDevice<T>(complete);
    }
    template <typename T> T readValueFromDevice(bool* complete);
    void readTextInto(QString& text, std::int32_t length, qsizetype maxChars);
    template <typename T> Status readFixedField(T& value);
    // Up to n bytes (n <= kChunk): a pointer valid until the next read, and how many there are
    // (fewer only at the end of the data).
    qint64 view(qint64 n, const char*& data);
    qint64 readBytes(char* into, qint64 n);
    bool refill(qint64 wanted);

    QIODevice* device_; // null for a reader over memory
    bool readAhead_;
    bool failed_ = false;
    QByteArray buffer_;          // read-ahead bytes
    const char* data_ = nullptr; // the buffer's or the memory's bytes; [pos_, end_) not consumed
    qint64 pos_ = 0;
    qint64 end_ = 0;
    QByteArray scratch_; // direct reads of text chunks
};

// The UTF-16 units of data before the first NUL unit (all of them when there is none).
qint64 UnitsBeforeNul(const char* data, qint64 units);

// Writes fields into memory and hands them to the device in large blocks.
class FieldWriter {
public:
    explicit FieldWriter(QIODevice& device);
    FieldWriter(const FieldWriter&) = delete;
    FieldWriter& operator=(const FieldWriter&) = delete;

    void writeFormatByte(); // 1
    void writeByte(std::uint8_t value);
    void writeLength(std::int32_t length);
    void writeInt32Field(std::int32_t value); // 4, value
    void writeInt64Field(std::int64_t value); // 8, value
    // 2, value
    void writeUInt16Field(std::uint16_t value);
    // Bytes as they are (fields already encoded).
    void writeBytes(const char* data, qsizetype size);
    // L = 2 x characters + 2, the UTF-16LE units, a NUL. maxChars >= 0 writes at most that
    // many characters (the field's in-memory limit).
    void writeText(const QString& text, qsizetype maxChars = -1);

    // Hands everything still held to the device; false when the device refused any of it.
    bool finish();

private:
    void writeRaw(const void* data, qsizetype size);
    void flushIfLarge();

    QIODevice& device_;
    QByteArray pending_;
    bool failed_ = false;
};

} // namespace reelhouse
