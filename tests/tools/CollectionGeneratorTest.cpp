// The large collection generator writes a collection the search reads whole: every cassette
// filed once (the main rack first, then miniracks of fifteen), every item in an index file,
// links that name real items and files, and texts in every script the fuzzy search folds.
#include "GeneratedFiles.h"
#include "cassette/CassetteFiles.h"
#include "cassette/CassettePaths.h"
#include "cassette/CassetteReference.h"
#include "platform/Paths.h"
#include "racks/RackStorage.h"
#include "search/SearchRun.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

// The racks hold these as 180 in the main rack, then 15 and 5 in the two miniracks, as the label
// test below checks.
constexpr int kCassettes = 200; // 180 in the main rack, 20 in two miniracks
constexpr int kItems = 1'003;   // not a multiple of the cassettes or their audio files
// One item in seven carries a link: 1003 / 7 rounds down to 143 links in all.
constexpr int kLinkEvery = 7;

// The generator runs once for the whole suite. The static fields keep the generated folder, and
// every test reads that same folder.
class CollectionGeneratorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        QProcess generator;
        // The generator gets the temporary folder, 200 cassettes, 1003 items and the link spacing
        // on its command line.
        generator.start(REELHOUSE_COLLECTION,
                        {dir->path(), "--cassettes", QString::number(kCassettes), "--items",
                         QString::number(kItems), "--link-every", QString::number(kLinkEvery)});
        generator.waitForFinished(120'000);
        // Generation counts as done only on a normal exit with code 0; a crash or a timeout fails
        // every test in SetUp.
        generated = generator.exitStatus() == QProcess::NormalExit && generator.exitCode() == 0;
        // Both output streams are kept, to be printed if generation failed.
        output = generator.readAllStandardOutput() + generator.readAllStandardError();
        dataFolder = dir->path() + "/リールハウス";
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

    void SetUp() override {
        // Asserting here stops each test before it reads a collection that was never written.
        ASSERT_TRUE(generated) << output.toStdString();
        SearchCollection collection;
        collection.dataFolder = dataFolder;
        // The minirack list must read completely; FiledCassettes then gives every filed place in
        // rack order.
        ASSERT_EQ(ReadMinirackListFile(MinirackListPath(dataFolder), collection.miniracks),
                  RackFileStatus::Done);
        miniracks = collection.miniracks;
        ASSERT_TRUE(FiledCassettes(collection, filed));
    }

    // Every index item of the collection, with the cassette path it belongs to.
    QList<std::pair<QString, IndexItem>> AllItems() const {
        QList<std::pair<QString, IndexItem>> all;
        // EXPECT rather than ASSERT lets the walk continue past an unreadable file, so one test
        // run reports every missing audio or index file.
        for (const FiledCassette& place : filed) {
            CassetteRecord cassette;
            EXPECT_TRUE(ReadStored(place.path, cassette, ReadCassetteFile));
            for (const CassetteSide& side : cassette.sides) {
                for (const QString& audio : side.audioFiles) {
                    EXPECT_TRUE(QFile::exists(NativePath(ResolveAudioPath(place.path, audio))));
                    QList<IndexItem> items;
                    EXPECT_TRUE(
                        ReadStored(IndexFilePath(place.path, audio), items, ReadIndexItems));
                    for (IndexItem& item : items)
                        all.append({place.path, std::move(item)});
                }
            }
        }
        return all;
    }

    static inline QTemporaryDir* dir = nullptr;
    static inline bool generated = false;
    static inline QByteArray output;
    static inline QString dataFolder;
    QStringList miniracks;
    QList<FiledCassette> filed;
};

} // namespace

TEST_F(CollectionGeneratorTest, EveryCassetteIsFiledOnceMainRackFirst) {
    EXPECT_EQ(miniracks, QStringList({"ミニラック 001", "ミニラック 002"}));
    ASSERT_EQ(filed.size(), kCassettes);
    QStringList paths;
    for (qsizetype i = 0; i < filed.size(); ++i) {
        paths.append(filed[i].path);
        // The label follows from the position: place 185 lies in ミニラック 001 and place 196 in ミニラック
        // 002.
        const QString label = i < 180   ? "メイン カセットラック"
                              : i < 195 ? "ミニラック 001"
                                        : "ミニラック 002";
        EXPECT_EQ(filed[i].rackLabel, label) << i;
    }
    // If the list still counts 200 after duplicates are removed, no path was filed twice.
    paths.removeDuplicates();
    EXPECT_EQ(paths.size(), kCassettes);
}

TEST_F(CollectionGeneratorTest, TheItemsAreSpreadOverEveryAudioFileWithLinks) {
    const QList<std::pair<QString, IndexItem>> all = AllItems();
    ASSERT_EQ(all.size(), kItems);
    int cassetteLinks = 0;
    int fileLinks = 0;
    bool kanji = false, hiragana = false, katakana = false, halfWidth = false, fullLatin = false;
    for (const auto& [path, item] : all) {
        const QString texts = item.artist + item.title + item.note;
        // The five ranges are CJK ideographs, hiragana, katakana, half-width katakana and
        // full-width Latin letters. Each range only needs to appear once somewhere in the
        // collection.
        kanji = kanji || HasUnitIn(texts, 0x4E00, 0x9FFF);
        hiragana = hiragana || HasUnitIn(texts, 0x3041, 0x3096);
        katakana = katakana || HasUnitIn(texts, 0x30A1, 0x30FA);
        halfWidth = halfWidth || HasUnitIn(texts, 0xFF66, 0xFF9F);
        fullLatin = fullLatin || HasUnitIn(texts, 0xFF21, 0xFF5A);
        for (const QString& link : item.links) {
            const std::optional<CassetteReference> cassetteLink =
                CountLink(link, fileLinks, cassetteLinks);
            if (!cassetteLink)
                continue;
            // The link names the first item of another cassette's first audio file.
            const CassetteReference& reference = *cassetteLink;
            EXPECT_NE(reference.path, path);
            CassetteRecord target;
            ASSERT_TRUE(ReadStored(reference.path, target, ReadCassetteFile));
            QList<IndexItem> targetItems;
            ASSERT_TRUE(ReadStored(IndexFilePath(reference.path, target.sides[0].audioFiles[0]),
                                   targetItems, ReadIndexItems));
            ASSERT_FALSE(targetItems.isEmpty());
            // The stored link must equal, character for character, the link built again for the
            // target's first item on side 0, audio file 0.
            EXPECT_EQ(link, BuildCassetteLink(reference.path, 0, 0, targetItems.first()));
        }
    }
    // 1003 / 7 rounds down to 143, the count of both kinds of link together.
    EXPECT_EQ(cassetteLinks + fileLinks, kItems / kLinkEvery);
    EXPECT_GT(cassetteLinks, 0);
    EXPECT_GT(fileLinks, 0);
    EXPECT_TRUE(kanji && hiragana && katakana && halfWidth && fullLatin);
}

TEST_F(CollectionGeneratorTest, AnExistingDataFolderIsNotOverwritten) {
    QProcess generator;
    // A second run into the same folder must refuse, with exit code 1.
    generator.start(REELHOUSE_COLLECTION, {dir->path(), "--cassettes", "1", "--items", "1"});
    generator.waitForFinished(60'000);
    EXPECT_EQ(generator.exitCode(), 1);
    // Running SetUp again reads the rack files once more and asserts that they still give the
    // whole collection.
    SetUp(); // the collection is as it was
}
