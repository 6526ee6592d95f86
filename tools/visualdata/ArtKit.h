// Drawing helpers shared by the deck and cassette pictures of the shipped visual data. Every
// random-looking texture comes from a fixed seed, so the pictures are the same on every build.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstdint>

namespace reelhouse::art {

// A small deterministic generator (64-bit LCG); the same seed gives the same sequence everywhere.
class Noise {
public:
    explicit Noise(uint64_t seed)
        : state_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
    // Uniform in [0, 1).
    double next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(state_ >> 11) * (1.0 / 9007199254740992.0);
    }
    // Uniform in [-1, 1).
    double signedNext() { return next() * 2.0 - 1.0; }

private:
    uint64_t state_;
};

// Writes a generated file whole.
bool SaveBytes(const QByteArray& bytes, const QString& path);

// A transparent picture of the given size, ready to draw on.
QImage NewPicture(int width, int height);

// Horizontal brushed-metal texture over the rectangle: base grey, streaks along x.
void BrushedMetal(QImage& image, const QRect& area, QColor base, double strength, uint64_t seed);

// The deck's label font (a sans-serif with Latin glyphs), pixel size, optionally bold.
QFont LabelFont(int pixelSize, bool bold = false, double letterSpacing = 0.0);
// A font with Japanese glyphs.
QFont JapaneseFont(int pixelSize);

// Text centred in a rectangle.
void CentredText(QPainter& painter, const QRectF& box, const QString& text, const QColor& color,
                 const QFont& font);

// A rounded key cap: raised (up) or pressed (down), with its own soft shadow inside the picture.
struct KeyStyle {
    QColor top;
    QColor bottom;
    QColor edge;
};
void KeyCap(QPainter& painter, const QRectF& box, const KeyStyle& style, bool down, double radius);

// A round lamp (LED) lit in a colour, or dark.
void Lamp(QPainter& painter, QPointF centre, double radius, QColor lit, bool on);

// A slotted screw head.
void Screw(QPainter& painter, QPointF centre, double radius, double slotAngle);

// A recessed (engraved) panel: darker inside, shadow on top-left, highlight on bottom-right.
void Recess(QPainter& painter, const QRectF& box, double radius, QColor inside);

} // namespace reelhouse::art
