/*
 * Tests the field reader and writer on in-memory devices. The reading tests build bytes with
 * Bytes. A text is a 32-bit little-endian byte count that includes a trailing NUL unit, followed
 * by UTF-16 units. A fixed-width field is that count (4 or 8) followed by the value. Each reading
 * test runs its bytes through a FieldReader over a ProbeDevice, once for each of the three device
 * kinds, and every kind must give the same results. The writing tests compare the writer's bytes
 * with the builder's and read large output back.
 */
#include "cassette/FieldIO.h"

#include "Bytes.h"
#include "ProbeDevice.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <limits>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

// The largest value a 32-bit length can hold, 2^31-1, used as a text length far beyond the bytes
// that follow it.
constexpr std::int32_t kMostLength = std::numeric_limits<std::int32_t>::max();

// One way of handing bytes to the reader: whether FieldReader reads ahead into its own buffer, and
// whether the ProbeDevice is sequential (no random access); every multi-kind test loops over all
// three.
struct DeviceKind {
    const char* name;
    FieldReader::ReadAhead readAhead;
    bool sequential;
};
const DeviceKind kDeviceKinds[] = {
    {"read-ahead", FieldReader::ReadAhead::Yes, false},
    {"direct", FieldReader::ReadAhead::No, false},
    {"sequential", FieldReader::ReadAhead::Yes, true},
};

} // namespace

// A length is four little-endian bytes, and fewer bytes before the end read into a zero value, so
// 05 01 gives 0x105 and no bytes give 0; ff ff ff ff and 00 00 00 80 show the value is signed.
// Reading past the end is not a failure: the second readLength returns 0 and failed() stays false.
TEST(FieldReaderTest, LengthFieldsReadIntoAZeroValue) {
    struct Case {
        QByteArray bytes;
        std::int32_t length;
    } cases[] = {
        {QByteArray(), 0},
        {QByteArray("\x05", 1), 5},
        {QByteArray("\x05\x01", 2), 0x105},
        {QByteArray("\x05\x01\x02", 3), 0x20105},
        {QByteArray("\xff\xff\xff\xff", 4), -1},
        {QByteArray("\x00\x00\x00\x80", 4), std::numeric_limits<std::int32_t>::min()},
    };
    for (const DeviceKind& kind : kDeviceKinds) {
        for (const Case& c : cases) {
            ProbeDevice device(c.bytes, kind.sequential);
            device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
            FieldReader in(device, kind.readAhead);
            EXPECT_EQ(in.readLength(), c.length) << kind.name << " " << c.bytes.toHex().data();
            EXPECT_EQ(in.readLength(), 0) << kind.name;
            EXPECT_FALSE(in.failed());
        }
    }
}

// A length past the end or of 0 reads an empty text; a text stops at its first NUL or at the end
// of the bytes, so length 10 over a, b, NUL, c, d reads ab, and length 7 over abc plus one byte
// drops the half unit. Only a negative length fails, and then the text is emptied; maxChars cuts
// the text, with -1 meaning no limit.
TEST(FieldReaderTest, TextsFollowTheReadingRules) {
    struct Case {
        const char* what;
        QByteArray bytes;
        qsizetype maxChars;
        QString text;
        bool read;
    } cases[] = {
        {"written text", Bytes().text("Tape 1").data, -1, "Tape 1", true},
        {"empty text", Bytes().text("").data, -1, "", true},
        {"length past the end", QByteArray(), -1, "", true},
        {"length 0", Bytes().i32(0).data, -1, "", true},
        {"no NUL", Bytes().i32(6).units("abc").data, -1, "abc", true},
        {"NUL inside", Bytes().i32(10).units(QString("ab") + QChar(0) + "cd").data, -1, "ab", true},
        {"odd length", Bytes().i32(7).units("abc").byte('x').data, -1, "abc", true},
        {"cut short", Bytes().i32(20).units("abc").data, -1, "abc", true},
        {"cut inside a unit", Bytes().i32(20).units("abc").byte('d').data, -1, "abc", true},
        {"negative length", Bytes().i32(-2).units("abc").data, -1, "", false},
        {"most length", Bytes().i32(kMostLength).units("abc").data, -1, "abc", true},
        {"limited", Bytes().text("abcdef").data, 4, "abcd", true},
        {"limit above text", Bytes().text("ab").data, 4, "ab", true},
        {"limit 0", Bytes().text("ab").data, 0, "", true},
        {"Japanese", Bytes().text("リールハウス").data, -1, "リールハウス", true},
        {"byte-order mark kept", Bytes().text(QString(QChar(0xfeff)) + "a").data, -1,
         QString(QChar(0xfeff)) + "a", true},
    };
    for (const DeviceKind& kind : kDeviceKinds) {
        for (const Case& c : cases) {
            ProbeDevice device(c.bytes, kind.sequential);
            device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
            FieldReader in(device, kind.readAhead);
            // Starts non-empty so each case shows the reader replaces the text, including on
            // failure.
            QString text = "previous";
            EXPECT_EQ(in.readText(text, c.maxChars), c.read) << kind.name << " " << c.what;
            EXPECT_EQ(text, c.text) << kind.name << " " << c.what;
            EXPECT_EQ(in.failed(), !c.read) << kind.name << " " << c.what;
        }
    }
}

