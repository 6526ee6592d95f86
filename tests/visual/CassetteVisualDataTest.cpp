// Cassette visual data: the set a side shows, its layout file, darkening, titles and tangents.
#include "visual/CassetteVisualData.h"

#include "VisualTestSupport.h"
#include "support/QtPrinters.h"

#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

// The case list shows that only a side image of the form ">" followed by a non-empty name selects
// a set. An empty side image, a full picture path, a plain picture file name and a bare ">" all
// fall back to the given set.
TEST(ChooseCassetteSet, ASideImageOfGreaterThanAndANameSelectsThatSet) {
    const QString fallback = QStringLiteral("PONY N60 GREEN");
    struct Case {
        QString sideImage;
        QString set;
    };
    const Case cases[] = {
        {QStringLiteral(">BLACK CHROME C60"), QStringLiteral("BLACK CHROME C60")},
        {QString(), fallback},
        {QStringLiteral("Z:\\pictures\\a side.png"), fallback},
        {QStringLiteral("cover.jpg"), fallback},
        {QStringLiteral(">"), fallback},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseCassetteSet(c.sideImage, fallback), c.set) << c.sideImage.toStdString();
}

// With setting 3 a fixed 15 is subtracted: 255-15=240, and 10-15 and 15-15 both floor at 0. With
// setting 8 each channel is divided by 1.2 and truncated: 255/1.2=212.5→212, 100/1.2=83.3→83,
// 1/1.2→0. Setting 0 leaves the colour as it is.
TEST(Darken, SubtractFloorsAtZeroAndDivideTruncatesInSinglePrecision) {
    RgbColor color{255, 10, 15};
    DarkenByCassetteColor(color, 3);
    EXPECT_EQ(color.red, 240);
    EXPECT_EQ(color.green, 0);
    EXPECT_EQ(color.blue, 0);
    RgbColor divided{255, 100, 1};
    DarkenByCassetteColor(divided, 8);
    EXPECT_EQ(divided.red, 212);
    EXPECT_EQ(divided.green, 83);
    EXPECT_EQ(divided.blue, 0);
    RgbColor same{255, 100, 1};
    DarkenByCassetteColor(same, 0);
    EXPECT_EQ(same.red, 255);
    // Each step of the setting.
    const int expected[10] = {200, 195, 190, 185, 180, 175, 170, 181, 166, 153};
    for (int value = 0; value <= 9; ++value) {
        RgbColor c{200, 0, 0};
        DarkenByCassetteColor(c, value);
        EXPECT_EQ(c.red, expected[value]) << value;
    }
}

// The same two operations run on whole pictures. The transparent middle pixel checks that alpha
// passes through, and the result must stay in kVisualImageFormat.
TEST(Darken, PicturesChangeRedGreenAndBlueButNotAlpha) {
    VisualImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 20, 8, 255));
    image.setPixel(1, 0, qRgba(0, 0, 0, 0));
    image.setPixel(2, 0, qRgba(130, 130, 130, 255));
    image = image.convertToFormat(kVisualImageFormat);
    VisualImage subtracted = image;
    DarkenBySubtract(subtracted, 15);
    EXPECT_EQ(subtracted.format(), kVisualImageFormat);
    // 255-15=240, 20-15=5, and 8-15 floors at 0; alpha stays 255.
    EXPECT_EQ(subtracted.pixel(0, 0), qRgba(240, 5, 0, 255));
    EXPECT_EQ(qAlpha(subtracted.pixel(1, 0)), 0);
    VisualImage divided = image;
    DarkenByDivide(divided, 1.0f + 0.1f * 2.0f);
    // Dividing by 1.2 gives 255→212, 20→16.7→16, 8→6.7→6 and 130→108.3→108, so each channel is
    // truncated, not rounded.
    EXPECT_EQ(divided.pixel(0, 0), qRgba(212, 16, 6, 255));
    EXPECT_EQ(divided.pixel(2, 0), qRgba(108, 108, 108, 255));
}

