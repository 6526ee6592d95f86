// The demo collection generator runs and what it writes reads back as a consistent collection.
#include "GeneratedFiles.h"
#include "cassette/CassetteFiles.h"
#include "cassette/CassettePaths.h"
#include "cassette/CassetteReference.h"
#include "platform/Paths.h"
#include "racks/RackStorage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

// All-zero fields mean the file could not be opened or its header was not recognised.
struct WavInfo {
    int format = 0;
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
    double seconds = 0;
    double rms[2] = {0, 0};
};

// Reads a canonical 44-byte-header PCM WAV file.
WavInfo ReadWav(const QString& nativePath) {
    QFile file(nativePath);
    WavInfo info;
    if (!file.open(QIODevice::ReadOnly))
        return info;
    const QByteArray bytes = file.readAll();
    // Only the canonical layout is accepted: "RIFF" at byte 0, "WAVEfmt " at byte 8 and "data" at
    // byte 36. Anything else returns the zeroed info.
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 8) != "WAVEfmt " ||
        bytes.mid(36, 4) != "data")
        return info;
    const char* header = bytes.constData();
    // Fixed little-endian offsets of the canonical header: format at 20, channels at 22, sample
    // rate at 24, bits per sample at 34 and data length at 40.
    info.format = qFromLittleEndian<quint16>(header + 20);
    info.channels = qFromLittleEndian<quint16>(header + 22);
    info.sampleRate = int(qFromLittleEndian<quint32>(header + 24));
    info.bits = qFromLittleEndian<quint16>(header + 34);
    const qsizetype dataBytes = qFromLittleEndian<quint32>(header + 40);
    // Each frame counts as 4 bytes (two 16-bit channels), taken from the smaller of the declared
    // and the present data lengths. For example, 5,292,000 bytes give 1,323,000 frames, which is
    // 30 seconds at 44100 Hz.
    const qsizetype frames = std::min<qsizetype>(dataBytes, bytes.size() - 44) / 4;
    // A sample rate of 0 is treated as 1, so a broken header gives a length rather than a division
    // by zero.
    info.seconds = double(frames) / std::max(info.sampleRate, 1);
    double sums[2] = {0, 0};
    for (qsizetype i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            // Channel c of frame i starts at byte 44 + 4i + 2c; for example, the second channel of
            // frame 1 starts at byte 50.
            const double sample = qFromLittleEndian<qint16>(header + 44 + 4 * i + 2 * c);
            sums[c] += sample * sample;
        }
    }
    for (int c = 0; c < 2; ++c)
        info.rms[c] = std::sqrt(sums[c] / std::max<qsizetype>(frames, 1));
    return info;
}

bool HasJapanese(const QString& text) {
    // The range runs from hiragana through the CJK ideographs, so either kana or kanji count.
    return HasUnitIn(text, 0x3040, 0x9fff);
}

// Runs the generator with its data folder in <dir>/AppData; true when it succeeded.
bool RunDemo(const QTemporaryDir& dir, QByteArray* errors = nullptr) {
    QProcess demo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // AppData points into the temporary folder, so the generator writes its data folder and racks
    // there and not into the user's profile.
    environment.insert("AppData", dir.filePath("AppData"));
    demo.setProcessEnvironment(environment);
    demo.start(REELHOUSE_DEMO, {dir.filePath("demo collection")});
    demo.waitForFinished(120'000);
    // Standard error is kept for SetUp's failure message.
    if (errors)
        *errors = demo.readAllStandardError();
    // Success means a normal exit with code 0; a crash, a timeout or any other exit code counts as
    // failure.
    return demo.exitStatus() == QProcess::NormalExit && demo.exitCode() == 0;
}

QString DataFolderIn(const QTemporaryDir& dir) {
    // The data folder the generator creates under the AppData folder that RunDemo sets.
    return dir.filePath("AppData/リールハウス");
}

// The generator runs once for all tests of the suite.
class DemoCollectionTest : public ::testing::Test {
protected:
    // One run serves every test, and the temporary folder lives until TearDownTestSuite.
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        generated = RunDemo(*dir, &errors);
        cassettePath = StoredPath(dir->filePath("demo collection/demo.cassette"));
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

    void SetUp() override {
        // A failed run stops each test here and prints the generator's errors.
        ASSERT_TRUE(generated) << errors.toStdString();
        ASSERT_TRUE(ReadStored(cassettePath, cassette, ReadCassetteFile));
    }

    // Reads the index of one audio file; a failed read is reported, and an empty list is returned.
    QList<IndexItem> IndexOf(int side, int audioFile) const {
        QList<IndexItem> items;
        const QString path =
            IndexFilePath(cassettePath, cassette.sides[side].audioFiles[audioFile]);
        EXPECT_TRUE(ReadStored(path, items, ReadIndexItems)) << path.toStdString();
        return items;
    }

    static inline QTemporaryDir* dir = nullptr;
    static inline bool generated = false;
    static inline QByteArray errors;
    static inline QString cassettePath;
    CassetteRecord cassette;
};

} // namespace

