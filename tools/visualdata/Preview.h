// A still picture of the shipped deck with a cassette inside, drawn from the written visual data
// the way the deck window draws it: for looking at the sets without the program.
#pragma once

#include <QImage>
#include <QString>

namespace reelhouse::art {

// The deck of `deckFolder` with set `setName` of `cassetteFolder`, `played` (0..1) through the
// side; a null image when the data does not load.
QImage PreviewDeck(const QString& deckFolder, const QString& cassetteFolder, const QString& setName,
                   double played);

} // namespace reelhouse::art
