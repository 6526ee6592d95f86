/*
 * Checks ReadCassetteFile and WriteCassetteFile against bytes built here independently: a byte of
 * 1, the cassette's title, image and document texts, then for each side its audio-file texts ended
 * by a zero int32, followed by its title, image and document. Each text is a little-endian int32 L
 * = 2n + 2, the UTF-16LE units and a NUL unit, so an empty text has length 2 and cannot be taken
 * for the zero that ends the list. Files go through memory via ReadFromMemory and Written, or
 * through a real QFile. The reader accepts cut files, missing NULs, odd lengths and trailing
 * bytes, and fails on negative lengths and on device errors.
 */
#include "Bytes.h"
#include "ProbeDevice.h"
#include "cassette/CassetteFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

CassetteRecord TapeOne() {
    CassetteRecord cassette;
    cassette.title = "Tape 1";
    cassette.sides[0].audioFiles = {"a.wav"};
    cassette.sides[1].audioFiles = {"b.wav"};
    return cassette;
}

CassetteRecord FullCassette() {
    CassetteRecord cassette;
    // Non-ASCII text and backslash paths check that units wider than one byte, and path
    // separators, round-trip unchanged.
    cassette.title = "カセット 1";
    cassette.image = "cover.jpg";
    cassette.document = "D:\\docs\\notes.txt";
    cassette.sides[0] = {{"side a\\01.wav", "side a\\02.wav"}, "A面", ">blue", "a.txt"};
    cassette.sides[1] = {{"..\\music\\x.mp3"}, "B面", "b.png", ""};
    return cassette;
}

// The bytes of a side as the format lays them out, noting where each length field lies.
void AppendSide(Bytes& bytes, const CassetteSide& side, QList<qsizetype>& lengthOffsets) {
    for (const QString& audioFile : side.audioFiles) {
        // Records where each length field starts, so tests can overwrite it later.
        lengthOffsets << bytes.data.size();
        bytes.text(audioFile);
    }
    // The zero that ends the audio-file list is not recorded, so the negative-length test touches
    // only text lengths.
    bytes.i32(0);
    for (const QString* text : {&side.title, &side.image, &side.document}) {
        lengthOffsets << bytes.data.size();
        bytes.text(*text);
    }
}

QByteArray CassetteBytes(const CassetteRecord& cassette,
                         QList<qsizetype>* lengthOffsets = nullptr) {
    QList<qsizetype> offsets;
    Bytes bytes;
    bytes.byte(1);
    for (const QString* text : {&cassette.title, &cassette.image, &cassette.document}) {
        offsets << bytes.data.size();
        bytes.text(*text);
    }
    for (const CassetteSide& side : cassette.sides)
        AppendSide(bytes, side, offsets);
    // The offsets are handed out only when the caller asks for them.
    if (lengthOffsets)
        *lengthOffsets = offsets;
    return bytes.data;
}

// An empty part is a prefix of every text, so fields the reader never reached pass.
bool IsPrefix(const QString& part, const QString& whole) {
    return whole.startsWith(part);
}

} // namespace

TEST(CassetteFileTest, TapeOneIs107Bytes) {
    const QByteArray written = Written(TapeOne(), WriteCassetteFile);
    // 1 + 18 for "Tape 1" + 6 + 6 for two empty texts, then 38 per side (16 for its file, 4 for
    // the list end, 18 for three empty texts), gives 107.
    EXPECT_EQ(written.size(), 107);
    EXPECT_EQ(written.toHex(' '), CassetteBytes(TapeOne()).toHex(' '));
    // 0x0e = 14 = 2 * 6 + 2 for the six units of "Tape 1", followed by the two-byte NUL.
    EXPECT_EQ(written.left(19).toHex(' '),
              "01 0e 00 00 00 54 00 61 00 70 00 65 00 20 00 31 00 00 00");
}

TEST(CassetteFileTest, WrittenFilesReadBack) {
    for (const CassetteRecord& cassette : {TapeOne(), FullCassette(), CassetteRecord{}}) {
        const QByteArray written = Written(cassette, WriteCassetteFile);
        EXPECT_EQ(written, CassetteBytes(cassette));
        CassetteRecord read;
        ASSERT_TRUE(ReadFromMemory(written, read, ReadCassetteFile));
        EXPECT_TRUE(read == cassette) << cassette.title.toStdString();
    }
}

