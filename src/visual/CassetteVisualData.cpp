/*
 * Loads a cassette set (picture, layout text, reel picture) for the current side, darkens its
 * colours by the cassettecolor setting, and composes the tape window the deck paints.
 * ReadCassetteVisual fills a CassetteVisual whose layout keeps the previous set's values wherever
 * the new file is silent. ComposeTapeWindow then combines that visual with the deck's map and
 * images and one moment's TapeWindowState. The layout text is read and written through one shared
 * field list, so scanning and formatting use the same keys and order. TangentPoints supplies the
 * geometry for the tape lines drawn from the guides to the packs.
 */
#include "CassetteVisualData.h"

#include "visual/TemplateScan.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace reelhouse {
namespace {

// This one list drives both ScanCassetteLayout (a TemplateScan over a writable layout) and
// FormatCassetteLayout (a TemplateFormat over a const one), so the key text and order of these
// lines define the file in both directions; a member added here is read and written at once.
template <class Layout, class Visitor> void DescribeCassetteLayout(Layout& l, Visitor& v) {
    v.line("cassette title=(%d,%d)", l.cassetteTitle.x, l.cassetteTitle.y);
    v.line("side title=(%d,%d)", l.sideTitle.x, l.sideTitle.y);
    v.line("font name=%s", l.fontName);
    v.line("font size=%d", l.fontSize);
    v.line("font color=(%d,%d,%d)", l.fontColor.red, l.fontColor.green, l.fontColor.blue);
    v.line("anti alias=%d", l.antiAlias);
    v.line("show title=%d", l.showTitle);
    v.line("reel=%s", l.reel);
    v.line("left reel=(%d,%d)", l.leftReel.x, l.leftReel.y);
    v.line("right reel=(%d,%d)", l.rightReel.x, l.rightReel.y);
    v.line("reel shift x=%f", l.reelShiftX);
    v.line("reel shift y=%f", l.reelShiftY);
    v.line("reel rotation=%d", l.reelRotation);
    v.line("reel radius=%f", l.reelRadius);
    v.line("tape radius=%f", l.tapeRadius);
    v.line("tape draw mode=%d", l.tapeDrawMode);
    v.line("tape color=(%d,%d,%d)", l.tapeColor.red, l.tapeColor.green, l.tapeColor.blue);
    v.line("transparent=(%d,%d)-(%d,%d)", l.transparent.x1, l.transparent.y1, l.transparent.x2,
           l.transparent.y2);
    v.line("method=%d", l.method);
    v.line("extensions=%d", l.extensions);
    v.line("left guide=(%d,%d)", l.leftGuide.x, l.leftGuide.y);
    v.line("right guide=(%d,%d)", l.rightGuide.x, l.rightGuide.y);
}

// Applies `change` to the red, green and blue values of every pixel, on straight (not
// premultiplied) values, and leaves the picture in the visual image format.
template <class Change> void ChangePixels(VisualImage& image, Change change) {
    if (image.isNull())
        return;
    // Converting to non-premultiplied ARGB32 first means a half-transparent pixel's colour is
    // changed at full strength rather than on values already scaled by alpha; the result goes back
    // to the visual format at the end.
    QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < straight.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(straight.scanLine(y));
        for (int x = 0; x < straight.width(); ++x) {
            const QRgb pixel = line[x];
            line[x] = qRgba(change(qRed(pixel)), change(qGreen(pixel)), change(qBlue(pixel)),
                            qAlpha(pixel));
        }
    }
    image = straight.convertToFormat(kVisualImageFormat);
}

template <class Change> void ChangeColor(RgbColor& color, Change change) {
    color = {change(color.red), change(color.green), change(color.blue)};
}

// Only reached for 7..9: 7 gives 1.1, 8 gives 1.2, 9 gives 1.3.
float DivisorOf(int cassetteColor) {
    return 1.0f + 0.1f * float(cassetteColor - 6);
}

