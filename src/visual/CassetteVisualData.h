// The cassette visual data: sets of a cassette picture, a layout file and a reel picture, and
// the arithmetic the deck draws the cassette with.
#pragma once

#include "visual/DeckVisualData.h"
#include "visual/VisualImage.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>
#include <array>

namespace reelhouse {

struct RgbColor {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The values of a set's layout file. Each member starts at its value when the deck window opens;
// a later set's file that stops early keeps the earlier set's values.
struct CassetteLayout {
    MapPoint cassetteTitle;
    MapPoint sideTitle;
    QString fontName;
    int fontSize = 12;
    RgbColor fontColor;
    int antiAlias = 0;
    int showTitle = 0;
    QString reel;
    MapPoint leftReel;
    MapPoint rightReel;
    float reelShiftX = 0.0f;
    float reelShiftY = 0.0f;
    int reelRotation = 4;
    float reelRadius = 0.0f;
    float tapeRadius = 0.0f;
    int tapeDrawMode = 1;
    RgbColor tapeColor;
    MapRect transparent;
    int method = 0;
    int extensions = 0; // bit 1: tape lines from the guides to the packs
    MapPoint leftGuide;
    MapPoint rightGuide;
};

void ScanCassetteLayout(const QByteArray& text, CassetteLayout& layout);
QByteArray FormatCassetteLayout(const CassetteLayout& layout);

// The loaded set of the current side. The tape colour is the layout's after darkening.
struct CassetteVisual {
    VisualImage cassette;
    VisualImage reel;
    CassetteLayout layout;
    RgbColor tapeColor;

    bool loaded() const { return !cassette.isNull(); }
};

inline const QString kDefaultCassetteSet = QStringLiteral("PONY N60 GREEN");

// The set a side shows: the name after a leading '>' of its side image, else the default set.
QString ChooseCassetteSet(const QString& sideImage, const QString& defaultCassette);
QString CassettePictureFile(const QString& setName);
QString CassetteLayoutFile(const QString& setName);

// Colour darkening, setting cassettecolor: 0 none, 1..6 subtract 5 x value, 7..9 divide by
// 1.1, 1.2, 1.3. Red, green and blue change; alpha stays.
void DarkenBySubtract(RgbColor& color, int d);
void DarkenBySubtract(VisualImage& image, int d);
void DarkenByDivide(RgbColor& color, float f);
void DarkenByDivide(VisualImage& image, float f);
void DarkenByCassetteColor(RgbColor& color, int cassetteColor);
void DarkenByCassetteColor(VisualImage& image, int cassetteColor);

// The titles written onto the cassette picture (with show title = 1).
struct CassetteTitles {
    QString cassetteTitle;
    QString sideTitle;
};

// Writes both titles onto the picture in the layout's font, size, colour and text rendering
// (the generic sans-serif family when the layout's family does not exist). Fonts need a
// QGuiApplication.
void DrawCassetteTitles(VisualImage& picture, const CassetteLayout& layout,
                        const CassetteTitles& titles);

enum class CassetteVisualResult {
    Loaded,
    // No message: the new cassette picture stays with the earlier layout and reel picture.
    LayoutUnreadable,
    CassetteMissing,
    ReelMissing,
};

// Reads and prepares set `setName` from the cassette visual data folder (a native path) into
// `visual`, which holds the previous set's values: decodes and darkens the pictures, reads the
// layout, keeps the reel row in 0..4, clamps the transparent rectangle to the deck's cassette
// window and writes the titles. On CassetteMissing and ReelMissing no cassette picture is left.
CassetteVisualResult ReadCassetteVisual(CassetteVisual& visual, const QString& folder,
                                        const QString& setName, const DeckMap& map,
                                        int cassetteColor, const CassetteTitles& titles);

// The warning for a failed read; empty for the results that show none.
QString CassetteVisualMessage(CassetteVisualResult result);

// What the tape window shows at one moment: the two tape pack radii (pixels), the deck's reel
// frame shown for each reel (frame animation), each reel's angle in degrees (rotation), and
// whether POWER has turned the deck off.
struct TapeWindowState {
    std::array<float, 2> packRadius{};
    std::array<int, 2> frame{};
    std::array<float, 2> angle{};
    bool powerOff = false;
};

// The tape window composed off screen: the face under the cassette's transparent rectangle, the
// dark lamp after POWER, the tape packs (with the tape lines from the guides), the reels, the
// shafts and the cassette picture over them. `at` is where it goes on the face. A null image
// when the deck shows no cassette or the rectangle is empty.
struct TapeWindowPicture {
    QImage image;
    QPoint at;
};
TapeWindowPicture ComposeTapeWindow(const DeckVisualData& deck, const CassetteVisual& cassette,
                                    const TapeWindowState& state);

struct FloatPoint {
    float x = 0.0f;
    float y = 0.0f;
};

struct TangentResult {
    int count = 0;
    std::array<FloatPoint, 2> points{};
};

// The points where lines from (px,py) touch the circle of radius r around (cx,cy), in single
// precision: none inside the circle or for r = 0, one on it, two outside.
TangentResult TangentPoints(float cx, float cy, float r, float px, float py);

} // namespace reelhouse
