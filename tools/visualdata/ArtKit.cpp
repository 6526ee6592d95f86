/*
 * Implements the shared drawing helpers: whole-file saving, transparent canvases, a seeded
 * brushed-metal texture, two fonts, and painter routines for key caps, lamps, screws and recessed
 * panels. Each painter routine wraps its work in save and restore, so the caller's pen, brush,
 * font, transform and hints come back unchanged. BrushedMetal does not paint at all: it writes
 * opaque pixels straight into the image's scan lines, replacing what was there. It takes all its
 * randomness from Noise, so one seed always yields one texture.
 */
#include "ArtKit.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <vector>

namespace reelhouse::art {

bool SaveBytes(const QByteArray& bytes, const QString& path) {
    // Returns false if the file cannot be opened or if fewer bytes are written than given.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QImage NewPicture(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so the transparent fill lets unpainted areas show
    // through.
    image.fill(Qt::transparent);
    return image;
}

void BrushedMetal(QImage& image, const QRect& area, QColor base, double strength, uint64_t seed) {
    Noise noise(seed);
    // Clipping to the image keeps every scanLine row and x index inside it.
    const QRect box = area.intersected(image.rect());
    // Knots every 48 pixels along each row, interpolated: long horizontal streaks.
    constexpr int kStep = 48;
    // This is one knot per 48-pixel step that fits, plus two for the ends: a 100-pixel box gets
    // 100/48+2 = 4 knots, and x 99 uses knots 2 and 3.
    const int knots = box.width() / kStep + 2;
    std::vector<double> row(size_t(knots), 0.0);
    for (int y = box.top(); y <= box.bottom(); ++y) {
        // The order of noise calls fixes the texture for a seed: a row shade, then the knots, then
        // one grain per pixel. Reordering them changes every picture.
        const double rowShade = noise.signedNext() * 0.55;
        for (double& knot : row)
            knot = noise.signedNext();
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = box.left(); x <= box.right(); ++x) {
            const double at = double(x - box.left()) / kStep;
            const int k = int(at);
            const double f = at - k;
            // Linear interpolation between neighbouring knots, with f running from 0 to 1 across
            // each step.
            const double streak = row[size_t(k)] * (1.0 - f) + row[size_t(k) + 1] * f;
            const double grain = noise.signedNext() * 0.35;
            // The same offset is added to every channel; with strength 20 and every term at its
            // peak, a channel moves by 20*(0.55+0.6+0.35) = 30 levels.
            const double shade = strength * (rowShade + 0.6 * streak + grain);
            auto channel = [&](int value) {
                return std::clamp(int(std::lround(value + shade)), 0, 255);
            };
            // The x index is absolute because line points to the start of the image row, not of
            // the box.
            line[x] = qRgb(channel(base.red()), channel(base.green()), channel(base.blue()));
        }
    }
}