// cassettecolor 1..6 subtracts 5 x value, 7..9 divides by 1 + 0.1 x (value - 6); 0 leaves all.
template <class Target> void DarkenBySetting(Target& target, int cassetteColor) {
    // Values outside 0..9 match neither range and leave the target unchanged, as 0 does. Example:
    // 4 subtracts 20, so a channel of 15 goes to 0; 8 divides a channel of 200 by 1.2, giving 166.
    if (cassetteColor >= 1 && cassetteColor <= 6)
        DarkenBySubtract(target, 5 * cassetteColor);
    else if (cassetteColor >= 7 && cassetteColor <= 9)
        DarkenByDivide(target, DivisorOf(cassetteColor));
}

// The transparent rectangle is relative to the cassette's position on the face, while the window
// is in face coordinates, so the window is shifted by the cassette point before intersecting.
// Example: cassette at (100,50) and window x1 = 120 make rect.x1 at least 20. A rectangle wholly
// outside the window ends with x2 < x1 or y2 < y1, which ComposeTapeWindow treats as empty.
void ClampTransparent(MapRect& rect, const DeckMap& map) {
    const MapPoint& c = map.cassette;
    const MapRect& w = map.cassetteWindow;
    rect.x1 = std::max(rect.x1, w.x1 - c.x);
    rect.x2 = std::min(rect.x2, w.x2 - c.x);
    rect.y1 = std::max(rect.y1, w.y1 - c.y);
    rect.y2 = std::min(rect.y2, w.y2 - c.y);
}

