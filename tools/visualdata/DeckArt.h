// The shipped visual data: the deck set "deck1" and the cassette sets.
#pragma once

#include "visual/CassetteVisualData.h"
#include "visual/DeckVisualData.h"

#include <QString>
#include <QStringList>

namespace reelhouse::art {

// The layout of the shipped deck.
DeckMap ShippedDeckMap();

// Writes every file of the deck set into the folder; false when a file could not be written.
bool WriteDeckSet(const QString& folder);

// The shipped cassette sets, the default first.
QStringList ShippedCassetteSets();

// Writes the picture, layout and reel picture of every shipped cassette set into the folder.
bool WriteCassetteSets(const QString& folder);

// Shared by the deck's reel frames and the sets' reel pictures: a reel hub of radius 29 with
// spokes, centred in a 62 x 62 picture, turned clockwise by `angle` degrees.
QImage ReelHub(double angle, const QColor& plastic, bool clampMark);

// The hub centres, in cassette picture pixels; every shipped set puts its reels there.
inline constexpr int kLeftHubX = 128;
inline constexpr int kRightHubX = 312;
inline constexpr int kHubY = 124;
inline constexpr int kHubPicture = 62;
inline constexpr float kHubRadius = 29.0f;

} // namespace reelhouse::art
