// Loading the deck visual data: the pictures the layout requires, in their order, and the name
// of the first file that fails.
#include "visual/DeckVisualData.h"

#include "VisualTestSupport.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

// A private copy of the shipped deck set that a test may change.
class DeckFolder : public ::testing::Test {
protected:
    // Each test gets its own full copy of the shipped deck set under "deck1" in a fresh temporary
    // directory, so the removals and rewrites below never touch the shipped files or leak into the
    // next test.
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        folder_ = temp_.filePath(QStringLiteral("deck1"));
        ASSERT_TRUE(CopyFolder(ShippedDeckFolder(), folder_));
    }

    QString path(const QString& file) const { return folder_ + QLatin1Char('/') + file; }
    void remove(const QString& file) {
        ASSERT_TRUE(QFile::remove(path(file))) << file.toStdString();
    }
    // The file keeps its name but holds text bytes that cannot decode as a picture.
    void corrupt(const QString& file) { ASSERT_TRUE(WriteBytes(path(file), "not a picture")); }

    // Rewrites one key of map.txt, which must be present.
    void setMapLine(const QByteArray& key, const QByteArray& value) {
        QByteArray text = ReadBytes(path(kMapFile));
        // The search includes the preceding "\n" and the trailing "=", so a key matches only at
        // the start of a line after the first, and "show 3min" cannot match a longer key that
        // merely begins with it.
        const qsizetype at = text.indexOf("\n" + key + "=");
        ASSERT_GE(at, 0) << key.toStdString();
        // The replaced span runs from just after the newline up to the next '\r', so the line's
        // "\r\n" ending survives; for example "\nextensions=15\r\n" with value "0" becomes
        // "\nextensions=0\r\n".
        const qsizetype end = text.indexOf('\r', at + 1);
        text.replace(at + 1, end - at - 1, key + "=" + value);
        ASSERT_TRUE(WriteBytes(path(kMapFile), text));
    }

    // Owns the directory holding the copy; it is deleted with the fixture.
    QTemporaryDir temp_;
    QString folder_;
};

// Every file the shipped deck (all switches and extensions on) loads, in loading order.
QStringList ShippedLoadingOrder() {
    // The face comes first, and every later group adds its files in table order, with pairs adding
    // [0] before [1]; the first-failure test relies on this matching the loader's own order.
    QStringList order{kFaceFile};
    for (const QString& name : kVuPictureNames)
        order << PictureFile(name);
    for (const auto& pair : kSwitchPictureNames)
        order << PictureFile(pair[0]) << PictureFile(pair[1]);
    for (const auto* names : {&kPbmodePictureNames, &kVusrcPictureNames, &kSidePictureNames})
        for (const QString& name : *names)
            order << PictureFile(name);
    for (const auto& pair : kExitPictureNames)
        order << PictureFile(pair[0]) << PictureFile(pair[1]);
    // The shaft and the unlit lamp sit between the exit pairs and the ten reel frames, which are
    // numbered 0 to 9.
    order << kShaftFile << kLampOffFile;
    for (int frame = 0; frame < 10; ++frame)
        order << ReelFrameFile(frame);
    for (const QString& name : kSleepPictureNames)
        order << PictureFile(name);
    for (const QString& name : kLinksPictureNames)
        order << PictureFile(name);
    return order;
}

TEST_F(DeckFolder, TheShippedSetLoadsEveryPicture) {
    const DeckVisualLoad load = LoadDeckVisualData(folder_);
    ASSERT_TRUE(load.ok()) << load.failedFile.toStdString();
    const DeckImages& images = load.data.images;
    // Besides non-null checks on every picture slot, the face must keep its size and be decoded as
    // premultiplied ARGB.
    EXPECT_EQ(images.face.size(), QSize(960, 520));
    EXPECT_EQ(images.face.format(), QImage::Format_ARGB32_Premultiplied);
    for (const VisualImage& vu : images.vu)
        EXPECT_FALSE(vu.isNull());
    for (const auto& pair : images.switches)
        EXPECT_FALSE(pair[0].isNull() || pair[1].isNull());
    for (const auto* set : {&images.pbmode, &images.vusrc, &images.side})
        for (const VisualImage& image : *set)
            EXPECT_FALSE(image.isNull());
    for (const auto& pair : images.exits)
        EXPECT_FALSE(pair[0].isNull() || pair[1].isNull());
    EXPECT_FALSE(images.shaft.isNull());
    EXPECT_FALSE(images.lampOff.isNull());
    for (const VisualImage& frame : images.reels)
        EXPECT_FALSE(frame.isNull());
    EXPECT_FALSE(images.sleep[0].isNull() || images.sleep[1].isNull());
    EXPECT_FALSE(images.links[0].isNull() || images.links[1].isNull());
    const DeckMap& map = load.data.map;
    EXPECT_EQ(map.extensions, 15);
    // The index column text comes from map2, which is read only when extensions are on (see the
    // extensions tests below).
    EXPECT_EQ(map.indexColumnText[0], QStringLiteral("ARTIST"));
    EXPECT_EQ(map.windowCaption[0], QStringLiteral("リールハウス [ヴィジュアルフェーズ]"));
}

