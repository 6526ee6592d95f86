// The durations of a side's audio files as the deck's tape packs measure them.
#pragma once

#include "cassette/Records.h"
#include "visual/ReelAnimation.h"

namespace reelhouse {

// For each audio file of the side, in order: END - BEGINNING of its command file when that file
// opens and holds both, else the duration a separate pipeline reads from the audio file, else 0.
// cassettePath is the loaded cassette's resolved stored path.
SideDurations ComputeSideDurations(const QString& cassettePath, const CassetteSide& side);

} // namespace reelhouse