TEST_F(DemoCollectionTest, TheCassetteHasTwoAudioFilesOnSideAAndOneOnSideB) {
    EXPECT_FALSE(cassette.title.isEmpty());
    ASSERT_EQ(cassette.sides[0].audioFiles.size(), 2);
    ASSERT_EQ(cassette.sides[1].audioFiles.size(), 1);
    // The cassette's document must exist, resolved the same way as its audio paths.
    EXPECT_TRUE(QFile::exists(NativePath(ResolveAudioPath(cassettePath, cassette.document))));
}

TEST_F(DemoCollectionTest, AudioFilesAreHalfAMinuteToAMinuteOfStereoMusic) {
    for (const CassetteSide& side : cassette.sides) {
        for (const QString& audioFile : side.audioFiles) {
            EXPECT_EQ(AudioFileKindOf(audioFile), AudioFileKind::Wav);
            const WavInfo wav = ReadWav(NativePath(ResolveAudioPath(cassettePath, audioFile)));
            EXPECT_EQ(wav.format, 1) << audioFile.toStdString();
            EXPECT_EQ(wav.channels, 2);
            EXPECT_EQ(wav.sampleRate, 44100);
            EXPECT_EQ(wav.bits, 16);
            // Between 30 and 60 seconds, as computed from the data length.
            EXPECT_GE(wav.seconds, 30);
            EXPECT_LE(wav.seconds, 60);
            // not silence: both channels well above the noise floor (about -30 dBFS or more)
            EXPECT_GT(wav.rms[0], 1000) << audioFile.toStdString();
            EXPECT_GT(wav.rms[1], 1000) << audioFile.toStdString();
        }
    }
}

TEST_F(DemoCollectionTest, EveryAudioFileHasAnIndexWithJapaneseTexts) {
    bool japanese = false;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < cassette.sides[side].audioFiles.size(); ++i) {
            const QList<IndexItem> items = IndexOf(side, i);
            // Each index needs at least two items, with strictly rising times; two items at the
            // same time fail the test.
            EXPECT_GE(items.size(), 2);
            for (qsizetype k = 1; k < items.size(); ++k)
                EXPECT_LT(items[k - 1].time, items[k].time);
            for (const IndexItem& item : items)
                japanese = japanese || HasJapanese(item.artist) || HasJapanese(item.title);
        }
    }
    EXPECT_TRUE(japanese);
}

// Each cassette link is exactly the text the link dialog would make for its target item, and
// that item lies on the other side at exactly the linked position.
TEST_F(DemoCollectionTest, CassetteLinksNameAnItemOfTheOtherSide) {
    int cassetteLinks = 0;
    int fileLinks = 0;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < cassette.sides[side].audioFiles.size(); ++i) {
            for (const IndexItem& item : IndexOf(side, i)) {
                for (const QString& link : item.links) {
                    const std::optional<CassetteReference> cassetteLink =
                        CountLink(link, fileLinks, cassetteLinks);
                    if (!cassetteLink)
                        continue;
                    const CassetteReference& reference = *cassetteLink;
                    EXPECT_EQ(reference.path, cassettePath);
                    // The link's command must decode into a mode, side, audio file and position;
                    // 'P' is the only mode accepted.
                    const auto command = DecodeStartupCommand(reference.command);
                    ASSERT_TRUE(command.has_value()) << link.toStdString();
                    EXPECT_EQ(command->mode, 'P');
                    // Side 'A' maps to 0 and any other letter to 1; the target must lie on the
                    // side the link does not sit on.
                    const int targetSide = command->side == 'A' ? 0 : 1;
                    EXPECT_NE(targetSide, side);
                    bool found = false;
                    // Every item at the linked position is checked, and found needs at least one
                    // match.
                    for (const IndexItem& target : IndexOf(targetSide, command->audioFile)) {
                        if (target.time != command->position)
                            continue;
                        found = true;
                        EXPECT_EQ(link, BuildCassetteLink(cassettePath, targetSide,
                                                          command->audioFile, target));
                    }
                    EXPECT_TRUE(found) << link.toStdString();
                }
            }
        }
    }
    // Exactly two cassette links are required, while file links need only one.
    EXPECT_EQ(cassetteLinks, 2); // one each way
    EXPECT_GE(fileLinks, 1);
}

