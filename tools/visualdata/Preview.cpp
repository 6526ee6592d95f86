/*
 * Builds a still of the deck by loading the deck data and one cassette set, painting the deck
 * face, fixed state pictures for each control, the cassette cut to the deck's window, and last the
 * tape window for a point `played` through the side. StateAt derives the reel packs, frames and
 * angles from that one fraction.
 */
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

// The reels' state `played` (0..1) through a side: the packs as the deck computes them, some
// frame and angle of the turning reels.
TapeWindowState StateAt(const DeckMap& map, const CassetteLayout& layout, double played) {
    // The hub radius comes from the cassette layout when its method is nonzero, otherwise from the
    // deck map.
    const float hub = layout.method != 0 ? layout.reelRadius : map.reelRadius;
    const float x = (layout.tapeRadius - hub) * float(played);
    TapeWindowState state;
    // The left pack shrinks from tapeRadius to the hub as the right grows from the hub; with
    // tapeRadius 60, hub 20 and played 0.3, x is 12 and the packs are 48 and 32.
    state.packRadius = {layout.tapeRadius - x, hub + x};
    state.frame = {int(played * 97) % 10, int(played * 131) % 10};
    // fmod keeps the sign of a negative turn, so adding 360 gives (0, 360]; played 0.3 gives -756,
    // then -36, then 324.
    state.angle = {float(std::fmod(played * -2520.0, 360.0) + 360.0),
                   float(std::fmod(played * -4030.0, 360.0) + 360.0)};
    return state;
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
    // Shifting the window by the cassette's position gives the matching rectangle in the cassette
    // picture's own pixels.
    p.drawImage(window.topLeft(), cassette.cassette,
                window.translated(-map.cassette.x, -map.cassette.y));
    const TapeWindowPicture tape =
        ComposeTapeWindow(deck, cassette, StateAt(map, cassette.layout, played));
    // Drawn last, so the reels lie over the cassette picture.
    p.drawImage(tape.at, tape.image);
    return picture;
}

} // namespace reelhouse::art