TEST(TangentPoints, WorkedValues) {
    // From (2,0) to the unit circle: m = 0.
    TangentResult t = TangentPoints(0, 0, 1, 2, 0);
    ASSERT_EQ(t.count, 2);
    // The point is at distance d=2 from the centre, so the tangent points lie at x=r²/d=0.5 and
    // y=±√(1−0.25)=±√0.75. The point with positive y comes first.
    EXPECT_NEAR(t.points[0].x, 0.5f, 1e-6);
    EXPECT_NEAR(t.points[0].y, std::sqrt(0.75f), 1e-6);
    EXPECT_NEAR(t.points[1].x, 0.5f, 1e-6);
    EXPECT_NEAR(t.points[1].y, -std::sqrt(0.75f), 1e-6);
    // From (10, 25) to the circle of radius 10 around (10, 5).
    t = TangentPoints(10, 5, 10, 10, 25);
    ASSERT_EQ(t.count, 2);
    // The distance is 20 and the radius 10, so the chord lies 100/20=5 above the centre, at y=10.
    // Its half-length is √(100−25)=8.660254, and the point with the smaller x comes first.
    EXPECT_NEAR(t.points[0].x, 10 - 8.660254f, 1e-4);
    EXPECT_NEAR(t.points[0].y, 10.0f, 1e-4);
    EXPECT_NEAR(t.points[1].x, 10 + 8.660254f, 1e-4);
    EXPECT_NEAR(t.points[1].y, 10.0f, 1e-4);
    // Every result touches the circle: the radius is perpendicular to the line.
    t = TangentPoints(3, -2, 4, -7, 5);
    ASSERT_EQ(t.count, 2);
    for (const FloatPoint& p : t.points) {
        const float rx = p.x - 3, ry = p.y + 2;
        EXPECT_NEAR(std::hypot(rx, ry), 4.0f, 1e-4);
        // This is the dot product of the radius vector with the vector from the tangent point to
        // the outside point. It is near zero only if the line just touches the circle.
        EXPECT_NEAR(rx * (-7 - p.x) + ry * (5 - p.y), 0.0f, 1e-3);
    }
    // A point on the circle itself gives one tangent point. A point inside the circle, or a circle
    // of radius 0, gives none.
    EXPECT_EQ(TangentPoints(0, 0, 1, 1, 0).count, 1);
    EXPECT_EQ(TangentPoints(0, 0, 5, 1, 1).count, 0);
    EXPECT_EQ(TangentPoints(0, 0, 0, 4, 4).count, 0);
}

// A folder with one small test set "T" (cassette picture, layout, reel picture).
class CassetteFolder : public ::testing::Test {
protected:
    // The deck map puts the cassette at (50,76) inside a cassette window from (40,64) to
    // (499,363). The layout's transparent rectangle is written larger than that window on purpose,
    // so reading it must clamp it. The layout lines end in CR LF, while set "U" in a later test
    // uses bare LF, so both line endings are read.
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        folder_ = temp_.path();
        map_.cassette = {50, 76};
        map_.cassetteWindow = {40, 64, 499, 363};
        writePicture(QStringLiteral("T.png"), 100, 60, qRgba(200, 120, 10, 255));
        writePicture(QStringLiteral("hub.png"), 20, 20, qRgba(240, 240, 240, 255));
        writeLayout(QStringLiteral("T"),
                    "cassette title=(5,5)\r\nside title=(5,25)\r\n"
                    "font name=No Such Family\r\nfont size=14\r\n"
                    "font color=(250,250,250)\r\nanti alias=4\r\n"
                    "show title=0\r\nreel=hub.png\r\nleft reel=(10,20)\r\n"
                    "right reel=(70,20)\r\nreel shift x=0.5\r\n"
                    "reel shift y=-0.5\r\nreel rotation=7\r\n"
                    "reel radius=9.0\r\ntape radius=30.5\r\n"
                    "tape draw mode=0\r\ntape color=(80,50,20)\r\n"
                    "transparent=(-20,-20)-(600,40)\r\nmethod=1\r\n"
                    "extensions=1\r\nleft guide=(3,55)\r\nright guide=(97,55)\r\n");
    }

    void writePicture(const QString& name, int width, int height, QRgb color) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(folder_ + QLatin1Char('/') + name, "PNG"));
    }

    void writeLayout(const QString& set, const QByteArray& text) {
        // The layout's file name comes from CassetteLayoutFile, so the fixture writes it wherever
        // the reader will look for it.
        ASSERT_TRUE(WriteBytes(folder_ + QLatin1Char('/') + CassetteLayoutFile(set), text));
    }

    // Each call reads into the same visual_, map_ and titles_. Later tests rely on this to see
    // what a second read keeps or clears.
    CassetteVisualResult read(const QString& set, int cassetteColor = 0) {
        return ReadCassetteVisual(visual_, folder_, set, map_, cassetteColor, titles_);
    }

    QTemporaryDir temp_;
    QString folder_;
    DeckMap map_;
    CassetteVisual visual_;
    CassetteTitles titles_{QStringLiteral("カセット"), QStringLiteral("A面")};
};