// Empty input succeeds and leaves a default record even when the record held data before.
TEST(CassetteFileTest, AnEmptyFileIsAnEmptyCassette) {
    CassetteRecord read = FullCassette();
    ASSERT_TRUE(ReadFromMemory(QByteArray(), read, ReadCassetteFile));
    EXPECT_TRUE(read == CassetteRecord{});
}

TEST(CassetteFileTest, BytesAfterSideBAreIgnored) {
    // Anything after side B is ignored, even a negative length that would fail inside the record.
    const QByteArray bytes = CassetteBytes(FullCassette()) + Bytes().text("extra").i32(-5).data;
    CassetteRecord read;
    ASSERT_TRUE(ReadFromMemory(bytes, read, ReadCassetteFile));
    EXPECT_TRUE(read == FullCassette());
}

// A file cut at any byte reads successfully, each text being a beginning of the one written
// and each audio-file list a beginning of the list written.
TEST(CassetteFileTest, AFileCutAtAnyByteReadsAsFarAsItGoes) {
    const CassetteRecord full = FullCassette();
    const QByteArray bytes = CassetteBytes(full);
    // Tries every cut from no bytes to the whole file.
    for (qsizetype size = 0; size <= bytes.size(); ++size) {
        CassetteRecord read;
        ASSERT_TRUE(ReadFromMemory(bytes.left(size), read, ReadCassetteFile)) << size;
        EXPECT_TRUE(IsPrefix(read.title, full.title)) << size;
        EXPECT_TRUE(IsPrefix(read.image, full.image)) << size;
        EXPECT_TRUE(IsPrefix(read.document, full.document)) << size;
        for (int s = 0; s < 2; ++s) {
            const CassetteSide& side = read.sides[s];
            ASSERT_LE(side.audioFiles.size(), full.sides[s].audioFiles.size()) << size;
            for (qsizetype i = 0; i < side.audioFiles.size(); ++i)
                EXPECT_TRUE(IsPrefix(side.audioFiles[i], full.sides[s].audioFiles[i])) << size;
            EXPECT_TRUE(IsPrefix(side.title, full.sides[s].title)) << size;
            EXPECT_TRUE(IsPrefix(side.image, full.sides[s].image)) << size;
            EXPECT_TRUE(IsPrefix(side.document, full.sides[s].document)) << size;
        }
        if (size == bytes.size()) {
            EXPECT_TRUE(read == full);
        }
    }
}

TEST(CassetteFileTest, ANegativeLengthAnywhereFailsTheRead) {
    QList<qsizetype> lengthOffsets;
    const QByteArray bytes = CassetteBytes(FullCassette(), &lengthOffsets);
    // Three cassette texts, three texts per side, and three audio files (two on side A, one on
    // side B).
    ASSERT_EQ(lengthOffsets.size(), 3 + 2 * 3 + 3);
    for (qsizetype offset : lengthOffsets) {
        QByteArray damaged = bytes;
        // Overwrites one length field at a time with -2.
        damaged.replace(offset, 4, Bytes().i32(-2).data);
        CassetteRecord read;
        EXPECT_FALSE(ReadFromMemory(damaged, read, ReadCassetteFile)) << offset;
    }
}

TEST(CassetteFileTest, TheRecordKeepsWhatWasReadBeforeAFailure) {
    Bytes bytes;
    // Title and image read, then the document's length is -1.
    bytes.byte(1).text("kept").text("cover.png").i32(-1);
    CassetteRecord read;
    EXPECT_FALSE(ReadFromMemory(bytes.data, read, ReadCassetteFile));
    EXPECT_EQ(read.title, "kept");
    EXPECT_EQ(read.image, "cover.png");
}