TEST_F(DemoCollectionTest, TheFirstAudioFileHasACommandFile) {
    CommandFileData data;
    ASSERT_TRUE(ReadStored(CommandFilePath(cassettePath, cassette.sides[0].audioFiles[0]), data,
                           ReadCommandFileData));
    const WavInfo wav =
        ReadWav(NativePath(ResolveAudioPath(cassettePath, cassette.sides[0].audioFiles[0])));
    EXPECT_GE(data.beginning, 0);
    EXPECT_LT(data.beginning, data.end);
    // Beginning and end are in tenths of a second, so a 45.0-second file allows an end of at most
    // 450.
    EXPECT_LE(data.end, std::int32_t(wav.seconds * 10));
    ASSERT_GE(data.commands.size(), 3);
    // Unlike index items, commands may share a time, but their times never go back.
    for (qsizetype k = 1; k < data.commands.size(); ++k)
        EXPECT_LE(data.commands[k - 1].time, data.commands[k].time);
    for (const TimedCommand& command : data.commands) {
        // Every command's function must lie between 1 and 4.
        EXPECT_GE(int(command.function), 1);
        EXPECT_LE(int(command.function), 4);
    }
}

// The cassette is filed in the main rack and in the minirack デモ of the data folder, each at
// its first place, with its title.
TEST_F(DemoCollectionTest, TheCassetteIsFiledInTheMainRackAndAMinirack) {
    const SlotData filed{0, cassettePath, cassette.title};
    RackData rack;
    ASSERT_EQ(ReadRackFile(RackFilePath(DataFolderIn(*dir)), rack), RackFileStatus::Done);
    RackData expected;
    // Only drawer 0, place 0 differs from an empty rack, so comparing the whole rack also proves
    // nothing else was filed.
    expected.drawers[0].places[0] = filed;
    EXPECT_EQ(rack, expected);
    QStringList names;
    ASSERT_EQ(ReadMinirackListFile(MinirackListPath(DataFolderIn(*dir)), names),
              RackFileStatus::Done);
    EXPECT_EQ(names, QStringList{"デモ"});
    MinirackData minirack;
    ASSERT_EQ(ReadMinirackFile(MinirackDataPath(DataFolderIn(*dir), "デモ"), minirack),
              RackFileStatus::Done);
    EXPECT_EQ(minirack.name, "デモ");
    ASSERT_FALSE(minirack.places.isEmpty());
    EXPECT_EQ(minirack.places[0], filed);
}

// Racks that hold the user's cassettes keep them: the demo takes the first free place, and a
// rack that holds the demo cassette already is left as it is.
TEST(DemoRacksTest, FiledPlacesAreLeftAlone) {
    QTemporaryDir dir;
    const QString data = DataFolderIn(dir);
    ASSERT_TRUE(QDir().mkpath(data));
    RackData rack;
    // A user's cassette already sits in the first place of drawer 0.
    rack.drawers[0].places[0] = {4, "mine.cassette", "mine"};
    LockedFile file;
    ASSERT_EQ(OpenRackFile(file, RackFilePath(data), RackMode::Register, rack),
              RackFileStatus::Done);
    // Set again after OpenRackFile, which is given the rack, so the saved rack holds this place
    // whatever opening left in it.
    rack.drawers[0].places[0] = {4, "mine.cassette", "mine"};
    ASSERT_EQ(SaveRackFile(file, rack), RackFileStatus::Done);
    // Closing gives up the locked file before the generator, a separate process, opens the same
    // rack file.
    file.close();
    ASSERT_TRUE(RunDemo(dir));
    ASSERT_EQ(ReadRackFile(RackFilePath(data), rack), RackFileStatus::Done);
    const RackData once = rack;
    EXPECT_EQ(rack.drawers[0].places[0], (SlotData{4, "mine.cassette", "mine"}));
    // The demo takes place 1, the first free place, and leaves the user's cassette where it was.
    EXPECT_EQ(rack.drawers[0].places[1].path,
              StoredPath(dir.filePath("demo collection/demo.cassette")));
    ASSERT_TRUE(RunDemo(dir));
    ASSERT_EQ(ReadRackFile(RackFilePath(data), rack), RackFileStatus::Done);
    // A second run leaves the rack exactly as the first run left it.
    EXPECT_EQ(rack, once);
    MinirackData minirack;
    ASSERT_EQ(ReadMinirackFile(MinirackDataPath(data, "デモ"), minirack), RackFileStatus::Done);
    // Place 1 of the minirack is still empty, so the second run did not file the cassette a second
    // time.
    EXPECT_EQ(minirack.places[1], SlotData{});
}