QFont TitleFont(const CassetteLayout& layout) {
    QFont font;
    // An empty or uninstalled family name falls back to the generic sans-serif family.
    if (!layout.fontName.isEmpty() && QFontDatabase::hasFamily(layout.fontName)) {
        font.setFamily(layout.fontName);
    } else {
        font.setStyleHint(QFont::SansSerif);
        font.setFamily(QStringLiteral("sans-serif"));
    }
    // The size is in pixels and at least 1, so a zero or negative font size still gives a usable
    // font.
    font.setPixelSize(std::max(1, layout.fontSize));
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    // 1, 2: one bit per pixel; 3, 4, 5: anti-aliased (an ARGB picture has no sub-pixel order).
    // The odd modes fit the glyphs to the pixel grid.
    const int mode = layout.antiAlias;
    // Modes 0 and above 5 keep the default strategy and hinting.
    if (mode == 1 || mode == 2)
        font.setStyleStrategy(QFont::NoAntialias);
    else if (mode >= 3 && mode <= 5)
        font.setStyleStrategy(QFont::PreferAntialias);
    if (mode == 1 || mode == 3 || mode == 5)
        font.setHintingPreference(QFont::PreferFullHinting);
    else if (mode == 2 || mode == 4)
        font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

void ScanCassetteLayout(const QByteArray& text, CassetteLayout& layout) {
    TemplateScan scan(text);
    DescribeCassetteLayout(layout, scan);
}

QByteArray FormatCassetteLayout(const CassetteLayout& layout) {
    TemplateFormat format;
    DescribeCassetteLayout(layout, format);
    return format.bytes();
}

QString ChooseCassetteSet(const QString& sideImage, const QString& defaultCassette) {
    // Example: ">TDK SA" gives "TDK SA"; a lone ">" is too short and, like a name without the
    // leading '>', gives the default set.
    if (sideImage.size() > 1 && sideImage.startsWith(QLatin1Char('>')))
        return sideImage.mid(1);
    return defaultCassette;
}

QString CassettePictureFile(const QString& setName) {
    return setName + QStringLiteral(".png");
}

QString CassetteLayoutFile(const QString& setName) {
    return setName + QStringLiteral(".txt");
}

void DarkenBySubtract(RgbColor& color, int d) {
    ChangeColor(color, [d](int value) { return std::max(0, value - d); });
}

void DarkenBySubtract(VisualImage& image, int d) {
    ChangePixels(image, [d](int value) { return std::max(0, value - d); });
}

void DarkenByDivide(RgbColor& color, float f) {
    ChangeColor(color, [f](int value) { return int(float(value) / f); });
}

void DarkenByDivide(VisualImage& image, float f) {
    ChangePixels(image, [f](int value) { return int(float(value) / f); });
}

void DarkenByCassetteColor(RgbColor& color, int cassetteColor) {
    DarkenBySetting(color, cassetteColor);
}

void DarkenByCassetteColor(VisualImage& image, int cassetteColor) {
    DarkenBySetting(image, cassetteColor);
}

void DrawCassetteTitles(VisualImage& picture, const CassetteLayout& layout,
                        const CassetteTitles& titles) {
    QPainter painter(&picture);
    // Uses the same modes as TitleFont: text anti-aliasing is on for 0 and for 3 and up, off for 1
    // and 2.
    painter.setRenderHint(QPainter::TextAntialiasing,
                          layout.antiAlias == 0 || layout.antiAlias >= 3);
    painter.setFont(TitleFont(layout));
    const RgbColor& c = layout.fontColor;
    painter.setPen(
        QColor(std::clamp(c.red, 0, 255), std::clamp(c.green, 0, 255), std::clamp(c.blue, 0, 255)));
    auto draw = [&](const MapPoint& at, const QString& text) {
        // Each title is laid out top-left in a box running from its point to the picture's right
        // edge, one line of fontSize + 1 pixels high.
        painter.drawText(QRect(at.x, at.y, picture.width() - at.x, layout.fontSize + 1),
                         Qt::AlignLeft | Qt::AlignTop, text);
    };
    draw(layout.cassetteTitle, titles.cassetteTitle);
    draw(layout.sideTitle, titles.sideTitle);
}

CassetteVisualResult ReadCassetteVisual(CassetteVisual& visual, const QString& folder,
                                        const QString& setName, const DeckMap& map,
                                        int cassetteColor, const CassetteTitles& titles) {
    const QString base = folder + QLatin1Char('/');
    // The picture is darkened before the titles are drawn, so the title text keeps the layout's
    // font colour undarkened.
    visual.cassette = LoadVisualImage(base + CassettePictureFile(setName));
    if (visual.cassette.isNull())
        return CassetteVisualResult::CassetteMissing;
    DarkenByCassetteColor(visual.cassette, cassetteColor);
    const QString layoutPath = base + CassetteLayoutFile(setName);
    // Without a layout file the newly loaded picture is dropped, so loaded() reports false.
    if (!QFile::exists(layoutPath)) {
        visual.cassette = {};
        return CassetteVisualResult::CassetteMissing;
    }
    CassetteLayout& layout = visual.layout;
    // Reset before scanning so that a file without an extensions line does not inherit the
    // previous set's tape-line bit; every other member keeps the previous set's value.
    layout.extensions = 0;
    const std::optional<QByteArray> text = ReadTemplateFile(layoutPath);
    // An unreadable layout returns with the new darkened picture kept, while the earlier layout
    // values and reel picture stay in place.
    if (!text)
        return CassetteVisualResult::LayoutUnreadable;
    ScanCassetteLayout(*text, layout);
    if (layout.reelRotation < 0 || layout.reelRotation > 4)
        layout.reelRotation = 4;
    ClampTransparent(layout.transparent, map);
    // Only this copy is darkened; layout.tapeColor stays as read, so formatting the layout writes
    // the file's own value.
    visual.tapeColor = layout.tapeColor;
    DarkenByCassetteColor(visual.tapeColor, cassetteColor);
    if (layout.showTitle == 1)
        DrawCassetteTitles(visual.cassette, layout, titles);
    // A set written on Windows may name its reel with '\' separators.
    VisualImage reel =
        LoadVisualImage(base + QString(layout.reel).replace(QLatin1Char('\\'), QLatin1Char('/')));
    // A missing reel picture clears the cassette picture as well, leaving loaded() false;
    // visual.reel is not touched on this path.
    if (reel.isNull()) {
        visual.cassette = {};
        return CassetteVisualResult::ReelMissing;
    }
    DarkenByCassetteColor(reel, cassetteColor);
    visual.reel = reel;
    return CassetteVisualResult::Loaded;
}

QString CassetteVisualMessage(CassetteVisualResult result) {
    // Loaded and LayoutUnreadable fall through to the default and give an empty string.
    switch (result) {
    case CassetteVisualResult::CassetteMissing:
        return QStringLiteral(
            "読み込むべきカセットヴィジュアルデータが見つかりません．\nカセットテープ"
            "の絵は出ません．");
    case CassetteVisualResult::ReelMissing:
        return QStringLiteral(
            "読み込むべきカセットリールデータが見つかりません．\nカセットテープの絵"
            "は出ません．");
    default:
        return {};
    }
}

namespace {

// The tape pack around (ux,uy): a filled disc, or a ring from the hub to the pack's edge with
// the tape lines running off toward the guides.
void DrawPack(QPainter& painter, const CassetteLayout& layout, const QColor& tape, QPointF centre,
              float radius, float hub, QPointF guide, int side) {
    // save and restore keep the pen, brush and anti-aliasing set here from reaching the reel
    // drawing that follows in ComposeTapeWindow.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (layout.tapeDrawMode == 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tape);
        painter.drawEllipse(centre, radius, radius);
        painter.restore();
        return;
    }
    // A pen of width R - rh whose stroke lies inside the circle of radius q = R - 1.
    const float width = radius - hub;
    const float q = hub + (radius - hub) - 1.0f;
    if (width > 0.0f) {
        painter.setPen(QPen(tape, width));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, q - width / 2.0f, q - width / 2.0f);
    }
    if (layout.extensions & 1) {
        // The tangent is taken on radius q - 1, that is radius - 2. side picks one of the two
        // touch points, 0 for the left reel and 1 for the right; a guide on or inside that circle
        // yields fewer than two points and no line.
        const TangentResult touch = TangentPoints(float(centre.x()), float(centre.y()), q - 1.0f,
                                                  float(guide.x()), float(guide.y()));
        if (touch.count == 2) {
            const FloatPoint& end = touch.points[size_t(side)];
            painter.setPen(QPen(tape, 1.0));
            painter.drawLine(QPoint(int(guide.x()), int(guide.y())),
                             QPoint(int(end.x), int(end.y)));
        }
    }
    painter.restore();
}

} // namespace