QFont LabelFont(int pixelSize, bool bold, double letterSpacing) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    // With hinting off, glyph outlines are not snapped to the pixel grid.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Letter spacing is set only when asked for, otherwise the family's default stays.
    if (letterSpacing != 0.0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QFont JapaneseFont(int pixelSize) {
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

void CentredText(QPainter& painter, const QRectF& box, const QString& text, const QColor& color,
                 const QFont& font) {
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

void KeyCap(QPainter& painter, const QRectF& box, const KeyStyle& style, bool down, double radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A pressed cap drops 3 pixels and narrows by 1 on each side, while a raised cap keeps 4
    // pixels below it for the shadow. With a 40x40 box the raised cap is 40x36, and the pressed
    // cap is 38x36, starting 3 pixels lower.
    const QRectF cap = down ? box.adjusted(1, 3, -1, -1) : box.adjusted(0, 0, 0, -4);
    // Shadow under the key: long when raised, short when pressed.
    const double shadow = down ? 1.5 : 4.0;
    // The layers run from i 4 to i 1. Layer 4 has alpha 88, is 2 pixels wider each side and takes
    // the full offset; layer 1 has alpha 22, is 0.5 pixels wider and takes a quarter of it. They
    // overlap and darken towards the cap.
    for (int i = 4; i >= 1; --i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 22 * i));
        painter.drawRoundedRect(
            cap.translated(0, shadow * i / 4.0).adjusted(-i * 0.5, 0, i * 0.5, 0), radius + 1,
            radius + 1);
    }
    QLinearGradient face(cap.topLeft(), cap.bottomLeft());
    // A pressed key's face gradient is darkened at both ends.
    const QColor top = down ? style.top.darker(118) : style.top;
    const QColor bottom = down ? style.bottom.darker(112) : style.bottom;
    face.setColorAt(0.0, top);
    face.setColorAt(1.0, bottom);
    painter.setBrush(face);
    painter.setPen(QPen(style.edge, 1.0));
    painter.drawRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    // Highlight along the top edge of a raised key.
    painter.setPen(QPen(QColor(255, 255, 255, down ? 30 : 90), 1.0));
    painter.drawLine(QPointF(cap.left() + radius, cap.top() + 1.5),
                     QPointF(cap.right() - radius, cap.top() + 1.5));
    painter.restore();
}

void Lamp(QPainter& painter, QPointF centre, double radius, QColor lit, bool on) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (on) {
        // The glow spans three radii and fades to transparent; it is drawn first so the body
        // covers its centre.
        QRadialGradient glow(centre, radius * 3.0);
        glow.setColorAt(0.0, QColor(lit.red(), lit.green(), lit.blue(), 120));
        glow.setColorAt(1.0, QColor(lit.red(), lit.green(), lit.blue(), 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, radius * 3.0, radius * 3.0);
    }
    // The gradient's centre sits up and to the left, giving a top-left highlight; an unlit lamp
    // uses fixed near-black greys instead of its colour.
    QRadialGradient body(centre - QPointF(radius * 0.35, radius * 0.35), radius * 1.4);
    const QColor core = on ? lit.lighter(160) : QColor(40, 38, 36);
    const QColor rim = on ? lit : QColor(16, 15, 14);
    body.setColorAt(0.0, core);
    body.setColorAt(1.0, rim);
    painter.setBrush(body);
    painter.setPen(QPen(QColor(0, 0, 0, 160), 1.0));
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

void Screw(QPainter& painter, QPointF centre, double radius, double slotAngle) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient head(centre - QPointF(radius * 0.4, radius * 0.4), radius * 1.6);
    head.setColorAt(0.0, QColor(235, 235, 232));
    head.setColorAt(1.0, QColor(110, 110, 108));
    painter.setBrush(head);
    painter.setPen(QPen(QColor(40, 40, 40, 200), 1.0));
    painter.drawEllipse(centre, radius, radius);
    // Both strokes are drawn in a frame moved to the centre and turned by slotAngle degrees,
    // forming a cross; restore undoes the transform.
    painter.translate(centre);
    painter.rotate(slotAngle);
    painter.setPen(
        QPen(QColor(50, 50, 50), std::max(1.2, radius * 0.28), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(-radius * 0.7, 0), QPointF(radius * 0.7, 0));
    painter.drawLine(QPointF(0, -radius * 0.7), QPointF(0, radius * 0.7));
    painter.restore();
}

void Recess(QPainter& painter, const QRectF& box, double radius, QColor inside) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 45), 1.0));
    painter.setBrush(Qt::NoBrush);
    // This light outline reaches 1.5 px past the bottom-right of the box, so it shows outside the
    // dark fill drawn next.
    painter.drawRoundedRect(box.adjusted(-0.5, -0.5, 1.5, 1.5), radius, radius);
    painter.setPen(QPen(QColor(0, 0, 0, 150), 1.0));
    painter.setBrush(inside);
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    // Inner shadow along the top edge.
    QLinearGradient shade(box.topLeft(),
                          box.topLeft() + QPointF(0, std::min(10.0, box.height() / 2)));
    shade.setColorAt(0.0, QColor(0, 0, 0, 110));
    shade.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

} // namespace reelhouse::art