TEST_F(CassetteFolder, ReadsTheSetAndKeepsTheReelRowAndTransparentRectangleInRange) {
    ASSERT_EQ(read(QStringLiteral("T")), CassetteVisualResult::Loaded);
    EXPECT_TRUE(visual_.loaded());
    EXPECT_EQ(visual_.cassette.size(), QSize(100, 60));
    EXPECT_EQ(visual_.reel.size(), QSize(20, 20));
    const CassetteLayout& l = visual_.layout;
    EXPECT_EQ(l.fontName, QStringLiteral("No Such Family"));
    EXPECT_EQ(l.reelRotation, 4); // 7 is out of the table
    EXPECT_FLOAT_EQ(l.reelShiftY, -0.5f);
    EXPECT_FLOAT_EQ(l.tapeRadius, 30.5f);
    EXPECT_EQ(l.tapeDrawMode, 0);
    EXPECT_EQ(l.extensions, 1);
    EXPECT_EQ(l.rightGuide.x, 97);
    // Clamped to the deck's cassette window: (40-50, 64-76)-(499-50, 363-76).
    EXPECT_EQ(l.transparent.x1, -10);
    // In the clamp, -20 is raised to -10 and -12, and 600 is lowered to 449. The bottom value 40
    // already lies inside the window's 287, so it is kept.
    EXPECT_EQ(l.transparent.y1, -12);
    EXPECT_EQ(l.transparent.x2, 449);
    EXPECT_EQ(l.transparent.y2, 40);
    EXPECT_TRUE(CassetteVisualMessage(CassetteVisualResult::Loaded).isEmpty());
}

// Setting 3 subtracts 15 from every channel of the cassette and reel pictures. The shell
// (200,120,10) becomes (185,105,0) and the hub 240 becomes 225. The tape colour (80,50,20) becomes
// (65,35,5) in the visual, while the layout keeps the colour as read and the font colour stays
// unchanged.
TEST_F(CassetteFolder, ColourSettingThreeDarkensBothPicturesAndTheTapeButNotTheTitles) {
    ASSERT_EQ(read(QStringLiteral("T"), 3), CassetteVisualResult::Loaded);
    EXPECT_EQ(visual_.cassette.pixel(50, 50), qRgba(185, 105, 0, 255));
    EXPECT_EQ(visual_.reel.pixel(0, 0), qRgba(225, 225, 225, 255));
    EXPECT_EQ(visual_.tapeColor.red, 65);
    EXPECT_EQ(visual_.tapeColor.green, 35);
    EXPECT_EQ(visual_.tapeColor.blue, 5);
    EXPECT_EQ(visual_.layout.tapeColor.red, 80);
    EXPECT_EQ(visual_.layout.fontColor.red, 250);
}

// Set "U" ends after the tape radius. The values it names replace T's, and the test shows that
// tape draw mode, tape colour, the transparent rectangle, method and guides keep T's values.
// Extensions, however, reads back as 0.
TEST_F(CassetteFolder, ASecondSetStoppingAfterTapeRadiusKeepsTheFirstSetsLaterValues) {
    ASSERT_EQ(read(QStringLiteral("T")), CassetteVisualResult::Loaded);
    writePicture(QStringLiteral("U.png"), 100, 60, qRgba(10, 10, 10, 255));
    writeLayout(QStringLiteral("U"), "cassette title=(1,1)\nside title=(1,2)\nfont name=F\n"
                                     "font size=9\nfont color=(1,2,3)\nanti alias=0\n"
                                     "show title=0\nreel=hub.png\nleft reel=(11,21)\n"
                                     "right reel=(71,21)\nreel shift x=0\nreel shift y=0\n"
                                     "reel rotation=2\nreel radius=8\ntape radius=25\n");
    ASSERT_EQ(read(QStringLiteral("U")), CassetteVisualResult::Loaded);
    const CassetteLayout& l = visual_.layout;
    EXPECT_EQ(l.reelRotation, 2);
    EXPECT_FLOAT_EQ(l.tapeRadius, 25.0f);
    EXPECT_EQ(l.tapeDrawMode, 0);
    EXPECT_EQ(l.tapeColor.red, 80);
    EXPECT_EQ(l.transparent.x2, 449);
    EXPECT_EQ(l.method, 1);
    EXPECT_EQ(l.leftGuide.x, 3);
    EXPECT_EQ(l.extensions, 0);
}

