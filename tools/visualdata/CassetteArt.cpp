// The shipped cassette sets: a green-labelled normal tape (the default), a clear-shell ferric
// tape and a black chrome tape. Every set shares the hub positions of the deck's shafts.
#include "ArtKit.h"
#include "DeckArt.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainterPath>

namespace reelhouse::art {
namespace {

// Picture size in pixels; every shape in this file is placed in these coordinates.
constexpr int kWidth = 440;
constexpr int kHeight = 276;
// Radius of the holes cut at the deck's hub centres (kLeftHubX, kRightHubX, kHubY).
constexpr double kHubHole = 31.0;
// The window spans x 156 to 284 and y 96 to 152; WindowGlass cuts it and puts its scale along the
// bottom.
const QRectF kTapeWindow(156, 96, 128, 56);
// Guide posts near the bottom corners, drawn by ExposedTape and written into the layout as well.
constexpr MapPoint kLeftGuide{34, 236};
constexpr MapPoint kRightGuide{406, 236};

// Everything that differs between sets: the picture's colours and texts, plus the values LayoutOf
// copies into the layout unchanged.
struct CassetteStyle {
    QString name;
    QColor shell;
    bool clearShell; // a tinted see-through shell with only a label strip
    QColor label;
    QColor band;
    QColor bandText;
    QColor lines;
    QString brand;
    QString model;
    QString tapeType;
    QString minutes;
    QColor hub;
    RgbColor tape;
    RgbColor titleColor;
    int method;
    int reelRotation;
    float tapeRadius;
    int tapeDrawMode;
    int extensions;
    MapRect transparent;
};

std::array<CassetteStyle, 3> Styles() {
    // Styles are built anew on each call. Their order sets the order ShippedCassetteSets returns,
    // and the first one is named kDefaultCassetteSet.
    return {{
        {.name = kDefaultCassetteSet,
         .shell = QColor(34, 92, 62),
         .clearShell = false,
         .label = QColor(244, 238, 220),
         .band = QColor(26, 120, 72),
         .bandText = QColor(250, 250, 240),
         .lines = QColor(120, 170, 140),
         .brand = QStringLiteral("PONY"),
         .model = QStringLiteral("N60"),
         .tapeType = QStringLiteral("NORMAL POSITION  ·  TYPE I  ·  IEC I"),
         .minutes = QStringLiteral("60"),
         .hub = QColor(238, 236, 230),
         .tape = {74, 46, 30},
         .titleColor = {28, 40, 34},
         .method = 1,
         .reelRotation = 1,
         .tapeRadius = 84.0f,
         .tapeDrawMode = 1,
         .extensions = 0,
         .transparent = {92, 88, 348, 160}},
        // Packs and tape lines show through the whole shell; the deck's own reel frames turn.
        {.name = QStringLiteral("CLEAR FERRIC C90"),
         .shell = QColor(200, 214, 224),
         .clearShell = true,
         .label = QColor(236, 236, 232),
         .band = QColor(60, 70, 90),
         .bandText = QColor(236, 240, 246),
         .lines = QColor(150, 160, 180),
         .brand = QStringLiteral("REELHOUSE"),
         .model = QStringLiteral("FE C90"),
         .tapeType = QStringLiteral("FERRIC  ·  NORMAL BIAS 120µs EQ"),
         .minutes = QStringLiteral("90"),
         .hub = QColor(250, 250, 250),
         .tape = {96, 60, 38},
         .titleColor = {30, 36, 60},
         .method = 0,
         .reelRotation = 3,
         .tapeRadius = 88.0f,
         .tapeDrawMode = 1,
         .extensions = 1,
         .transparent = {26, 84, 414, 244}},
        // Filled packs behind a black shell.
        {.name = QStringLiteral("BLACK CHROME C60"),
         .shell = QColor(22, 22, 24),
         .clearShell = false,
         .label = QColor(30, 30, 33),
         .band = QColor(176, 178, 184),
         .bandText = QColor(20, 20, 22),
         .lines = QColor(90, 90, 96),
         .brand = QStringLiteral("CHROMA"),
         .model = QStringLiteral("CrO2 60"),
         .tapeType = QStringLiteral("HIGH POSITION  ·  TYPE II  ·  70µs EQ"),
         .minutes = QStringLiteral("60"),
         .hub = QColor(206, 208, 212),
         .tape = {34, 32, 36},
         .titleColor = {226, 226, 230},
         .method = 1,
         .reelRotation = 2,
         .tapeRadius = 84.0f,
         .tapeDrawMode = 0,
         .extensions = 0,
         .transparent = {92, 88, 348, 160}},
    }};
}

QString ReelFileOf(const CassetteStyle& style) {
    // Each set has its own reel picture named after it, such as "CLEAR FERRIC C90 reel.png";
    // LayoutOf and WriteCassetteSets both use this function, so the name they refer to and the
    // file they write match.
    return style.name + QStringLiteral(" reel.png");
}

CassetteLayout LayoutOf(const CassetteStyle& style) {
    // Fills what all sets share (title positions, font, anti-aliasing, guides, reel placement) and
    // copies the rest from the style.
    CassetteLayout l;
    l.cassetteTitle = {38, 42};
    l.sideTitle = {38, 66};
    l.fontName = QStringLiteral("Noto Sans CJK JP");
    l.fontSize = 17;
    l.fontColor = style.titleColor;
    l.antiAlias = 4;
    l.showTitle = 1;
    l.reel = ReelFileOf(style);
    // The reel picture's top-left corner is half its size up and left of each hub centre, so the
    // picture is centred on the hub.
    const int half = kHubPicture / 2;
    l.leftReel = {kLeftHubX - half, kHubY - half};
    l.rightReel = {kRightHubX - half, kHubY - half};
    l.reelShiftX = 0.0f;
    l.reelShiftY = 0.0f;
    l.reelRotation = style.reelRotation;
    l.reelRadius = kHubRadius;
    l.tapeRadius = style.tapeRadius;
    l.tapeDrawMode = style.tapeDrawMode;
    l.tapeColor = style.tape;
    l.transparent = style.transparent;
    l.method = style.method;
    l.extensions = style.extensions;
    l.leftGuide = kLeftGuide;
    l.rightGuide = kRightGuide;
    return l;
}

QPainterPath ShellOutline() {
    QPainterPath path;
    // The half-pixel inset puts the outline on pixel centres rather than on the picture's border.
    path.addRoundedRect(QRectF(0.5, 0.5, kWidth - 1, kHeight - 1), 12, 12);
    return path;
}

QPainterPath HeadPlate() {
    QPainterPath path;
    // A trapezoid from the bottom edge up to y 216, 268 pixels wide at the top and 308 at the
    // bottom.
    path.addPolygon(QPolygonF{QPointF(66, kHeight), QPointF(86, 216), QPointF(354, 216),
                              QPointF(374, kHeight)});
    path.closeSubpath();
    return path;
}

QPainterPath HeadOpenings() {
    QPainterPath path;
    // Two round holes at x 106 and 334, and three rectangles between them reaching the bottom
    // edge, the middle one widest.
    path.addEllipse(QPointF(106, 252), 8, 8);
    path.addEllipse(QPointF(334, 252), 8, 8);
    path.addRoundedRect(QRectF(142, 258, 22, 18), 2, 2);
    path.addRoundedRect(QRectF(206, 254, 28, 22), 2, 2);
    path.addRoundedRect(QRectF(276, 258, 22, 18), 2, 2);
    return path;
}

QPainterPath HubHoles() {
    QPainterPath path;
    path.addEllipse(QPointF(kLeftHubX, kHubY), kHubHole, kHubHole);
    path.addEllipse(QPointF(kRightHubX, kHubY), kHubHole, kHubHole);
    return path;
}

QPainterPath TapeWindow() {
    QPainterPath path;
    path.addRoundedRect(kTapeWindow, 6, 6);
    return path;
}

void Shell(QPainter& p, const CassetteStyle& s) {
    QLinearGradient body(0, 0, 0, kHeight);
    QColor top = s.shell.lighter(118);
    QColor bottom = s.shell.darker(120);
    // A clear shell keeps the gradient but lowers its alpha to 120 at the top and 150 at the
    // bottom, so what lies behind the picture shows through.
    if (s.clearShell) {
        top.setAlpha(120);
        bottom.setAlpha(150);
    }
    body.setColorAt(0.0, top);
    body.setColorAt(1.0, bottom);
    p.setPen(QPen(s.clearShell ? QColor(120, 130, 140, 220) : s.shell.darker(200), 1.2));
    p.setBrush(body);
    p.drawPath(ShellOutline());
    // Raised rim a few pixels inside the edge.
    p.setPen(QPen(QColor(255, 255, 255, s.clearShell ? 90 : 40), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(5.5, 5.5, kWidth - 11, kHeight - 11), 9, 9);
    // The head plate along the bottom edge.
    QColor plate = s.clearShell ? QColor(180, 194, 206, 170) : s.shell.darker(135);
    p.setPen(QPen(QColor(0, 0, 0, 110), 1.0));
    p.setBrush(plate);
    p.drawPath(HeadPlate());
}

void Label(QPainter& p, const CassetteStyle& s) {
    // A clear shell has only an 80-pixel strip at the top; the other shells are labelled from y 12
    // to 204.
    const QRectF label = s.clearShell ? QRectF(26, 12, 388, 80) : QRectF(26, 12, 388, 192);
    p.setPen(QPen(QColor(0, 0, 0, 90), 1.0));
    p.setBrush(s.label);
    p.drawRoundedRect(label, 6, 6);
    // Brand band across the top.
    const QRectF band(label.left(), label.top(), label.width(), 24);
    QPainterPath bandPath;
    // A rectangle over the band's lower half squares its bottom corners, so only the top corners
    // stay round; simplified merges the two shapes into one outline.
    bandPath.setFillRule(Qt::WindingFill);
    bandPath.addRoundedRect(band, 6, 6);
    bandPath.addRect(QRectF(band.left(), band.top() + 12, band.width(), 12));
    p.setPen(Qt::NoPen);
    p.setBrush(s.band);
    p.drawPath(bandPath.simplified());
    QFont brand = LabelFont(16, true, 3.0);
    brand.setItalic(true);
    p.setFont(brand);
    p.setPen(s.bandText);
    p.drawText(band.adjusted(12, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter, s.brand);
    p.setFont(LabelFont(13, true, 1.5));
    p.drawText(band.adjusted(12, 0, -12, 0), Qt::AlignRight | Qt::AlignVCenter, s.model);
    // Writing lines for the titles.
    p.setPen(QPen(s.lines, 1.0));
    // Both lines fall inside the clear shell's strip, which ends at y 92, so every set gets them.
    for (double y : {62.5, 86.5})
        p.drawLine(QPointF(label.left() + 10, y), QPointF(label.right() - 10, y));
    // A clear shell stops here, with no lower band, tape data or playing time.
    if (s.clearShell)
        return;
    // Lower band with the tape's data, and the playing time beside the right hub.
    const QRectF lower(label.left(), 168, label.width(), label.bottom() - 168);
    QPainterPath lowerPath;
    lowerPath.setFillRule(Qt::WindingFill);
    lowerPath.addRoundedRect(lower, 6, 6);
    lowerPath.addRect(QRectF(lower.left(), lower.top(), lower.width(), 12));
    p.setPen(Qt::NoPen);
    p.setBrush(s.band);
    p.drawPath(lowerPath.simplified());
    CentredText(p, lower, s.tapeType, s.bandText, LabelFont(10, true, 1.2));
    CentredText(p, QRectF(348, 100, 62, 34), s.minutes, s.band, LabelFont(28, true));
    CentredText(p, QRectF(348, 132, 62, 16), QStringLiteral("MIN"), s.band, LabelFont(10, true, 2));
    CentredText(p, QRectF(30, 100, 62, 48), QStringLiteral("◆"), s.band, LabelFont(26, true));
}

void WindowGlass(QPainter& p, const CassetteStyle& s) {
    // Clear the shell where the tape and hubs show through.
    p.save();
    // Clear mode makes every covered pixel fully transparent whatever the brush colour, punching
    // holes through shell and label; restore brings back normal composition.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(HubHoles());
    // A clear shell gets no separate window cut, since all of it is already see-through.
    if (!s.clearShell)
        p.drawPath(TapeWindow());
    p.drawPath(HeadOpenings());
    p.restore();
    if (!s.clearShell) {
        // A pane of clear plastic: a faint tint, a reflection and a printed scale.
        p.setPen(QPen(QColor(0, 0, 0, 140), 1.2));
        p.setBrush(QColor(220, 230, 240, 34));
        p.drawPath(TapeWindow());
        QLinearGradient shine(kTapeWindow.topLeft(), kTapeWindow.bottomRight());
        shine.setColorAt(0.0, QColor(255, 255, 255, 0));
        shine.setColorAt(0.45, QColor(255, 255, 255, 0));
        shine.setColorAt(0.5, QColor(255, 255, 255, 46));
        shine.setColorAt(0.58, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(shine);
        p.drawPath(TapeWindow());
        p.setPen(QPen(QColor(255, 255, 255, 130), 1.0));
        // Fifteen ticks 8 px apart across the window; every fourth one is 8 px tall and the rest
        // are 4.
        for (int i = 1; i < 16; ++i) {
            const double x = kTapeWindow.left() + i * 8.0;
            p.drawLine(QPointF(x, kTapeWindow.bottom() - (i % 4 == 0 ? 8 : 4)),
                       QPointF(x, kTapeWindow.bottom() - 1));
        }
    }
    // Rims of the hub holes.
    p.setPen(QPen(QColor(0, 0, 0, 150), 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(HubHoles());
}

void ExposedTape(QPainter& p, const CassetteStyle& s) {
    // The tape runs along the bottom edge, seen in the head openings, round the two guides.
    p.save();
    // The clip limits the tape line to the head openings that WindowGlass cleared.
    p.setClipPath(HeadOpenings().united(QPainterPath()));
    p.setPen(QPen(QColor(s.tape.red, s.tape.green, s.tape.blue), 4.0));
    // At y 268 the line crosses the three rectangular openings.
    p.drawLine(QPointF(40, 268), QPointF(400, 268));
    p.restore();
    // The guides are drawn after restore, so they are not clipped.
    for (const MapPoint& guide : {kLeftGuide, kRightGuide}) {
        p.setPen(QPen(QColor(0, 0, 0, 140), 1.0));
        p.setBrush(QColor(236, 236, 232));
        p.drawEllipse(QPointF(guide.x, guide.y), 5, 5);
    }
}

void Screws(QPainter& p) {
    int i = 0;
    // Four corner screws 16 px in and one at the bottom centre, their slot angles stepping by 37
    // degrees from 20: 20, 57, 94, 131, 168.
    for (QPointF at : {QPointF(16, 16), QPointF(kWidth - 16, 16), QPointF(16, kHeight - 16),
                       QPointF(kWidth - 16, kHeight - 16), QPointF(kWidth / 2.0, 236)})
        Screw(p, at, 5.5, 20.0 + 37.0 * i++);
}

QImage CassettePicture(const CassetteStyle& s) {
    QImage image = NewPicture(kWidth, kHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The order matters: WindowGlass clears holes through what Shell and Label painted, and the
    // tape and screws must come after the clearing to stay visible.
    Shell(p, s);
    Label(p, s);
    WindowGlass(p, s);
    ExposedTape(p, s);
    Screws(p);
    return image;
}

} // namespace

QStringList ShippedCassetteSets() {
    // Names come back in the order Styles lists them, the default set first.
    QStringList names;
    for (const CassetteStyle& style : Styles())
        names << style.name;
    return names;
}

bool WriteCassetteSets(const QString& folder) {
    // For each set, writes the cassette picture, the bytes from FormatCassetteLayout and the reel
    // picture, all into one folder.
    if (!QDir().mkpath(folder))
        return false;
    const QString base = folder + QLatin1Char('/');
    bool ok = true;
    for (const CassetteStyle& style : Styles()) {
        // Short-circuiting stops all writing at the first failed file, skipping later sets and
        // returning false; files already written stay.
        ok = ok && CassettePicture(style).save(base + CassettePictureFile(style.name), "PNG") &&
             SaveBytes(FormatCassetteLayout(LayoutOf(style)),
                       base + CassetteLayoutFile(style.name)) &&
             ReelHub(0.0, style.hub, true).save(base + ReelFileOf(style), "PNG");
    }
    return ok;
}

} // namespace reelhouse::art