// A text's whole length is consumed even when the text stops early: the cd after the NUL, and the
// cd cut off by the limit of 2, are skipped, so each next text starts right after and the reader
// ends at the end.
TEST(FieldReaderTest, ATextIsConsumedWholeSoTheNextFieldFollows) {
    const QByteArray bytes = Bytes()
                                 .i32(10)
                                 .units(QString("ab") + QChar(0) + "cd")
                                 .text("next")
                                 .i32(8)
                                 .units(QString("abcd"))
                                 .text("last")
                                 .data;
    for (const DeviceKind& kind : kDeviceKinds) {
        ProbeDevice device(bytes, kind.sequential);
        device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        FieldReader in(device, kind.readAhead);
        QString text;
        ASSERT_TRUE(in.readText(text));
        EXPECT_EQ(text, "ab");
        ASSERT_TRUE(in.readText(text));
        EXPECT_EQ(text, "next");
        ASSERT_TRUE(in.readText(text, 2));
        EXPECT_EQ(text, "ab");
        ASSERT_TRUE(in.readText(text));
        EXPECT_EQ(text, "last") << kind.name;
        EXPECT_TRUE(in.atEnd());
    }
}

// Texts of every length up to 40 units, as written, without a NUL, with a NUL inside, with an
// odd byte count, some read with a limit, laid over several read-ahead buffers so that texts
// meet every boundary: each reads as its characters up to its first NUL, on every device.
// The characters include units whose low or high byte is zero, which are not NULs.
TEST(FieldReaderTest, TextsOfEveryShapeReadTheSameAcrossBufferBoundaries) {
    const QString alphabet = QString::fromUtf16(u"a\u0100\u30c6\u3000z\u00ff\uff00");
    Bytes bytes;
    struct Expected {
        QString text;
        qsizetype maxChars;
    };
    QList<Expected> expected;
    // Texts are added until the data passes three times 64 KiB plus 1000 bytes, so they straddle
    // several buffer boundaries; n % 41 cycles the unit counts 0 to 40 and n % 4 picks one of four
    // shapes.
    for (int n = 0; bytes.data.size() < 3 * 64 * 1024 + 1000; ++n) {
        const int units = n % 41;
        QString content;
        for (int i = 0; i < units; ++i)
            content += alphabet[(n + i) % alphabet.size()];
        // Every seventh text has a limit of 3; for example n = 7 has 7 units in shape 3 (count 15
        // plus a trailing x byte) and expects its first 3 characters.
        const qsizetype maxChars = n % 7 == 0 ? 3 : -1;
        QString text = content;
        switch (n % 4) {
        case 0:
            bytes.text(content);
            break;
        case 1:
            // The exact byte count with no NUL unit.
            bytes.i32(2 * units).units(content);
            break;
        case 2:
            // A NUL in the middle; the expected text is the part before it, which is empty when
            // there are no units.
            if (units > 0)
                content[units / 2] = QChar(0);
            text = content.left(units / 2);
            bytes.text(content);
            break;
        case 3:
            // One stray byte after the units makes the count odd; the lone byte is dropped.
            bytes.i32(2 * units + 1).units(content).byte('x');
            break;
        }
        // The limit applies after the cut at the NUL.
        expected.append({maxChars < 0 ? text : text.left(maxChars), maxChars});
    }
    for (const DeviceKind& kind : kDeviceKinds) {
        ProbeDevice device(bytes.data, kind.sequential);
        device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        FieldReader in(device, kind.readAhead);
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QString text = "previous";
            ASSERT_TRUE(in.readText(text, expected[i].maxChars)) << kind.name << " " << i;
            ASSERT_EQ(text, expected[i].text) << kind.name << " " << i;
        }
        EXPECT_TRUE(in.atEnd()) << kind.name;
    }
}