// Set T is read successfully before each failing read. This proves that a failure clears the
// previous set instead of leaving it loaded.
TEST_F(CassetteFolder, MissingFilesGiveTheirMessagesAndLeaveNoCassettePicture) {
    ASSERT_EQ(read(QStringLiteral("T")), CassetteVisualResult::Loaded);
    EXPECT_EQ(read(QStringLiteral("nothing")), CassetteVisualResult::CassetteMissing);
    EXPECT_FALSE(visual_.loaded());
    EXPECT_EQ(CassetteVisualMessage(CassetteVisualResult::CassetteMissing),
              QStringLiteral("読み込むべきカセットヴィジュアルデータが見つかりません．\nカセットテ"
                             "ープの絵は出ません．"));

    writePicture(QStringLiteral("NoLayout.png"), 10, 10, qRgba(1, 2, 3, 255));
    ASSERT_EQ(read(QStringLiteral("T")), CassetteVisualResult::Loaded);
    // A cassette picture with no layout file beside it also counts as CassetteMissing.
    EXPECT_EQ(read(QStringLiteral("NoLayout")), CassetteVisualResult::CassetteMissing);
    EXPECT_FALSE(visual_.loaded());

    writePicture(QStringLiteral("NoReel.png"), 10, 10, qRgba(1, 2, 3, 255));
    // This layout names a reel picture that does not exist, so the read gets past the cassette
    // picture and fails on the reel.
    writeLayout(QStringLiteral("NoReel"), "cassette title=(0,0)\nside title=(0,0)\nfont name=F\n"
                                          "font size=9\nfont color=(1,2,3)\nanti alias=0\n"
                                          "show title=0\nreel=missing hub.png\n");
    ASSERT_EQ(read(QStringLiteral("T")), CassetteVisualResult::Loaded);
    EXPECT_EQ(read(QStringLiteral("NoReel")), CassetteVisualResult::ReelMissing);
    EXPECT_FALSE(visual_.loaded());
    EXPECT_EQ(CassetteVisualMessage(CassetteVisualResult::ReelMissing),
              QStringLiteral("読み込むべきカセットリールデータが見つかりません．\nカセットテープの"
                             "絵は出ません．"));
}

TEST_F(CassetteFolder, TitlesAreWrittenOntoTheCassettePictureInTheTitleColour) {
    // The titles are drawn with a painter in a real font, which needs a GUI application.
    EnsureGuiApplication();
    QByteArray text = ReadBytes(folder_ + QStringLiteral("/T.txt"));
    text.replace("show title=0", "show title=1");
    writeLayout(QStringLiteral("T"), text);
    ASSERT_EQ(read(QStringLiteral("T"), 3), CassetteVisualResult::Loaded);
    // Somewhere inside the cassette title's box the (not darkened) title colour shows; outside
    // both boxes the darkened shell is untouched.
    int titlePixels = 0;
    // Any pixel with red at 240 or above must come from the title text, because the darkened
    // shell's red is only 185. The rows from 5 to 19 cover the cassette title's box, which starts
    // at (5,5).
    for (int y = 5; y < 5 + 15; ++y)
        for (int x = 5; x < 100; ++x)
            titlePixels += qRed(visual_.cassette.pixel(x, y)) >= 240;
    EXPECT_GT(titlePixels, 5);
    EXPECT_EQ(visual_.cassette.pixel(50, 50), qRgba(185, 105, 0, 255));
}

} // namespace
