// Writes the seed corpora of the data-file and reference fuzz targets with the program's own
// writers. Usage: fuzz_make_seeds CORPUS-FOLDER (the folder holding cassette/, index/, ...).
#include "cassette/CassetteFiles.h"
#include "cassette/CassetteReference.h"
#include "racks/RackBytes.h"
#include "racks/RackFiles.h"
#include "support/MemoryFiles.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cstdio>

using namespace reelhouse;

namespace {

// Root folder from the command line. Every Save puts its file in a subfolder named after the
// corpus, so main must set this before any seed function runs.
QString corpusRoot;

// Creates the corpus subfolder on demand and replaces any file of the same name. A failed open or
// a short write is only reported on stderr and leaves main's exit status at 0.
void Save(const QString& corpus, const QString& name, const QByteArray& bytes) {
    QDir(corpusRoot).mkpath(corpus);
    QFile file(corpusRoot + '/' + corpus + '/' + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
}

template <typename Record, typename Writer>
QByteArray Written(const Record& record, Writer writer) {
    // A writer that fails gives an empty seed instead of stopping the run, so the later seeds are
    // still written.
    return testing::WriteToMemory(record, writer).value_or(QByteArray());
}

// The bytes with the int32 at offset replaced.
QByteArray Patched(QByteArray bytes, qsizetype offset, std::int32_t value) {
    // Writes the four bytes little-endian over offset to offset + 3 of the copy taken by value, so
    // the caller's bytes stay as they were. offset + 4 must not exceed the size.
    qToLittleEndian(value, bytes.data() + offset);
    return bytes;
}

void CassetteSeeds() {
    CassetteRecord tape;
    tape.title = "Tape 1";
    tape.sides[0].audioFiles = {"a.wav"};
    tape.sides[1].audioFiles = {"b.wav"};
    // This one written file is the base of the cut and patched cassette seeds below.
    const QByteArray tapeOne = Written(tape, WriteCassetteFile);
    Save("cassette", "tape-one", tapeOne);
    Save("cassette", "empty", QByteArray());
    // Only the first 40 bytes, so the reader meets the end of input partway through the file.
    Save("cassette", "cut", tapeOne.left(40));
    // Both patches replace the int32 just after the first byte: once with a negative value and
    // once with the largest int32.
    Save("cassette", "negative-length", Patched(tapeOne, 1, -2));
    Save("cassette", "largest-length", Patched(tapeOne, 1, 0x7fffffff));

    CassetteRecord full;
    full.title = "デモ カセット";
    full.image = "cover.jpg";
    full.document = "Z:\\docs\\notes.txt";
    // Backslash paths, a '>' form, Japanese text and a 300-character text, beside an empty one, in
    // a file the writer produced.
    full.sides[0] = {{"side a\\01.wav", "side a\\02.wav"}, "A面", ">blue", "a.txt"};
    full.sides[1] = {{"..\\music\\x.mp3"}, "B面", QString(300, 'p'), ""};
    Save("cassette", "full", Written(full, WriteCassetteFile));
}

void IndexSeeds() {
    IndexItem first;
    first.time = 754'000'000;
    first.artist = "山下達郎";
    first.title = "クリスマス・イブ";
    first.channels = 1;
    first.state = 3;
    first.note = "live";
    first.links = {"tapes\\x.cassette/PB100p1hqK a / b / STEREO GOOD n", "Z:\\notes.txt"};
    IndexItem second;
    // A time beyond the int32 range, next to the first item's time, which fits.
    second.time = 36'000'000'000;
    second.artist = "Artist";
    const QList<IndexItem> items = {first, second};
    const QByteArray written = Written(items, WriteIndexItems);
    Save("index", "items", written);
    Save("index", "empty", QByteArray());
    // A single byte of value 1 and nothing after it.
    Save("index", "format-byte", QByteArray(1, 1));
    // Drops the last four bytes, the end mark named by the seed.
    Save("index", "no-end-mark", written.left(written.size() - 4));
    Save("index", "cut", written.left(70));
    // the link count of the first item (after time, artist, title, CHANNELS, STATE, NOTE)
    const qsizetype linkCount = 1 + 12 + (4 + 10) + (4 + 18) + 8 + 8 + (4 + 10) + 4;
    // linkCount sums to 83 (1 + 12 + 14 + 22 + 8 + 8 + 14 + 4). Both patches overwrite bytes 83 to
    // 86 of the written items, once with the largest count and once with -1.
    Save("index", "largest-link-count", Patched(written, linkCount, 0x7fffffff));
    Save("index", "negative-link-count", Patched(written, linkCount, -1));
    // Replaces the int32 just after the first byte with 4.
    Save("index", "time-width-4", Patched(written, 1, 4));
    // Enough items of varied lengths to fill several read-ahead buffers, so that fields meet
    // the buffers' boundaries at every offset.
    QList<IndexItem> many;
    for (int i = 0; i < 800; ++i) {
        // Every third item (i = 0, 3, 6, ...) starts from second and the rest from first. Title
        // lengths run from 0 to 52 and repeat, using one of seven consecutive characters from
        // U+30A2, so the items' sizes keep shifting.
        IndexItem item = i % 3 == 0 ? second : first;
        item.time = i;
        item.title = QString(i % 53, QChar(u'\u30a2' + i % 7));
        many.append(item);
    }
    // Goes to its own corpus, index-long, apart from the short index seeds.
    Save("index-long", "many-items", Written(many, WriteIndexItems));
}

void CommandSeeds() {
    CommandFileData empty;
    empty.beginning = 0;
    empty.end = 1800;
    // BEGINNING 0 and END 1800, with an empty command list.
    Save("command", "no-commands", Written(empty, WriteCommandFileData));
    CommandFileData data = empty;
    // Two Volume commands share one time, and the values include both negative and positive
    // numbers.
    data.commands = {{CommandFunction::Pitch, 10'000'000, -400},
                     {CommandFunction::Volume, 754'000'000, -3000},
                     {CommandFunction::Volume, 754'000'000, -10},
                     {CommandFunction::Balance, 800'000'000, 6000},
                     {CommandFunction::ChannelMode, 900'000'000, 3}};
    const QByteArray written = Written(data, WriteCommandFileData);
    Save("command", "commands", written);
    Save("command", "empty", QByteArray());
    Save("command", "end-cut-short", written.left(14));
    // Drops the final 20 bytes, the end record named by the seed.
    Save("command", "no-end-record", written.left(written.size() - 20));
    // Patches the int32 at offset 37 (17 + 20) with 8.
    Save("command", "value-width-8", Patched(written, 17 + 20, 8));
}

void ReferenceSeeds() {
    const char* references[] = {
        "Z:\\tapes\\t1.cassette",
        "tapes\\x.cassette/PA00000000",
        "2|a\\b.cassette/ Bz00p1hqK 山下達郎 / クリスマス・イブ / STEREO GOOD live",
        "t.cassette/CB1",
        "t.cassette/PA000p1hq",
        "t.cassette/PA-00p1hqK",
        "Z:\\data\\tapes\\x.cassette*Z:\\data*Z:\\data\\tapes",
        "E:\\music\\a\\b.cassette*****E:\\music\\",
        "1|a",
    };
    int n = 0;
    for (const char* reference : references)
        Save("reference", QString("seed-%1").arg(++n), QByteArray(reference));
}

void RackSeeds() {
    const QByteArray japanese = Written(testing::JapaneseRack(), WriteRackData);
    Save("rack", "empty", QByteArray());
    Save("rack", "empty-rack", Written(RackData{}, WriteRackData));
    Save("rack", "japanese", japanese);
    Save("rack", "cut", japanese.left(500));
    // Puts 523 into the int32 at offset 6.
    Save("rack", "name-of-523-bytes", Patched(japanese, 6, 523));
    // A hand-built start of int32 1, byte 7, and int32 522 (twice the 261 'n' characters that
    // follow). After it comes the written rack from byte 24 (12 + 2 * 6) on.
    Save("rack", "word-of-1-byte",
         testing::Bytes().i32(1).byte(7).i32(522).units(QString(261, 'n')).data +
             japanese.mid(12 + 2 * 6));

    MinirackData minirack = NewMinirack("昭和歌謡", 15);
    minirack.places[0] = {3, "テープ\\二.cassette", "二枚目"};
    minirack.places[14] = {0, "Z:\\録音\\b.wav", QString(300, 't')};
    const QByteArray full = Written(minirack, WriteMinirackData);
    Save("minirack", "empty", QByteArray());
    Save("minirack", "jazz", Written(NewMinirack("Jazz", 5), WriteMinirackData));
    Save("minirack", "fifteen-places", full);
    // Replaces the single byte at offset 20 with 16, in a minirack made with 15 places.
    Save("minirack", "sixteen-places", full.left(20) + char(16) + full.mid(21));
    Save("minirack", "cut", full.left(60));

    Save("minirack_list", "empty", QByteArray());
    Save("minirack_list", "names",
         Written(QStringList{"Jazz", "ロック", "表示"}, WriteMinirackList));
    // LF, CR LF, an empty line and lone CRs in one list.
    Save("minirack_list", "line-ends", "a\nb\r\n\r\n\rc\r");
    Save("minirack_list", "not-code-page-932", "\xff\x81\r\n\x83");
}

} // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the corpus root. Anything else prints the usage and returns 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds CORPUS-FOLDER\n");
        return 1;
    }
    // Set before the seed functions, which build every path from it.
    corpusRoot = QString::fromLocal8Bit(argv[1]);
    CassetteSeeds();
    IndexSeeds();
    CommandSeeds();
    ReferenceSeeds();
    RackSeeds();
    return 0;
}
