#include "Preview.h"

#include "visual/CassetteVisualData.h"
#include "visual/DeckVisualData.h"

#include <QPainter>
#include <cmath>

namespace reelhouse::art {
namespace {

void DrawAt(QPainter& p, const MapPoint& at, const QImage& image) {
    p.drawImage(QPoint(at.x, at.y), image);
}

// The tape window: packs, reels and shafts under the cassette picture, inside the cassette's
// transparent rectangle.
void DrawTapeWindow(QPainter& p, const DeckVisualData& deck, const CassetteVisual& cassette,
                    double played) {
    const DeckMap& map = deck.map;
    const CassetteLayout& l = cassette.layout;
    const QRect rect(QPoint(l.transparent.x1, l.transparent.y1),
                     QPoint(l.transparent.x2, l.transparent.y2));
    if (rect.isEmpty())
        return;
    const QPoint origin(map.cassette.x, map.cassette.y);
    QImage window(rect.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter w(&window);
    const QPoint faceOffset = -(rect.topLeft() + origin);
    w.drawImage(QPoint(0, 0), deck.images.face, rect.translated(origin));
    const float hub = l.method != 0 ? l.reelRadius : map.reelRadius;
    const float x = float((l.tapeRadius - hub) * played);
    const std::array<float, 2> packs{l.tapeRadius - x, hub + x};
    const QColor tape(l.tapeColor.red, l.tapeColor.green, l.tapeColor.blue);
    const std::array<MapPoint, 2> reels{l.leftReel, l.rightReel};
    const std::array<MapPoint, 2> deckReels{map.leftReel, map.rightReel};
    for (int i = 0; i < 2; ++i) {
        w.save();
        w.setRenderHint(QPainter::SmoothPixmapTransform);
        w.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(reels[i].x - rect.left() + cassette.reel.width() / 2.0,
                             reels[i].y - rect.top() + cassette.reel.height() / 2.0);
        const float radius = packs[i];
        if (l.tapeDrawMode == 0) {
            w.setPen(Qt::NoPen);
            w.setBrush(tape);
            w.drawEllipse(centre, radius, radius);
        } else {
            const float width = radius - hub;
            const float middle = hub + width / 2.0f - 1.0f;
            w.setPen(QPen(tape, width));
            w.setBrush(Qt::NoBrush);
            w.drawEllipse(centre, middle, middle);
            if (l.extensions & 1) {
                const QPointF guide(i == 0 ? l.leftGuide.x : l.rightGuide.x,
                                    i == 0 ? l.leftGuide.y : l.rightGuide.y);
                const QPointF g = guide - rect.topLeft();
                const TangentResult t = TangentPoints(float(centre.x()), float(centre.y()),
                                                      radius - 2.0f, float(g.x()), float(g.y()));
                if (t.count == 2) {
                    w.setPen(QPen(tape, 1.0));
                    w.drawLine(QPoint(int(g.x()), int(g.y())),
                               QPoint(int(t.points[i].x), int(t.points[i].y)));
                }
            }
        }
        if (l.method == 0) {
            const int frame = int(played * 97) % 10;
            DrawAt(w, {deckReels[i].x + faceOffset.x(), deckReels[i].y + faceOffset.y()},
                   deck.images.reels[frame]);
        } else {
            w.translate(centre + QPointF(l.reelShiftX, l.reelShiftY));
            w.rotate(-played * 360.0 * 7.0 * (i == 0 ? 1.0 : 1.6));
            w.translate(-(centre + QPointF(l.reelShiftX, l.reelShiftY)));
            w.drawImage(QPointF(centre.x() - cassette.reel.width() / 2.0,
                                centre.y() - cassette.reel.height() / 2.0),
                        cassette.reel);
        }
        w.restore();
    }
    for (const MapPoint& shaft : {map.leftShaft, map.rightShaft})
        DrawAt(w, {shaft.x + faceOffset.x(), shaft.y + faceOffset.y()}, deck.images.shaft);
    w.drawImage(QPoint(0, 0), cassette.cassette, rect);
    w.end();
    p.drawImage(rect.topLeft() + origin, window);
}

} // namespace

QImage PreviewDeck(const QString& deckFolder, const QString& cassetteFolder, const QString& setName,
                   double played) {
    const DeckVisualLoad load = LoadDeckVisualData(deckFolder);
    if (!load.ok())
        return {};
    const DeckVisualData& deck = load.data;
    const DeckMap& map = deck.map;
    const DeckImages& images = deck.images;
    CassetteVisual cassette;
    const CassetteTitles titles{QStringLiteral("ドライブ・ミュージック 1987"),
                                QStringLiteral("A面  夜のハイウェイ")};
    if (ReadCassetteVisual(cassette, cassetteFolder, setName, map, 0, titles) !=
        CassetteVisualResult::Loaded)
        return {};

    QImage picture = images.face.copy();
    QPainter p(&picture);
    for (int i = 0; i < kDeckSwitchCount; ++i)
        if (SwitchExists(map, DeckSwitch(i)))
            DrawAt(p, map.switches[i], images.switches[i][i == kPlay ? 1 : 0]);
    DrawAt(p, map.pbmode[1], images.pbmode[1]);
    DrawAt(p, map.vusrc[0], images.vusrc[0]);
    DrawAt(p, map.side[0], images.side[2]);
    DrawAt(p, map.side[1], images.side[0]);
    for (int i = 0; i < 4; ++i)
        DrawAt(p, map.exits[i], images.exits[i][0]);
    DrawAt(p, map.sleep, images.sleep[0]);
    DrawAt(p, map.links, images.links[1]);
    DrawAt(p, map.vuLeft, images.vu[13]);
    DrawAt(p, map.vuRight, images.vu[11]);
    const QRect window(QPoint(map.cassetteWindow.x1, map.cassetteWindow.y1),
                       QPoint(map.cassetteWindow.x2, map.cassetteWindow.y2));
    p.save();
    p.setClipRect(window);
    p.drawImage(QPoint(map.cassette.x, map.cassette.y), cassette.cassette);
    p.restore();
    DrawTapeWindow(p, deck, cassette, played);
    return picture;
}

} // namespace reelhouse::art
