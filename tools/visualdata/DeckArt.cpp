/*
 * Renders every picture of a cassette-deck skin and writes them, with two deck map files, into one
 * folder. The geometry constants at the top feed both the drawing code and ShippedDeckMap, so
 * positions painted into the face and positions recorded in the map come from the same numbers.
 * Small painters (Key, Knob, VuMeter, ReelHub and others) each return one transparent QImage; Face
 * composes the panel and FaceLabels engraves its text. WriteDeckSet runs them all in a fixed
 * order, chaining every save with && so the first failed write skips all later saves.
 */
#include "DeckArt.h"

#include "ArtKit.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

namespace reelhouse::art {
namespace {

// Deck geometry, face pixels.
constexpr int kFaceWidth = 960;
constexpr int kFaceHeight = 520;
// Top-left of the cassette picture on the face; HubCentre adds each hub's offset to it.
constexpr QPoint kCassetteAt(50, 76);
// The recessed tape window; Face draws a door 6 px larger on every side around it.
constexpr QRect kCassetteWindow(40, 64, 460, 300);
// Clip area for the see-through lamp glow, also the crop rectangle for the lamp-off picture and
// the origin recorded as seeThroughLamp.
constexpr QRect kLampRect(144, 166, 252, 68);
constexpr QSize kVuSize(190, 126);
constexpr QPoint kVuLeft(530, 66);
constexpr QPoint kVuRight(730, 66);
constexpr QSize kTransportKey(84, 50);
constexpr QSize kSkipKey(60, 50);
// Shared y of the transport row and the skip row, so both key rows line up.
constexpr int kKeyRowY = 384;
constexpr QSize kKnob(30, 26);
constexpr int kKnobY = 275;
// Knob centre x for each of the three positions; knobs are placed half a knob width left of a
// stop, e.g. 560 - 15 = 545.
constexpr std::array<int, 3> kPbmodeStops{560, 625, 690};
constexpr std::array<int, 3> kVusrcStops{760, 825, 890};
constexpr QSize kSideButton(56, 28);
constexpr std::array<QPoint, 2> kSideAt{QPoint(540, 342), QPoint(612, 342)};
constexpr QSize kExitButton(58, 28);
constexpr QSize kPowerButton(110, 46);
constexpr QSize kToggle(84, 30);
constexpr QPoint kSleepAt(724, 14);
constexpr QPoint kLinksAt(820, 14);
constexpr int kShaftSize = 24;

const QColor kLabelColor(200, 200, 196);
const QColor kDimLabel(150, 150, 147);
const KeyStyle kKeyStyle{QColor(84, 86, 91), QColor(46, 48, 52), QColor(18, 18, 20)};
const KeyStyle kExitStyle{QColor(98, 100, 104), QColor(58, 60, 64), QColor(20, 20, 22)};
const KeyStyle kPowerStyle{QColor(112, 112, 116), QColor(66, 66, 70), QColor(20, 20, 22)};

// Face-space centre of a reel hub: the cassette origin (50, 76) plus the hub's x offset and kHubY.
QPoint HubCentre(int hubX) {
    return kCassetteAt + QPoint(hubX, kHubY);
}

// Pitch 94 is the 84 px key plus a 10 px gap; slot 4 gives x = 416.
QPoint TransportKeyAt(int i) {
    return QPoint(40 + i * 94, kKeyRowY);
}

// Pitch 66 is the 60 px skip key plus a 6 px gap; slot 5 gives x = 860.
QPoint SkipKeyAt(int i) {
    return QPoint(530 + i * 66, kKeyRowY);
}

// Indices 0 to 2 sit on the y = 342 row at 730, 793 and 856 (58 px buttons, 5 px gaps); index 3 is
// the larger power button at the bottom left, with its ON / OFF label at x = 160 just right of its
// 110 px width.
QPoint ExitAt(int i) {
    return i == 3 ? QPoint(40, 456) : QPoint(730 + i * 63, 342);
}

bool SavePng(const QImage& image, const QString& path) {
    return image.save(path, "PNG");
}

// ---- icons ----

enum class Icon { Eject, Rewind, Stop, Play, Search, Back, Forward };

// Draws a filled glyph of roughly 20 px centred on c; save and restore keep the caller's pen,
// brush and hints unchanged.
void DrawIcon(QPainter& p, QPointF c, Icon icon, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    auto triangle = [&](QPointF a, QPointF b, QPointF d) { p.drawPolygon(QPolygonF{a, b, d}); };
    switch (icon) {
    case Icon::Eject:
        triangle(c + QPointF(-9, 2), c + QPointF(9, 2), c + QPointF(0, -8));
        p.drawRect(QRectF(c + QPointF(-9, 5), QSizeF(18, 3.5)));
        break;
    case Icon::Rewind:
        triangle(c + QPointF(0, -7), c + QPointF(0, 7), c + QPointF(-10, 0));
        triangle(c + QPointF(10, -7), c + QPointF(10, 7), c + QPointF(0, 0));
        break;
    case Icon::Stop:
        p.drawRect(QRectF(c - QPointF(6.5, 6.5), QSizeF(13, 13)));
        break;
    case Icon::Play:
        triangle(c + QPointF(-6, -8), c + QPointF(-6, 8), c + QPointF(8, 0));
        break;
    // The magnifier is the one stroked glyph, so it swaps the fill for pens: a ring offset up-left
    // and a round-capped handle toward the lower right.
    case Icon::Search: {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(color, 2.4));
        p.drawEllipse(c + QPointF(-2, -2), 6, 6);
        p.setPen(QPen(color, 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(2.5, 2.5), c + QPointF(8, 8));
        break;
    }
    // Smaller double triangles than Rewind, since they sit on the 60 px skip keys.
    case Icon::Back:
        triangle(c + QPointF(0, -5), c + QPointF(0, 5), c + QPointF(-7, 0));
        triangle(c + QPointF(7, -5), c + QPointF(7, 5), c + QPointF(0, 0));
        break;
    case Icon::Forward:
        triangle(c + QPointF(0, -5), c + QPointF(0, 5), c + QPointF(7, 0));
        triangle(c + QPointF(-7, -5), c + QPointF(-7, 5), c + QPointF(0, 0));
        break;
    }
    p.restore();
}

// ---- keys ----

struct KeyFace {
    Icon icon;
    QString caption;
    QColor iconColor;
    // When set, a small green lamp is drawn at the key's top right, lit only in the down picture;
    // only Play sets it.
    bool lampWhenDown;
};

// Paints one key cap with its icon above its caption. The down picture shifts both by 3 px and
// dims them, so the pressed key reads as sunk. For a 50 px key the icon centre is at y = (50 - 4 -
// 13) / 2 + 3 = 19.5 and the caption box starts at y = 32.
QImage Key(QSize size, const KeyFace& face, bool down) {
    QImage image = NewPicture(size.width(), size.height());
    QPainter p(&image);
    KeyCap(p, QRectF(0, 0, size.width(), size.height()), kKeyStyle, down, 5);
    const double shift = down ? 3.0 : 0.0;
    const double captionHeight = 13;
    DrawIcon(p, QPointF(size.width() / 2.0, (size.height() - 4 - captionHeight) / 2.0 + 3 + shift),
             face.icon, down ? face.iconColor.darker(115) : face.iconColor);
    CentredText(
        p, QRectF(0, size.height() - 4 - captionHeight - 1 + shift, size.width(), captionHeight),
        face.caption, down ? kDimLabel : kLabelColor, LabelFont(9, true, 0.8));
    if (face.lampWhenDown)
        Lamp(p, QPointF(size.width() - 10, 9 + shift), 3, QColor(80, 230, 110), down);
    return image;
}

// Entries are indexed by switch number, both here and in WriteDeckSet, so their order has to
// follow the switch constants: transport keys, six skip keys from back 3 MIN to forward 3 MIN,
// then Search.
std::array<KeyFace, kDeckSwitchCount> KeyFaces() {
    const QColor light(226, 226, 220);
    const QColor green(120, 226, 140);
    return {{
        {Icon::Eject, QStringLiteral("EJECT"), light, false},
        {Icon::Rewind, QStringLiteral("REWIND"), light, false},
        {Icon::Stop, QStringLiteral("STOP"), light, false},
        {Icon::Play, QStringLiteral("PLAY"), green, true},
        {Icon::Back, QStringLiteral("3 MIN"), light, false},
        {Icon::Back, QStringLiteral("30 SEC"), light, false},
        {Icon::Back, QStringLiteral("5 SEC"), light, false},
        {Icon::Forward, QStringLiteral("5 SEC"), light, false},
        {Icon::Forward, QStringLiteral("30 SEC"), light, false},
        {Icon::Forward, QStringLiteral("3 MIN"), light, false},
        {Icon::Search, QStringLiteral("SEARCH"), light, false},
    }};
}

// Switch numbers from kRew3Min to kFfwd3Min take the narrow skip key; all others take the
// transport size.
QSize SwitchSize(int which) {
    return which >= kRew3Min && which <= kFfwd3Min ? kSkipKey : kTransportKey;
}

// The four transport keys use their own switch number as the slot, and Search is pinned to slot 4.
// Every other switch is placed in the skip row by its offset from kRew3Min, so kRew3Min lands at x
// = 530 and the next at 596.
QPoint SwitchAt(int which) {
    switch (which) {
    case kEject:
    case kRewind:
    case kStop:
    case kPlay:
        return TransportKeyAt(which);
    case kSearch:
        return TransportKeyAt(4);
    default:
        return SkipKeyAt(which - kRew3Min);
    }
}

QImage Knob() {
    QImage image = NewPicture(kKnob.width(), kKnob.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(3, 2, kKnob.width() - 6, kKnob.height() - 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawRoundedRect(body.translated(1, 3), 4, 4);
    QLinearGradient metal(body.topLeft(), body.topRight());
    metal.setColorAt(0.0, QColor(150, 152, 156));
    metal.setColorAt(0.35, QColor(238, 238, 236));
    metal.setColorAt(0.65, QColor(196, 197, 198));
    metal.setColorAt(1.0, QColor(120, 122, 126));
    p.setBrush(metal);
    p.setPen(QPen(QColor(30, 30, 32), 1.0));
    p.drawRoundedRect(body, 4, 4);
    p.setPen(QPen(QColor(70, 72, 76, 200), 1.0));
    for (int i = -1; i <= 1; ++i) {
        const double x = body.center().x() + i * 4.0;
        p.drawLine(QPointF(x, body.top() + 5), QPointF(x, body.bottom() - 5));
    }
    return image;
}

// State 0 draws the lamp unlit, 1 lit amber, 2 lit green; only state 2 changes the colour.
QImage SideButton(int state) {
    QImage image = NewPicture(kSideButton.width(), kSideButton.height());
    QPainter p(&image);
    KeyCap(p, QRectF(0, 0, kSideButton.width(), kSideButton.height()), kExitStyle, false, 4);
    const QColor lit = state == 2 ? QColor(90, 235, 120) : QColor(255, 176, 60);
    Lamp(p, QPointF(kSideButton.width() / 2.0, 11), 4.2, lit, state != 0);
    return image;
}

// Only which in 0 to 3 is valid, since it indexes kCaptions. Index 3 gets the larger power size,
// its own style and a power symbol beside the caption.
QImage ExitButton(int which, bool down) {
    static const std::array<QString, 4> kCaptions{QStringLiteral("PITCH"), QStringLiteral("INDEX"),
                                                  QStringLiteral("TEST"), QStringLiteral("POWER")};
    const QSize size = which == 3 ? kPowerButton : kExitButton;
    QImage image = NewPicture(size.width(), size.height());
    QPainter p(&image);
    KeyCap(p, QRectF(0, 0, size.width(), size.height()), which == 3 ? kPowerStyle : kExitStyle,
           down, 5);
    const double shift = down ? 3.0 : 0.0;
    if (which == 3) {
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(22, 20 + shift);
        p.setPen(QPen(down ? QColor(150, 60, 50) : QColor(235, 80, 60), 2.4, Qt::SolidLine,
                      Qt::RoundCap));
        // The arc starts at 120 degrees and sweeps 300 degrees counter-clockwise to 60, leaving a
        // 60 degree gap centred at 12 o'clock for the stroke below.
        p.drawArc(QRectF(c - QPointF(8, 8), QSizeF(16, 16)), 120 * 16, 300 * 16);
        // The stroke runs from 10 px above the centre down to 1 px above it, through the gap in
        // the ring.
        p.drawLine(c + QPointF(0, -10), c + QPointF(0, -1));
        CentredText(p, QRectF(34, 4 + shift, size.width() - 40, size.height() - 12), kCaptions[3],
                    down ? kDimLabel : kLabelColor, LabelFont(13, true, 2.0));
    } else {
        CentredText(p, QRectF(0, 1 + shift, size.width(), size.height() - 6), kCaptions[which],
                    down ? kDimLabel : kLabelColor, LabelFont(10, true, 1.0));
    }
    return image;
}

// A latching switch shows its lamp and is drawn pressed in while on; a lamp-only switch keeps its
// cap up.
QImage Toggle(const QString& caption, const QColor& lit, bool on, bool latching) {
    QImage image = NewPicture(kToggle.width(), kToggle.height());
    QPainter p(&image);
    // Only a latching switch sinks its cap; a lamp-only switch shows on purely through its lamp
    // and brighter caption.
    const bool down = on && latching;
    KeyCap(p, QRectF(0, 0, kToggle.width(), kToggle.height()), kExitStyle, down, 5);
    const double shift = down ? 3.0 : 0.0;
    Lamp(p, QPointF(14, 13 + shift), 4, lit, on);
    CentredText(p, QRectF(22, 1 + shift, kToggle.width() - 26, kToggle.height() - 6), caption,
                on ? QColor(235, 235, 230) : kLabelColor, LabelFont(10, true, 1.2));
    return image;
}

// ---- VU meter ----

// Needle angle in degrees from upright for a level in dB; the scale is compressed toward its
// quiet end like a real VU meter's.
double NeedleAngle(double decibels) {
    // Maps -20 dB to -40 degrees and +5 dB to +40, clamping beyond them. The exponent bends the
    // curve: 0 dB gives 0.8^1.3 ≈ 0.748, about 19.8 degrees, and -10 dB gives 0.4^1.3 ≈ 0.30,
    // about -15.7 degrees.
    const double p = std::pow(std::clamp((decibels + 20.0) / 25.0, 0.0, 1.0), 1.3);
    return -40.0 + 80.0 * p;
}

// Degrees are measured clockwise from straight up because screen y grows downward: 0 puts the
// point radius above the pivot and 90 puts it radius to the right.
QPointF OnArc(QPointF pivot, double radius, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    return pivot + QPointF(radius * std::sin(a), -radius * std::cos(a));
}

// Index 0 rests the needle at -43 degrees, just below the scale's low end; 1 to 18 take their
// level from kLevels; 19 pins it at 44 degrees, past the top, and lights the PK lamp; 20 is the
// unlit meter, with darker glass, ink and red and the needle at rest as for 0.
QImage VuMeter(int index) {
    const bool off = index == 20;
    QImage image = NewPicture(kVuSize.width(), kVuSize.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0, 0, kVuSize.width(), kVuSize.height());
    QLinearGradient bezel(frame.topLeft(), frame.bottomLeft());
    bezel.setColorAt(0.0, QColor(40, 40, 42));
    bezel.setColorAt(1.0, QColor(12, 12, 13));
    p.setPen(QPen(QColor(0, 0, 0), 1.0));
    p.setBrush(bezel);
    p.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);

    const QRectF window(8, 8, kVuSize.width() - 16, kVuSize.height() - 16);
    QLinearGradient light(window.topLeft(), window.bottomLeft());
    if (off) {
        light.setColorAt(0.0, QColor(74, 66, 52));
        light.setColorAt(1.0, QColor(46, 41, 32));
    } else {
        light.setColorAt(0.0, QColor(255, 240, 200));
        light.setColorAt(1.0, QColor(236, 200, 132));
    }
    p.setBrush(light);
    p.setPen(QPen(QColor(0, 0, 0, 200), 1.0));
    p.drawRoundedRect(window, 4, 4);
    // Clipping to the glass keeps the scale, the needle and the hood from spilling onto the bezel.
    p.setClipRect(window.adjusted(1, 1, -1, -1));

    // The pivot lies below the 126 px picture, so only the top of the needle's sweep is visible
    // through the window.
    const QPointF pivot(kVuSize.width() / 2.0, 142);
    const QColor ink = off ? QColor(30, 27, 22) : QColor(34, 30, 26);
    const QColor red = off ? QColor(90, 40, 30) : QColor(200, 40, 30);
    // Scale arc, the peak zone in red.
    p.setBrush(Qt::NoBrush);
    const double arcRadius = 96;
    const QRectF arcBox(pivot - QPointF(arcRadius, arcRadius),
                        QSizeF(2 * arcRadius, 2 * arcRadius));
    // Converts the clockwise-from-up angles to Qt's convention: starting at 90 - to and sweeping
    // to - from counter-clockwise ends at from. For -40 to 19.8 that is a start of 70.2 degrees
    // and a span of 59.8. The casts to int truncate.
    auto arc = [&](double from, double to, const QPen& pen) {
        p.setPen(pen);
        // Qt angles: counter-clockwise from 3 o'clock, in 1/16 degree.
        p.drawArc(arcBox, int((90.0 - to) * 16), int((to - from) * 16));
    };
    arc(NeedleAngle(-20), NeedleAngle(0), QPen(ink, 1.4));
    // The thick red band covers 0 to +5 dB, drawn over the end of the ink line.
    arc(NeedleAngle(0), NeedleAngle(5), QPen(red, 5.0, Qt::SolidLine, Qt::FlatCap));
    struct Mark {
        double db;
        const char* label;
    };
    // Marks with a label get a 9 px tick and a number 18 px beyond the arc; unlabelled marks get a
    // 5 px tick only.
    static constexpr Mark kMarks[] = {{-20, "20"},   {-15, nullptr}, {-10, "10"},  {-7, "7"},
                                      {-5, "5"},     {-4, nullptr},  {-3, "3"},    {-2, nullptr},
                                      {-1, nullptr}, {0, "0"},       {1, nullptr}, {2, nullptr},
                                      {3, "3"},      {4, nullptr},   {5, nullptr}};
    for (const Mark& mark : kMarks) {
        const double a = NeedleAngle(mark.db);
        // Strictly positive levels are red and get a + sign; 0 dB itself stays in ink.
        const QColor color = mark.db > 0 ? red : ink;
        const double length = mark.label ? 9 : 5;
        p.setPen(QPen(color, mark.label ? 1.6 : 1.1));
        p.drawLine(OnArc(pivot, arcRadius, a), OnArc(pivot, arcRadius + length, a));
        if (mark.label) {
            const QPointF at = OnArc(pivot, arcRadius + 18, a);
            CentredText(p, QRectF(at - QPointF(11, 7), QSizeF(22, 14)),
                        (mark.db > 0 ? QStringLiteral("+") : QString()) +
                            QString::fromLatin1(mark.label),
                        color, LabelFont(10, true));
        }
    }
    CentredText(p, QRectF(0, 62, kVuSize.width(), 22), QStringLiteral("VU"), ink,
                LabelFont(17, true, 1.0));
    // Peak lamp.
    Lamp(p, QPointF(window.right() - 14, window.top() + 14), 3.6, QColor(255, 60, 40), index == 19);
    CentredText(p, QRectF(window.right() - 34, window.top() + 6, 14, 14), QStringLiteral("PK"), ink,
                LabelFont(7, true));

    // Needle with its shadow on the scale.
    double angle = -43.0;
    // Levels in dB for needle indices 1 to 18: index 1 is -20 dB at -40 degrees, index 13 is 0 dB
    // at about 19.8 degrees, index 18 is +5 dB at 40 degrees.
    static constexpr double kLevels[19] = {-100, -20, -15, -12.5, -10, -8.5, -7, -6, -5, -4,
                                           -3,   -2,  -1,  0,     1,   2,    3,  4,  5};
    if (index >= 1 && index <= 18)
        angle = NeedleAngle(kLevels[index]);
    else if (index == 19)
        angle = 44.0;
    // The needle runs from radius 40 to 114, past the scale arc at 96 and out to the labels.
    const QPointF tip = OnArc(pivot, 114, angle);
    const QPointF base = OnArc(pivot, 40, angle);
    p.setPen(QPen(QColor(0, 0, 0, 45), 2.0, Qt::SolidLine, Qt::RoundCap));
    // A faint copy offset by (3, 3) reads as the needle's shadow on the scale card.
    p.drawLine(base + QPointF(3, 3), tip + QPointF(3, 3));
    p.setPen(QPen(QColor(20, 20, 20), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(base, tip);
    p.setPen(QPen(QColor(200, 30, 20), 1.6, Qt::SolidLine, Qt::RoundCap));
    // Only the last 14 px of the needle, from radius 100 out, are red.
    p.drawLine(OnArc(pivot, 100, angle), tip);

    // The hood over the needle's pivot.
    QRadialGradient hood(pivot - QPointF(0, 30), 60);
    hood.setColorAt(0.0, QColor(60, 60, 62));
    hood.setColorAt(1.0, QColor(14, 14, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(hood);
    // A 50 px circle around the pivot, which lies below the picture, so only its top cap shows,
    // covering the needle's base from y = 92 down.
    p.drawEllipse(pivot, 50, 50);
    // Glass reflection.
    QLinearGradient glass(window.topLeft(), window.topLeft() + QPointF(80, 60));
    // The reflection is dimmer on the unlit meter so the off glass does not look lit.
    glass.setColorAt(0.0, QColor(255, 255, 255, off ? 18 : 60));
    glass.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(glass);
    p.drawRect(window);
    return image;
}

// ---- reels and shafts ----

QImage Shaft() {
    // Three rounded teeth 120 degrees apart around a domed centre; ShippedDeckMap places this 24
    // px picture so its centre falls on the hub centre.
    QImage image = NewPicture(kShaftSize, kShaftSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(kShaftSize / 2.0, kShaftSize / 2.0);
    p.setPen(QPen(QColor(40, 40, 40), 1.0));
    p.setBrush(QColor(190, 192, 194));
    for (int i = 0; i < 3; ++i) {
        p.save();
        p.translate(c);
        p.rotate(i * 120.0);
        p.drawRoundedRect(QRectF(-2.2, -11, 4.4, 8), 1.2, 1.2);
        p.restore();
    }
    QRadialGradient metal(c - QPointF(2.5, 2.5), 10);
    metal.setColorAt(0.0, QColor(250, 250, 248));
    metal.setColorAt(1.0, QColor(120, 122, 126));
    p.setBrush(metal);
    p.drawEllipse(c, 6.5, 6.5);
    p.setBrush(QColor(60, 60, 62));
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, 1.8, 1.8);
    return image;
}

// ---- face ----

void FaceLabels(QPainter& p) {
    // Engraves all fixed face text. Captions are centred in boxes derived from the same constants
    // as the parts they name, e.g. each slider caption is 60 px wide centred on its stop.
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(LabelFont(24, true, 5.0));
    p.setPen(QColor(232, 232, 226));
    p.drawText(QRectF(40, 12, 260, 34), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("REELHOUSE"));
    p.setFont(LabelFont(11, false, 2.6));
    p.setPen(kDimLabel);
    p.drawText(QRectF(306, 12, 330, 34), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("STEREO CASSETTE DECK   RH-1000"));
    // Separator groove under the title strip.
    p.setPen(QPen(QColor(0, 0, 0, 140), 1.0));
    p.drawLine(QPointF(24, 54.5), QPointF(kFaceWidth - 24, 54.5));
    p.setPen(QPen(QColor(255, 255, 255, 40), 1.0));
    p.drawLine(QPointF(24, 55.5), QPointF(kFaceWidth - 24, 55.5));

    const QFont small = LabelFont(10, true, 1.6);
    CentredText(p, QRectF(kVuLeft.x(), 194, kVuSize.width(), 14), QStringLiteral("L"), kDimLabel,
                small);
    CentredText(p, QRectF(kVuRight.x(), 194, kVuSize.width(), 14), QStringLiteral("R"), kDimLabel,
                small);
    CentredText(p, QRectF(530, 248, 190, 14), QStringLiteral("REVERSE MODE"), kLabelColor, small);
    CentredText(p, QRectF(730, 248, 190, 14), QStringLiteral("VU SOURCE"), kLabelColor, small);
    static const std::array<QString, 3> kModes{QStringLiteral("A / B"), QStringLiteral("A to B"),
                                               QStringLiteral("CONT")};
    static const std::array<QString, 3> kSources{QStringLiteral("TAPE"), QStringLiteral("AUX"),
                                                 QStringLiteral("OFF")};
    const QFont tiny = LabelFont(9, true, 0.6);
    for (int i = 0; i < 3; ++i) {
        CentredText(p, QRectF(kPbmodeStops[i] - 30, 304, 60, 12), kModes[i], kDimLabel, tiny);
        CentredText(p, QRectF(kVusrcStops[i] - 30, 304, 60, 12), kSources[i], kDimLabel, tiny);
    }
    CentredText(p, QRectF(kSideAt[0].x(), 328, kSideButton.width(), 12), QStringLiteral("SIDE A"),
                kLabelColor, tiny);
    CentredText(p, QRectF(kSideAt[1].x(), 328, kSideButton.width(), 12), QStringLiteral("SIDE B"),
                kLabelColor, tiny);
    CentredText(p, QRectF(730, 328, 184, 12), QStringLiteral("EXIT TO PHASE"), kLabelColor, tiny);
    CentredText(p, QRectF(530, 366, 390, 14), QStringLiteral("◀◀  SKIP  ▶▶"), kDimLabel, tiny);
    p.setFont(tiny);
    p.setPen(kDimLabel);
    p.drawText(QRectF(160, 456, 200, 40), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("ON / OFF"));

    // Maker's plate.
    Recess(p, QRectF(530, 456, 390, 46), 6, QColor(30, 30, 32));
    CentredText(p, QRectF(530, 460, 390, 20), QStringLiteral("リールハウス"), QColor(214, 190, 140),
                JapaneseFont(14));
    CentredText(p, QRectF(530, 480, 390, 16),
                QStringLiteral("AUTO REVERSE  ·  3 SPEED SKIP  ·  VU"), kDimLabel,
                LabelFont(9, false, 1.4));
}

// With lampLit the glow behind the tape window is painted; WriteDeckSet saves that version as the
// face and crops the unlit version at kLampRect as the lamp-off picture.
QImage Face(bool lampLit) {
    QImage face(kFaceWidth, kFaceHeight, QImage::Format_ARGB32_Premultiplied);
    BrushedMetal(face, face.rect(), QColor(64, 65, 68), 7.0, 1966);
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sheen(0, 0, 0, kFaceHeight);
    sheen.setColorAt(0.0, QColor(255, 255, 255, 26));
    sheen.setColorAt(0.45, QColor(255, 255, 255, 0));
    sheen.setColorAt(1.0, QColor(0, 0, 0, 60));
    p.fillRect(face.rect(), sheen);
    p.setPen(QPen(QColor(255, 255, 255, 80), 1.0));
    p.drawLine(QPointF(0, 0.5), QPointF(kFaceWidth, 0.5));
    p.setPen(QPen(QColor(0, 0, 0, 200), 2.0));
    p.drawRect(QRectF(1, 1, kFaceWidth - 2, kFaceHeight - 2));
    for (QPointF at : {QPointF(14, 14), QPointF(kFaceWidth - 14, 14), QPointF(14, kFaceHeight - 14),
                       QPointF(kFaceWidth - 14, kFaceHeight - 14)})
        Screw(p, at, 5, 35);

    // The cassette well behind its door, lit from behind the tape window.
    const QRectF door = QRectF(kCassetteWindow).adjusted(-6, -6, 6, 6);
    Recess(p, door, 10, QColor(28, 28, 30));
    Recess(p, QRectF(kCassetteWindow), 6, QColor(13, 13, 15));
    if (lampLit) {
        p.save();
        // The 2 px inset keeps the glow inside the recess edge.
        p.setClipRect(kLampRect.adjusted(2, 2, -2, -2));
        const QPointF c = QRectF(kLampRect).center();
        p.translate(c);
        // Squashing y by 0.27 turns the 124 px radius into about 33.5, so the ellipse roughly
        // fills the 252 by 68 lamp rectangle.
        p.scale(1.0, 0.27);
        QRadialGradient glow(QPointF(0, 0), 124);
        glow.setColorAt(0.0, QColor(255, 222, 160, 230));
        glow.setColorAt(0.55, QColor(255, 190, 110, 120));
        glow.setColorAt(1.0, QColor(255, 170, 90, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(0, 0), 124, 124);
        p.restore();
    }

    // Seats of the meters, the slider, the lever slots and the keys.
    for (QPoint at : {kVuLeft, kVuRight})
        Recess(p, QRectF(at, kVuSize).adjusted(-3, -3, 3, 3), 9, QColor(10, 10, 11));
    Recess(p, QRectF(530, 212, 390, 28), 6, QColor(34, 34, 36));
    // The recess here matches sliderEnter in ShippedDeckMap exactly: 530 to 919 across and 212 to
    // 239 down.
    CentredText(p, QRectF(530, 212, 390, 28), QStringLiteral("VU LEVEL  ◂  ▸"),
                QColor(120, 120, 118), LabelFont(9, true, 2.0));
    for (const auto& stops : {kPbmodeStops, kVusrcStops})
        Recess(p, QRectF(stops[0] - 12, 282, stops[2] - stops[0] + 24, 12), 6, QColor(12, 12, 13));
    // Five 84 px keys at 94 px pitch span 470 px; with 6 px of margin on each side the seat runs
    // from 34 to 506.
    Recess(p, QRectF(34, kKeyRowY - 6, 5 * 94 - 10 + 12, kTransportKey.height() + 12), 8,
           QColor(24, 24, 26));
    // Six 60 px keys at 66 px pitch span 390 px; with margins the seat runs from 524 to 926.
    Recess(p, QRectF(524, kKeyRowY - 6, 6 * 66 - 6 + 12, kSkipKey.height() + 12), 8,
           QColor(24, 24, 26));
    FaceLabels(p);
    return face;
}

QImage Crop(const QImage& image, const QRect& rect) {
    return image.copy(rect);
}

} // namespace

// Builds the hub as one path: the rim ring, the inner ring, six spokes cut back at the core, and
// six teeth reaching into the core hole. Spokes sit 30 degrees off the teeth, so the whole shape
// repeats every 60 degrees. The painter is rotated about the picture centre first, so every part
// turns by angle.
QImage ReelHub(double angle, const QColor& plastic, bool clampMark) {
    QImage image = NewPicture(kHubPicture, kHubPicture);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(kHubPicture / 2.0, kHubPicture / 2.0);
    p.rotate(angle);
    const QColor edge = plastic.darker(170);
    QPainterPath body;
    body.addEllipse(QPointF(0, 0), kHubRadius, kHubRadius);
    QPainterPath hollow;
    hollow.addEllipse(QPointF(0, 0), kHubRadius - 4.5, kHubRadius - 4.5);
    QPainterPath inner;
    inner.addEllipse(QPointF(0, 0), 17.5, 17.5);
    QPainterPath core;
    core.addEllipse(QPointF(0, 0), 13.5, 13.5);
    QPainterPath spokes;
    for (int i = 0; i < 6; ++i) {
        QPainterPath spoke;
        // Each spoke reaches from 2 px inside the rim to radius 12; subtracting the core below
        // trims it to 13.5.
        spoke.addRect(QRectF(-2.6, -kHubRadius + 2, 5.2, kHubRadius - 14));
        spokes.addPath(QTransform().rotate(i * 60.0 + 30.0).map(spoke));
    }
    QPainterPath teeth;
    for (int i = 0; i < 6; ++i) {
        QPainterPath tooth;
        tooth.addRoundedRect(QRectF(-1.9, -14.5, 3.8, 5.0), 1.0, 1.0);
        teeth.addPath(QTransform().rotate(i * 60.0).map(tooth));
    }
    const QPainterPath shape =
        (body - hollow).united(inner - core).united(spokes - core).united(teeth);
    QRadialGradient shade(QPointF(-8, -8), 40);
    shade.setColorAt(0.0, plastic.lighter(112));
    shade.setColorAt(1.0, plastic.darker(118));
    p.setPen(QPen(edge, 0.9));
    p.setBrush(shade);
    p.drawPath(shape.simplified());
    // The rim mark breaks the hub's symmetry, so it shows where a turning hub stands.
    if (clampMark) {
        p.setPen(Qt::NoPen);
        p.setBrush(edge);
        p.drawRect(QRectF(-4, -kHubRadius + 0.5, 8, 3.2));
    }
    return image;
}

// Rectangles here are inclusive corners {left, top, right, bottom}, which is why the side areas
// use width - 1 and the window uses QRect's right and bottom. Side A's enter area is 540, 342,
// 595, 369.
DeckMap ShippedDeckMap() {
    DeckMap m;
    m.vuLeft = {kVuLeft.x(), kVuLeft.y()};
    m.vuRight = {kVuRight.x(), kVuRight.y()};
    m.sliderVisible = 0;
    m.sliderOrientation = 0;
    m.sliderPoint = 0;
    // The three slider areas nest: slider inside sliderEnter inside sliderLeave, each a few pixels
    // wider on every side.
    m.slider = {536, 214, 914, 238};
    m.sliderEnter = {530, 212, 919, 239};
    m.sliderLeave = {520, 204, 930, 248};
    m.showVu = 1;
    for (int i = 0; i < kDeckSwitchCount; ++i)
        m.switches[i] = {SwitchAt(i).x(), SwitchAt(i).y()};
    m.swButton = 0;
    m.show3Min = m.show30Sec = m.show5Sec = m.showSearch = 1;
    for (int i = 0; i < 3; ++i) {
        // Knob pictures go half their width left of the stop, at y = kKnobY; the enter areas are
        // 60 by 50 around each stop.
        m.pbmode[i] = {kPbmodeStops[i] - kKnob.width() / 2, kKnobY};
        m.vusrc[i] = {kVusrcStops[i] - kKnob.width() / 2, kKnobY};
        m.pbmodeEnter[i] = {kPbmodeStops[i] - 30, 268, kPbmodeStops[i] + 30, 318};
        m.vusrcEnter[i] = {kVusrcStops[i] - 30, 268, kVusrcStops[i] + 30, 318};
    }
    m.showPbmode = m.showVusrc = 1;
    for (int i = 0; i < 2; ++i) {
        m.side[i] = {kSideAt[i].x(), kSideAt[i].y()};
        m.sideEnter[i] = {kSideAt[i].x(), kSideAt[i].y(), kSideAt[i].x() + kSideButton.width() - 1,
                          kSideAt[i].y() + kSideButton.height() - 1};
    }
    m.showSide = 1;
    m.sideButtonLight = 0;
    for (int i = 0; i < 4; ++i)
        m.exits[i] = {ExitAt(i).x(), ExitAt(i).y()};
    m.cassette = {kCassetteAt.x(), kCassetteAt.y()};
    m.cassetteWindow = {kCassetteWindow.left(), kCassetteWindow.top(), kCassetteWindow.right(),
                        kCassetteWindow.bottom()};
    const QPoint left = HubCentre(kLeftHubX);
    const QPoint right = HubCentre(kRightHubX);
    // Shaft and reel pictures are placed by their top-left corners, so half their size is
    // subtracted from the hub centre.
    m.leftShaft = {left.x() - kShaftSize / 2, left.y() - kShaftSize / 2};
    m.rightShaft = {right.x() - kShaftSize / 2, right.y() - kShaftSize / 2};
    m.seeThroughLamp = {kLampRect.x(), kLampRect.y()};
    m.leftReel = {left.x() - kHubPicture / 2, left.y() - kHubPicture / 2};
    m.rightReel = {right.x() - kHubPicture / 2, right.y() - kHubPicture / 2};
    m.reelRadius = kHubRadius;
    m.showCassette = 1;
    // Enables the four optional features whose fields follow.
    m.extensions = kSleepSwitch | kIndexList | kWindowCaptions | kLinksSwitch;

    m.sleep = {kSleepAt.x(), kSleepAt.y()};
    m.sleepLock = 0;
    m.indexColumnText = {QStringLiteral("ARTIST"), QStringLiteral("TITLE"),
                         QStringLiteral("CHANNELS"), QStringLiteral("STATE"),
                         QStringLiteral("NOTE")};
    // One width per column text, in the same order.
    m.indexColumnWidth = {150, 220, 90, 90, 380};
    m.windowCaption = {QStringLiteral("リールハウス [ヴィジュアルフェーズ]"),
                       QStringLiteral("リールハウス [ヴィジュアルフェーズ] インデックス")};
    m.links = {kLinksAt.x(), kLinksAt.y()};
    return m;
}

// Returns false when the folder cannot be created or any file fails to save. After the first
// failure, && short-circuits every later save, so nothing else is drawn or written.
bool WriteDeckSet(const QString& folder) {
    if (!QDir().mkpath(folder))
        return false;
    const QString base = folder + QLatin1Char('/');
    const DeckMap map = ShippedDeckMap();
    bool ok = SaveBytes(FormatDeckMap(map), base + kMapFile) &&
              SaveBytes(FormatDeckMap2(map), base + kMap2File);
    const QImage face = Face(true);
    ok = ok && SavePng(face, base + kFaceFile);
    // 21 frames cover all of VuMeter's indices: rest, 18 levels, peak and off.
    for (int i = 0; i < 21; ++i)
        ok = ok && SavePng(VuMeter(i), base + PictureFile(kVuPictureNames[i]));
    const auto faces = KeyFaces();
    // Two pictures per switch: index [i][0] is the up picture, [i][1] the down picture.
    for (int i = 0; i < kDeckSwitchCount; ++i)
        for (int down = 0; down < 2; ++down)
            ok = ok && SavePng(Key(SwitchSize(i), faces[i], down == 1),
                               base + PictureFile(kSwitchPictureNames[i][down]));
    const QImage knob = Knob();
    // One knob image is saved under all six slider names, alongside side button states 0 to 2.
    for (int i = 0; i < 3; ++i)
        ok = ok && SavePng(knob, base + PictureFile(kPbmodePictureNames[i])) &&
             SavePng(knob, base + PictureFile(kVusrcPictureNames[i])) &&
             SavePng(SideButton(i), base + PictureFile(kSidePictureNames[i]));
    for (int i = 0; i < 4; ++i)
        for (int down = 0; down < 2; ++down)
            ok = ok &&
                 SavePng(ExitButton(i, down == 1), base + PictureFile(kExitPictureNames[i][down]));
    ok = ok && SavePng(Shaft(), base + kShaftFile) &&
         SavePng(Crop(Face(false), kLampRect), base + kLampOffFile);
    // Ten frames of one sixth of a turn (the hub repeats every 60 degrees), turning the way the
    // tape runs: counter-clockwise.
    for (int frame = 0; frame < 10; ++frame)
        ok = ok && SavePng(ReelHub(-6.0 * frame, QColor(238, 236, 230), false),
                           base + ReelFrameFile(frame));
    // Sleep is latching and amber; Links is lamp-only and blue; each is saved off and on.
    for (int on = 0; on < 2; ++on)
        ok = ok &&
             SavePng(Toggle(QStringLiteral("SLEEP"), QColor(255, 176, 60), on == 1, true),
                     base + PictureFile(kSleepPictureNames[on])) &&
             SavePng(Toggle(QStringLiteral("LINKS"), QColor(80, 200, 255), on == 1, false),
                     base + PictureFile(kLinksPictureNames[on]));
    return ok;
}

} // namespace reelhouse::art
