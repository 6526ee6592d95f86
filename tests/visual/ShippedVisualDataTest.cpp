// The visual data the build ships: complete, loadable, and the same bytes on every run of the
// generator.
#include "VisualTestSupport.h"
#include "support/QtPrinters.h"
#include "visual/CassetteVisualData.h"
#include "visual/DeckVisualData.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

// The first entry is the set expected when no set has been chosen.
const QStringList kShippedSets{QStringLiteral("PONY N60 GREEN"), QStringLiteral("CLEAR FERRIC C90"),
                               QStringLiteral("BLACK CHROME C60")};

TEST(ShippedVisualData, EveryCassetteSetLoadsIntoTheShippedDeck) {
    EnsureGuiApplication();
    const DeckVisualLoad deck = LoadDeckVisualData(ShippedDeckFolder());
    ASSERT_TRUE(deck.ok()) << deck.failedFile.toStdString();
    // An empty choice falls back to kDefaultCassetteSet, which must be the first shipped set.
    EXPECT_EQ(ChooseCassetteSet(QString(), kDefaultCassetteSet), kShippedSets[0]);
    const CassetteTitles titles{QStringLiteral("デモ カセット"), QStringLiteral("A面")};
    const DeckMap& map = deck.data.map;
    for (const QString& set : kShippedSets) {
        CassetteVisual visual;
        ASSERT_EQ(ReadCassetteVisual(visual, ShippedCassetteFolder(), set, map, 0, titles),
                  CassetteVisualResult::Loaded)
            << set.toStdString();
        const CassetteLayout& l = visual.layout;
        EXPECT_EQ(l.showTitle, 1);
        EXPECT_GT(l.tapeRadius, l.reelRadius);
        // The tape window lies inside the cassette picture and the deck's cassette window, and
        // the reels turn on the deck's shafts.
        EXPECT_LE(0, l.transparent.x1);
        EXPECT_LT(l.transparent.x2, visual.cassette.width());
        EXPECT_LT(l.transparent.y2, visual.cassette.height());
        // The hub centre is the cassette's deck position plus the reel offset plus half the reel
        // picture's width. The shaft centre is the shaft position plus half the shaft picture's
        // width. The two must coincide for every set.
        const int hubX = map.cassette.x + l.leftReel.x + visual.reel.width() / 2;
        const int shaftX = map.leftShaft.x + deck.data.images.shaft.width() / 2;
        EXPECT_EQ(hubX, shaftX) << set.toStdString();
        EXPECT_EQ(map.leftReel.x, map.cassette.x + l.leftReel.x) << set.toStdString();
        EXPECT_EQ(map.rightReel.y, map.cassette.y + l.rightReel.y) << set.toStdString();
    }
    // The deck fits a 1366 x 768 screen with its frame.
    EXPECT_LE(deck.data.images.face.width(), 1300);
    EXPECT_LE(deck.data.images.face.height(), 700);
}

// Keys are paths relative to the folder, starting with '/', because mid drops exactly the folder
// prefix; values are the files' bytes.
QMap<QString, QByteArray> FilesUnder(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path.mid(folder.size()), ReadBytes(path));
    }
    return files;
}

TEST(ShippedVisualData, TheGeneratorWritesTheSameBytesEveryTime) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    QProcess generator;
    generator.start(QStringLiteral(REELHOUSE_VISUALDATA), {temp.path()});
    // The run fails if the generator has not finished within 120 seconds, and its standard error
    // is shown when it exits with a nonzero code.
    ASSERT_TRUE(generator.waitForFinished(120000));
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
    const auto fresh = FilesUnder(temp.path());
    QMap<QString, QByteArray> shipped;
    // The shipped keys get the same "/deck1" or "/cassettes" prefix that the generator's output
    // has under the temporary folder, so the two maps can be compared key by key.
    for (const QString& sub : {QStringLiteral("/deck1"), QStringLiteral("/cassettes")}) {
        const auto files = FilesUnder(QStringLiteral(REELHOUSE_VISUAL_SETS) + sub);
        for (auto it = files.begin(); it != files.end(); ++it)
            shipped.insert(sub + it.key(), it.value());
    }
    // 88 files in total, and since QMap keys are sorted, the next check compares the two name
    // lists in a fixed order.
    EXPECT_EQ(fresh.size(), 79 + 9);
    EXPECT_EQ(fresh.keys(), shipped.keys());
    for (auto it = fresh.begin(); it != fresh.end(); ++it)
        EXPECT_TRUE(it.value() == shipped.value(it.key())) << it.key().toStdString();
}

} // namespace