TapeWindowPicture ComposeTapeWindow(const DeckVisualData& deck, const CassetteVisual& cassette,
                                    const TapeWindowState& state) {
    const DeckMap& map = deck.map;
    const DeckImages& images = deck.images;
    const CassetteLayout& layout = cassette.layout;
    const MapRect& r = layout.transparent;
    // The rectangle is inclusive at both ends, so x1 = 10 and x2 = 49 give a width of 40. An
    // inverted rectangle, such as ClampTransparent can leave, or showCassette 0 returns a null
    // picture.
    if (map.showCassette == 0 || r.x2 < r.x1 || r.y2 < r.y1)
        return {};
    const int width = r.x2 - r.x1 + 1;
    const int height = r.y2 - r.y1 + 1;
    // The rectangle is relative to the cassette position, so adding that position gives its
    // top-left on the face.
    const QPoint at(r.x1 + map.cassette.x, r.y1 + map.cassette.y);
    // Face positions map into the picture by this offset.
    auto mapped = [&](const MapPoint& face) { return QPoint(face.x, face.y) - at; };

    QImage picture(width, height, kVisualImageFormat);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // The drawing order here is the layering: the face under the window first, then the dark lamp,
    // packs and reels, shafts, and finally the cassette picture on top.
    painter.drawImage(QPoint(0, 0), images.face, QRect(at, QSize(width, height)));
    if (state.powerOff)
        painter.drawImage(mapped(map.seeThroughLamp), images.lampOff);
    if (cassette.loaded()) {
        const QColor tape(std::clamp(cassette.tapeColor.red, 0, 255),
                          std::clamp(cassette.tapeColor.green, 0, 255),
                          std::clamp(cassette.tapeColor.blue, 0, 255));
        // The hub radius comes from the layout when the set turns its own reel picture (method
        // non-zero), otherwise from the deck map.
        const float hub = layout.method != 0 ? layout.reelRadius : map.reelRadius;
        const std::array<MapPoint, 2> reels{layout.leftReel, layout.rightReel};
        const std::array<MapPoint, 2> guides{layout.leftGuide, layout.rightGuide};
        const std::array<MapPoint, 2> deckReels{map.leftReel, map.rightReel};
        for (int i = 0; i < 2; ++i) {
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // Layout reel and guide points share the rectangle's cassette coordinates, so
            // subtracting x1 and y1 gives picture coordinates; the pack centre is the middle of
            // the reel picture placed there.
            const QPointF box(reels[i].x - r.x1, reels[i].y - r.y1);
            const QPointF centre =
                box + QPointF(cassette.reel.width() / 2.0f, cassette.reel.height() / 2.0f);
            DrawPack(painter, layout, tape, centre, state.packRadius[i], hub,
                     QPointF(guides[i].x - r.x1, guides[i].y - r.y1), i);
            // Method 0 shows the deck's own reel frames, with the frame clamped to 0..9; any other
            // method rotates the set's reel picture by angle degrees about its centre plus the
            // layout's shift.
            if (layout.method == 0) {
                painter.drawImage(mapped(deckReels[i]),
                                  images.reels[size_t(std::clamp(state.frame[i], 0, 9))]);
            } else {
                const QPointF pivot = centre + QPointF(layout.reelShiftX, layout.reelShiftY);
                painter.translate(pivot);
                painter.rotate(state.angle[i]);
                painter.translate(-pivot);
                painter.drawImage(box, cassette.reel);
            }
            painter.restore();
        }
    }
    painter.drawImage(mapped(map.leftShaft), images.shaft);
    painter.drawImage(mapped(map.rightShaft), images.shaft);
    if (cassette.loaded())
        painter.drawImage(QPoint(0, 0), cassette.cassette, QRect(r.x1, r.y1, width, height));
    painter.end();
    return {picture, at};
}