// A length of 2^31-1 must cost only the bytes that are there: no read (and so no buffer) is
// ever asked for more than a bounded chunk.
TEST(FieldReaderTest, AHugeLengthReadsInBoundedChunks) {
    // The length claims 2^31-1 bytes but only 400,000 follow, so the text is cut short by the
    // device's end and still reads successfully.
    QByteArray bytes = Bytes().i32(kMostLength).data;
    const QString long_text(200'000, QChar('x'));
    bytes += Bytes().units(long_text).data;
    for (const DeviceKind& kind : kDeviceKinds) {
        ProbeDevice device(bytes, kind.sequential);
        device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        FieldReader in(device, kind.readAhead);
        QString text;
        EXPECT_TRUE(in.readText(text)) << kind.name;
        EXPECT_EQ(text, long_text) << kind.name;
        // largestRead is the biggest read asked of the device; 64 KiB is the chunk bound.
        EXPECT_LE(device.largestRead, 64 * 1024) << kind.name;
        EXPECT_TRUE(in.atEnd());
    }
}

// A small file costs no more than its size: the reader never asks for a whole chunk.
TEST(FieldReaderTest, ASmallFileIsReadWithASmallBuffer) {
    // 36 bytes in all: artist as 4 + 14, a 32-bit field as 8, then a length of 2^31-1 with only
    // the 6 bytes of cut, which reads cut short; no read may ask for more than those 36 bytes.
    const QByteArray bytes = Bytes().text("artist").field32(2).i32(kMostLength).units("cut").data;
    ProbeDevice device(bytes);
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    FieldReader in(device);
    QString text;
    std::int32_t value = 0;
    EXPECT_TRUE(in.readText(text));
    EXPECT_EQ(in.readInt32Field(value), FieldReader::Status::Complete);
    EXPECT_TRUE(in.readText(text));
    EXPECT_EQ(text, "cut");
    EXPECT_LE(device.largestRead, bytes.size());
}

// The read-ahead buffer is sized by what the device says is left; a device holding more (a
// file that grew) is still read to its end, in bounded chunks.
TEST(FieldReaderTest, ADeviceHoldingMoreThanItSaysIsReadWhole) {
    const QString long_text(100'000, QChar(u'\u30c6'));
    const QByteArray bytes = Bytes().text("first").text(long_text).field32(7).text("last").data;
    // The device claims 0, 3 or 20 bytes left while holding over 200,000, so a buffer sized from
    // the claim is too small and the reader must keep reading past it.
    for (const qint64 claimed : {0, 3, 20}) {
        ProbeDevice device(bytes);
        device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        device.claimedLeft = claimed;
        FieldReader in(device);
        QString text;
        std::int32_t value = 0;
        EXPECT_TRUE(in.readText(text)) << claimed;
        EXPECT_EQ(text, "first") << claimed;
        EXPECT_TRUE(in.readText(text)) << claimed;
        EXPECT_EQ(text, long_text) << claimed;
        EXPECT_EQ(in.readInt32Field(value), FieldReader::Status::Complete) << claimed;
        EXPECT_EQ(value, 7) << claimed;
        EXPECT_TRUE(in.readText(text)) << claimed;
        EXPECT_EQ(text, "last") << claimed;
        EXPECT_TRUE(in.atEnd()) << claimed;
        EXPECT_LE(device.largestRead, 64 * 1024) << claimed;
    }
}

TEST(FieldReaderTest, ADeviceErrorFailsTheRead) {
    const QByteArray bytes = Bytes().text("first").text("second").data;
    for (const DeviceKind& kind : kDeviceKinds) {
        ProbeDevice device(bytes, kind.sequential);
        device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        // Reads fail from offset 0, so the first length read fails; the reader then stays failed
        // and readLength gives 0.
        device.failReadsFrom = 0;
        FieldReader in(device, kind.readAhead);
        QString text;
        EXPECT_FALSE(in.readText(text)) << kind.name;
        EXPECT_TRUE(in.failed());
        EXPECT_EQ(in.readLength(), 0);
    }
}

// A fixed-width field must carry width 4 (or 8 for 64 bits) before its value. Running out of bytes
// gives Short and keeps what was there (width 4, then the single byte 3, gives 3). A wrong, zero
// or negative width gives Bad, and only Bad marks the reader failed.
TEST(FieldReaderTest, FixedWidthFields) {
    using Status = FieldReader::Status;
    struct Case {
        const char* what;
        QByteArray bytes;
        Status status;
        std::int32_t value;
    } cases[] = {
        {"written", Bytes().field32(-7).data, Status::Complete, -7},
        {"past the end", QByteArray(), Status::Short, 0},
        {"value cut short", Bytes().i32(4).byte(3).data, Status::Short, 3},
        {"value missing", Bytes().i32(4).data, Status::Short, 0},
        {"length cut short", QByteArray("\x04", 1), Status::Short, 0},
        {"length 0 with data after it", Bytes().i32(0).i32(5).data, Status::Bad, 0},
        {"width 8", Bytes().field64(5).data, Status::Bad, 0},
        {"width 2", Bytes().i32(2).byte(5).byte(0).data, Status::Bad, 0},
        {"negative width", Bytes().i32(-4).i32(5).data, Status::Bad, 0},
    };
    for (const DeviceKind& kind : kDeviceKinds) {
        for (const Case& c : cases) {
            ProbeDevice device(c.bytes, kind.sequential);
            device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
            FieldReader in(device, kind.readAhead);
            // Starts at 99 so each case shows the value is always overwritten, with 0 when nothing
            // was read.
            std::int32_t value = 99;
            EXPECT_EQ(in.readInt32Field(value), c.status) << kind.name << " " << c.what;
            EXPECT_EQ(value, c.value) << kind.name << " " << c.what;
            EXPECT_EQ(in.failed(), c.status == Status::Bad) << kind.name << " " << c.what;
        }
    }
    // The 64-bit field, read through a plain QBuffer with the reader's default settings.
    QBuffer buffer;
    buffer.setData(Bytes().field64(-1234567890123).data);
    buffer.open(QIODevice::ReadOnly);
    FieldReader in(buffer);
    std::int64_t value = 0;
    EXPECT_EQ(in.readInt64Field(value), Status::Complete);
    EXPECT_EQ(value, -1234567890123);
}

// Text one is 12 bytes (4 + 6 + 2), and the reader reads the whole 24-byte buffer ahead. When the
// reader is destroyed, the device is put back just after what was consumed, so a second reader
// picks up at text two.
TEST(FieldReaderTest, ReadAheadGivesBackWhatItDidNotUse) {
    QBuffer buffer;
    buffer.setData(Bytes().text("one").text("two").data);
    buffer.open(QIODevice::ReadOnly);
    {
        FieldReader in(buffer);
        QString text;
        ASSERT_TRUE(in.readText(text));
        EXPECT_EQ(buffer.pos(), 24); // the reader has read ahead to the end
    }
    EXPECT_EQ(buffer.pos(), 4 + 8);
    FieldReader in(buffer);
    QString text;
    ASSERT_TRUE(in.readText(text));
    EXPECT_EQ(text, "two");
}

// Format byte 1, then texts as a byte count including the NUL unit (Tape 1 is 4 + 12 + 2 = 18, the
// empty text 4 + 2 = 6, abcdef limited to 2 is 4 + 4 + 2 = 10), a 32-bit field as 4 + 4, a 64-bit
// field as 4 + 8 and a bare length as 4, totalling 59.
TEST(FieldWriterTest, WritesFieldsAsTheFilesHoldThem) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    FieldWriter out(buffer);
    out.writeFormatByte();
    out.writeText("Tape 1");
    out.writeText("");
    out.writeText("abcdef", 2);
    out.writeInt32Field(-1);
    out.writeInt64Field(754'000'000);
    out.writeLength(0);
    ASSERT_TRUE(out.finish());
    const QByteArray expected = Bytes()
                                    .byte(1)
                                    .text("Tape 1")
                                    .text("")
                                    .text("ab")
                                    .field32(-1)
                                    .field64(754'000'000)
                                    .i32(0)
                                    .data;
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
    EXPECT_EQ(bytes.size(), 1 + 18 + 6 + 10 + 8 + 12 + 4);
}

// Write errors show in finish(): a device refusing writes, and a QBuffer that was never opened,
// both make it return false.
TEST(FieldWriterTest, ARefusedWriteFails) {
    ProbeDevice device(QByteArray{});
    device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    device.failWrites = true;
    FieldWriter out(device);
    out.writeText("x");
    EXPECT_FALSE(out.finish());

    QBuffer notOpen;
    FieldWriter toClosed(notOpen);
    toClosed.writeFormatByte();
    EXPECT_FALSE(toClosed.finish());
}

TEST(FieldWriterTest, LargeWritesReachTheDeviceWhole) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    FieldWriter out(buffer);
    // Five texts of 100,000 units, each 4 + 200,000 + 2 bytes, must reach the device whole and
    // read back intact.
    const QString text(100'000, QChar(u'テ'));
    for (int i = 0; i < 5; ++i)
        out.writeText(text);
    ASSERT_TRUE(out.finish());
    ASSERT_EQ(bytes.size(), 5 * (4 + 200'002));
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    FieldReader in(buffer);
    for (int i = 0; i < 5; ++i) {
        QString read;
        ASSERT_TRUE(in.readText(read));
        EXPECT_EQ(read, text);
    }
}