TEST(CassetteFileTest, TheLargestLengthReadsWhatIsThere) {
    QList<qsizetype> lengthOffsets;
    const QByteArray bytes = CassetteBytes(FullCassette(), &lengthOffsets);
    QByteArray damaged = bytes;
    // The title's length claims the rest of the file; the title stops at its NUL but all the bytes
    // after it are consumed.
    damaged.replace(lengthOffsets[0], 4, Bytes().i32(0x7fffffff).data);
    CassetteRecord read;
    ASSERT_TRUE(ReadFromMemory(damaged, read, ReadCassetteFile));
    EXPECT_EQ(read.title, FullCassette().title); // the text ends at its NUL
    EXPECT_TRUE(read.image.isEmpty());           // everything after it was swallowed
    EXPECT_TRUE(read.sides[1].audioFiles.isEmpty());
}

TEST(CassetteFileTest, TextsWithoutNulAndOddLengths) {
    Bytes bytes;
    // Length 6 covers "abc" exactly, leaving no room for a NUL.
    bytes.byte(1).i32(6).units("abc");  // title without a NUL
    // Length 5 is two units and one spare byte; the spare byte is not kept as a unit, and the
    // document is absent so it stays empty.
    bytes.i32(5).units("xy").byte('!'); // image with an odd length
    CassetteRecord read;
    ASSERT_TRUE(ReadFromMemory(bytes.data, read, ReadCassetteFile));
    EXPECT_EQ(read.title, "abc");
    EXPECT_EQ(read.image, "xy");
    EXPECT_TRUE(read.document.isEmpty());
}

TEST(CassetteFileTest, PicturesAndDocumentsKeep260Characters) {
    CassetteRecord cassette;
    const QString longPath = QString(300, QChar('p'));
    cassette.title = QString(300, QChar('t'));
    // At 300 characters each: images and documents must come back cut to 260, while titles and
    // audio files come back whole.
    cassette.image = cassette.document = longPath;
    cassette.sides[0].image = cassette.sides[1].document = longPath;
    cassette.sides[0].audioFiles = {QString(300, QChar('a'))};
    const QByteArray full = CassetteBytes(cassette);

    CassetteRecord read;
    ASSERT_TRUE(ReadFromMemory(full, read, ReadCassetteFile));
    EXPECT_EQ(read.title, cassette.title);
    EXPECT_EQ(read.image, longPath.left(260));
    EXPECT_EQ(read.document, longPath.left(260));
    EXPECT_EQ(read.sides[0].image, longPath.left(260));
    EXPECT_EQ(read.sides[1].document, longPath.left(260));
    EXPECT_EQ(read.sides[0].audioFiles, cassette.sides[0].audioFiles);

    // The writer holds the same limit, so what it writes reads back unchanged.
    const QByteArray written = Written(cassette, WriteCassetteFile);
    EXPECT_EQ(written, CassetteBytes(read));
}

TEST(CassetteFileTest, PartsReadOneAfterTheOther) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t1.cassette");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A real file, so the two part readers below work on one device's position.
    ASSERT_TRUE(WriteCassetteFile(file, FullCassette()));
    file.close();

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    CassetteRecord read;
    // The cassette part leaves the sides untouched; ReadSidesPart then continues where it stopped.
    ASSERT_TRUE(ReadCassettePart(file, read));
    EXPECT_EQ(read.document, FullCassette().document);
    EXPECT_TRUE(read.sides[0].audioFiles.isEmpty());
    ASSERT_TRUE(ReadSidesPart(file, read));
    EXPECT_TRUE(read == FullCassette());
}

TEST(CassetteFileTest, ReadingASideClearsItFirst) {
    CassetteRecord read = FullCassette();
    // The file ends before the sides, yet the sides from FullCassette must come back empty.
    const QByteArray bytes = Bytes().byte(1).text("t").text("").text("").data;
    ASSERT_TRUE(ReadFromMemory(bytes, read, ReadCassetteFile));
    EXPECT_TRUE(read.sides[0] == CassetteSide{});
    EXPECT_TRUE(read.sides[1] == CassetteSide{});
}

TEST(CassetteFileTest, DeviceErrorsFail) {
    const QByteArray bytes = CassetteBytes(FullCassette());
    for (qint64 failAt : {0, 1, 30}) {
        CassetteRecord read;
        // A device error fails the read, unlike a file that merely ends early.
        EXPECT_FALSE(ReadCassetteFile(*FailingReads(bytes, failAt), read)) << failAt;
    }

    // A failing device also fails the write.
    EXPECT_FALSE(WriteCassetteFile(*FailingWrites(), FullCassette()));
}