TEST_F(DeckFolder, TheFirstFailingFileInLoadingOrderIsNamed) {
    // Two files removed: the one loaded first is named. The pairs walk the whole order.
    const QStringList order = ShippedLoadingOrder();
    // The groups total 77 files; 12 is the shaft, the lamp and ten reel frames, and 4 is the two
    // sleep and two links pictures. Checking the count first catches any change to a name table
    // before the pairwise checks can pass on a shorter list.
    ASSERT_EQ(order.size(), 1 + 21 + 22 + 9 + 8 + 12 + 4);
    // Each call rebuilds "copy" from scratch, because removeRecursively clears what the previous
    // call deleted, and then reports the name of the failing file the loader gives back.
    auto firstFailure = [&](const QStringList& removed) {
        const QString copy = temp_.filePath(QStringLiteral("copy"));
        QDir(copy).removeRecursively();
        EXPECT_TRUE(CopyFolder(folder_, copy));
        for (const QString& file : removed)
            EXPECT_TRUE(QFile::remove(copy + QLatin1Char('/') + file)) << file.toStdString();
        return LoadDeckVisualData(copy).failedFile;
    };
    // Pairs start at 0, 5, 10 and so on up to 75, so with 77 entries the last pair is (75, 76).
    // For example, at i = 0 the first two files are removed, and the face file must be the one
    // named. The later file is removed first, so the result cannot depend on removal order.
    for (qsizetype i = 0; i + 1 < order.size(); i += 5)
        EXPECT_EQ(firstFailure({order[i + 1], order[i]}), order[i]);
    // The last file is checked on its own, so a failure that shows up only after every earlier
    // file has loaded is named too.
    EXPECT_EQ(firstFailure({order.last()}), order.last());
}

// Frames are numbered from 0, so reel7.png is the eighth frame. The message must contain the file
// name twice: once in the failure sentence and once in the advice to check the folder.
TEST_F(DeckFolder, AMissingEighthReelFrameIsNamedInBothPlacesOfTheMessage) {
    remove(QStringLiteral("reel7.png"));
    const DeckVisualLoad load = LoadDeckVisualData(folder_);
    EXPECT_FALSE(load.ok());
    EXPECT_EQ(load.failedFile, QStringLiteral("reel7.png"));
    EXPECT_EQ(DeckVisualFailureMessage(load.failedFile),
              QStringLiteral("ヴィジュアル用ファイルの中に読み込めないもの(reel7.png)がありました．"
                             "ヴィジュアルフェーズへ移行できません．\n\n[初期値]－[ヴィジュアルフェ"
                             "ーズ]－[デッキヴィジュアルデータの場所]は正しいか、その中にreel7.png"
                             "があるかを確認してください．"));
}

TEST_F(DeckFolder, ACorruptPictureFailsLikeAMissingOne) {
    corrupt(QStringLiteral("VU05 -10～-7.png"));
    EXPECT_EQ(LoadDeckVisualData(folder_).failedFile, QStringLiteral("VU05 -10～-7.png"));
}

// With only map2 missing, map2 is named. With both missing, map.txt is named, which shows that
// map.txt is read before map2.
TEST_F(DeckFolder, MissingLayoutFilesAreNamed) {
    remove(kMap2File);
    EXPECT_EQ(LoadDeckVisualData(folder_).failedFile, kMap2File);
    remove(kMapFile);
    EXPECT_EQ(LoadDeckVisualData(folder_).failedFile, kMapFile);
}

// With extensions set to 0, loading still succeeds without map2, and both the map2 text and the
// sleep picture stay empty.
TEST_F(DeckFolder, WithoutExtensionsMap2IsNotRead) {
    setMapLine("extensions", "0");
    remove(kMap2File);
    const DeckVisualLoad load = LoadDeckVisualData(folder_);
    ASSERT_TRUE(load.ok()) << load.failedFile.toStdString();
    EXPECT_TRUE(load.data.map.indexColumnText[0].isEmpty());
    EXPECT_TRUE(load.data.images.sleep[0].isNull());
}

