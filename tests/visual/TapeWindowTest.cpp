// The tape window composed off screen from the face, lamp, packs, reels, shafts and shell.
#include "visual/CassetteVisualData.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace reelhouse;

namespace {

QImage Solid(int width, int height, QRgb color) {
    QImage image(width, height, kVisualImageFormat);
    image.fill(color);
    return image;
}

constexpr QRgb kLamp = qRgb(1, 2, 3);
constexpr QRgb kShaft = qRgb(9, 9, 9);
constexpr QRgb kShell = qRgb(200, 0, 0);
constexpr QRgb kReel = qRgb(0, 0, 255);
constexpr QRgb kWhite = qRgb(255, 255, 255);

QRgb FramePixel(int frame) {
    return qRgb(frame * 20, 0, 1);
}

// A 200 x 120 face whose every pixel tells its position; the cassette at (20,10); a 160 x 100
// shell, opaque but for a window (20,20)-(139,59); reels of 10 x 10 at (30,30) and (100,30).
class TapeWindow : public ::testing::Test {
protected:
    void SetUp() override {
        QImage face(200, 120, kVisualImageFormat);
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                face.setPixel(x, y, qRgb(x, y, 50));
        DeckMap& map = deck_.map;
        DeckImages& images = deck_.images;
        images.face = face;
        map.showCassette = 1;
        map.cassette = {20, 10};
        map.cassetteWindow = {10, 5, 189, 114};
        map.seeThroughLamp = {60, 40};
        images.lampOff = Solid(10, 10, kLamp);
        map.leftShaft = {150, 100};
        map.rightShaft = {152, 44};
        images.shaft = Solid(4, 4, kShaft);
        map.leftReel = {50, 40};
        map.rightReel = {120, 40};
        map.reelRadius = 5.0f;
        for (int frame = 0; frame < 10; ++frame)
            images.reels[frame] = Solid(6, 6, FramePixel(frame));

        QImage shell = Solid(160, 100, kShell);
        for (int y = 20; y < 60; ++y)
            for (int x = 20; x < 140; ++x)
                shell.setPixel(x, y, qRgba(0, 0, 0, 0));
        cassette_.cassette = shell;
        QImage reel = Solid(10, 10, kReel);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                reel.setPixel(x, y, kWhite);
        cassette_.reel = reel;
        CassetteLayout& l = cassette_.layout;
        l.transparent = {10, 10, 149, 69};
        l.leftReel = {30, 30};
        l.rightReel = {100, 30};
        l.reelRadius = 5.0f;
        l.method = 1;
        l.tapeDrawMode = 0;
        l.leftGuide = {12, 65};
        l.rightGuide = {147, 65};
        cassette_.tapeColor = {0, 200, 0};
        state_.packRadius = {15.0f, 8.0f};
    }

    TapeWindowPicture compose() { return ComposeTapeWindow(deck_, cassette_, state_); }

    // Tape-coloured pixels farther than `radius` from both reel centres.
    static int TapePixelsOutside(const QImage& image, float radius) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                const bool tape = qGreen(p) > 60 && qRed(p) < 40 && qBlue(p) < 40;
                const bool far = std::hypot(x - 25.0f, y - 25.0f) > radius &&
                                 std::hypot(x - 95.0f, y - 25.0f) > radius;
                count += tape && far;
            }
        return count;
    }

    DeckVisualData deck_;
    CassetteVisual cassette_;
    TapeWindowState state_;
};

TEST_F(TapeWindow, CoversTheTransparentRectangleOfTheCassette) {
    const TapeWindowPicture picture = compose();
    EXPECT_EQ(picture.at, QPoint(30, 20));
    EXPECT_EQ(picture.image.size(), QSize(140, 60));
    EXPECT_EQ(picture.image.format(), kVisualImageFormat);
    // Outside the shell's window the shell covers everything.
    EXPECT_EQ(picture.image.pixel(0, 0), kShell);
    EXPECT_EQ(picture.image.pixel(139, 59), kShell);
}

TEST_F(TapeWindow, WithoutACassetteShowsTheFaceTheShaftsAndAfterPowerTheDarkLamp) {
    cassette_.cassette = QImage();
    TapeWindowPicture picture = compose();
    EXPECT_EQ(picture.image.pixel(5, 5), qRgb(35, 25, 50));
    EXPECT_EQ(picture.image.pixel(31, 21), qRgb(61, 41, 50));
    // The right shaft at face (152,44) lies inside the picture at (122,24).
    EXPECT_EQ(picture.image.pixel(123, 25), kShaft);
    state_.powerOff = true;
    picture = compose();
    EXPECT_EQ(picture.image.pixel(31, 21), kLamp);
    EXPECT_EQ(picture.image.pixel(5, 5), qRgb(35, 25, 50));
}

TEST_F(TapeWindow, NothingWithoutTheCassetteOrWithAnEmptyRectangle) {
    deck_.map.showCassette = 0;
    EXPECT_TRUE(compose().image.isNull());
    deck_.map.showCassette = 1;
    cassette_.layout.transparent = {10, 10, 9, 69};
    EXPECT_TRUE(compose().image.isNull());
}

TEST_F(TapeWindow, FilledPacksAndTheSetsReelTurnedClockwise) {
    state_.angle = {90.0f, 0.0f};
    const QImage image = compose().image;
    // Left reel box (20,20) 10 x 10, centre (25,25); pack radius 15.
    EXPECT_EQ(image.pixel(25 + 12, 25), qRgb(0, 200, 0));
    EXPECT_EQ(image.pixel(25, 25 + 12), qRgb(0, 200, 0));
    EXPECT_NE(image.pixel(25 + 17, 25), qRgb(0, 200, 0));
    // Turned by 90 degrees the white corner moves from the top left to the top right.
    EXPECT_EQ(image.pixel(20 + 8, 20 + 1), kWhite);
    EXPECT_EQ(image.pixel(20 + 1, 20 + 1), kReel);
    // The right reel is not turned.
    EXPECT_EQ(image.pixel(90 + 1, 20 + 1), kWhite);
    // Filled packs draw no tape lines, whatever the extensions say.
    cassette_.layout.extensions = 1;
    EXPECT_EQ(TapePixelsOutside(compose().image, 16.0f), 0);
}

TEST_F(TapeWindow, RingPacksFromTheHubAndTapeLinesToTheGuides) {
    cassette_.layout.tapeDrawMode = 1;
    QImage image = compose().image;
    // The ring covers radii rh - 1 .. R - 1 = 4 .. 14 around the centre; the reel covers 5.
    EXPECT_EQ(image.pixel(25 + 9, 25), qRgb(0, 200, 0));
    EXPECT_NE(image.pixel(25 + 16, 25), qRgb(0, 200, 0));
    EXPECT_EQ(TapePixelsOutside(image, 16.0f), 0);
    cassette_.layout.extensions = 1;
    image = compose().image;
    EXPECT_GT(TapePixelsOutside(image, 16.0f), 5);
}

TEST_F(TapeWindow, FrameAnimationDrawsTheDecksFrameAtTheDecksReelPosition) {
    cassette_.layout.method = 0;
    state_.frame = {3, 7};
    const QImage image = compose().image;
    // The deck's left reel at face (50,40) lies at (20,20), its right one at (90,20).
    EXPECT_EQ(image.pixel(22, 22), FramePixel(3));
    EXPECT_EQ(image.pixel(92, 22), FramePixel(7));
}

} // namespace