// Works in units of r about the centre: (h,m) is the offset scaled by 1/r and o its squared
// length, so o = 1 means the point lies on the circle and is returned itself. Example: centre
// (0,0), r 1, point (2,0) give o 4, s √3 and u = t = 0.5; m is 0, so the second branch returns
// (0.5, 0.866) and (0.5, −0.866).
TangentResult TangentPoints(float cx, float cy, float r, float px, float py) {
    TangentResult result;
    if (r == 0.0f)
        return result;
    const float h = (px - cx) / r;
    const float m = (py - cy) / r;
    const float o = h * h + m * m;
    if (o == 1.0f) {
        result.count = 1;
        result.points[0] = {px, py};
        return result;
    }
    if (o < 1.0f)
        return result;
    const float s = std::sqrt(o - 1.0f);
    const float u = (h - m * s) / o;
    const float t = (h + m * s) / o;
    result.count = 2;
    // With m non-zero, y follows from the tangent condition h·x + m·y = 1 in scaled units; at m =
    // 0 that division is impossible, so y is taken from the unit circle with opposite signs.
    if (m != 0.0f) {
        result.points[0] = {cx + r * u, cy + r * (1.0f - h * u) / m};
        result.points[1] = {cx + r * t, cy + r * (1.0f - h * t) / m};
    } else {
        const float k = std::sqrt(1.0f - u * u);
        result.points[0] = {cx + r * u, cy + r * k};
        result.points[1] = {cx + r * t, cy - r * k};
    }
    return result;
}

} // namespace reelhouse