// Extensions of 6 still read map2, as the TITLE column shows, yet loading succeeds with all four
// sleep and links pictures deleted and leaves their slots null.
TEST_F(DeckFolder, ExtensionsSixReadsMap2ButLoadsNeitherSleepNorLinks) {
    setMapLine("extensions", "6");
    for (const QString& name : {kSleepPictureNames[0], kSleepPictureNames[1], kLinksPictureNames[0],
                                kLinksPictureNames[1]})
        remove(PictureFile(name));
    const DeckVisualLoad load = LoadDeckVisualData(folder_);
    ASSERT_TRUE(load.ok()) << load.failedFile.toStdString();
    EXPECT_EQ(load.data.map.indexColumnText[1], QStringLiteral("TITLE"));
    EXPECT_TRUE(load.data.images.sleep[1].isNull());
    EXPECT_TRUE(load.data.images.links[1].isNull());
}

// The comment below applies to both checks: lampOff and reels[0] are null even though their files
// were never removed.
TEST_F(DeckFolder, WithoutTheCassetteShaftLampAndReelsAreOptional) {
    setMapLine("show cassette", "0");
    remove(kShaftFile);
    remove(ReelFrameFile(3));
    const DeckVisualLoad load = LoadDeckVisualData(folder_);
    ASSERT_TRUE(load.ok()) << load.failedFile.toStdString();
    // Present pictures are not loaded either.
    EXPECT_TRUE(load.data.images.lampOff.isNull());
    EXPECT_TRUE(load.data.images.reels[0].isNull());
}

// Turning off "show 3min" drops both 3-minute switches: the missing rewind picture causes no
// failure, and the fast-forward one stays null even though its file is present. Switches that are
// still on, such as the 30-second one, load as usual.
TEST_F(DeckFolder, ASwitchThatDoesNotExistIsNotLoaded) {
    setMapLine("show 3min", "0");
    setMapLine("show search", "0");
    remove(PictureFile(kSwitchPictureNames[kRew3Min][0]));
    remove(PictureFile(kSwitchPictureNames[kSearch][1]));
    const DeckVisualLoad load = LoadDeckVisualData(folder_);
    ASSERT_TRUE(load.ok()) << load.failedFile.toStdString();
    EXPECT_TRUE(load.data.images.switches[kFfwd3Min][0].isNull());
    EXPECT_FALSE(load.data.images.switches[kFfwd30Sec][0].isNull());
    EXPECT_FALSE(SwitchExists(load.data.map, kSearch));
    EXPECT_TRUE(SwitchExists(load.data.map, kPlay));
}

TEST_F(DeckFolder, AMapEndingAfterLine20RequiresTheThreePositionAndSidePictures) {
    const QList<QByteArray> lines = ReadBytes(path(kMapFile)).split('\n');
    ASSERT_TRUE(WriteBytes(path(kMapFile), lines.mid(0, 20).join('\n')));
    remove(PictureFile(kSidePictureNames[2]));
    const DeckVisualLoad load = LoadDeckVisualData(folder_);
    // The truncated map leaves showCassette and extensions at 0, yet the third side picture is
    // still required and is the file named.
    EXPECT_EQ(load.failedFile, PictureFile(kSidePictureNames[2]));
    EXPECT_EQ(load.data.map.showCassette, 0);
    EXPECT_EQ(load.data.map.extensions, 0);
}

// The source mixes an opaque colour, a fully transparent pixel and a half-transparent one. The
// opaque pixel compares equal because premultiplying with alpha 255 leaves its colour channels
// unchanged.
TEST(VisualImage, DecodesIntoPremultipliedArgbAndKeepsTransparency) {
    QTemporaryDir temp;
    const QString file = temp.filePath(QStringLiteral("p.png"));
    QImage source(4, 2, QImage::Format_ARGB32);
    source.fill(qRgba(200, 100, 50, 255));
    source.setPixel(1, 1, qRgba(0, 0, 0, 0));
    source.setPixel(2, 1, qRgba(255, 255, 255, 128));
    ASSERT_TRUE(source.save(file, "PNG"));
    const VisualImage image = LoadVisualImage(file);
    ASSERT_EQ(image.size(), QSize(4, 2));
    EXPECT_EQ(image.format(), kVisualImageFormat);
    EXPECT_EQ(image.pixel(0, 0), qRgba(200, 100, 50, 255));
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(image.pixel(2, 1)), 128);
    // The file is not held open: it can be replaced at once.
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_TRUE(LoadVisualImage(file).isNull());
    ASSERT_TRUE(WriteBytes(file, "\x89PNG broken"));
    EXPECT_TRUE(LoadVisualImage(file).isNull());
}

} // namespace
