// Geometry of the phase view's form: where every control sits in the view's client area, so
// that the view, its phase layouts and the tests agree on one set of numbers.
#pragma once

#include <QList>
#include <QRect>

namespace reelhouse::layout {

// The index list: beside the editor while indexing, narrow and right while testing.
inline constexpr QRect kIndexListIndexing{297, 27, 576, 325};
inline constexpr QRect kIndexListTesting{627, 27, 246, 325};
// NOTE is narrower while the editor keys stand beside it.
inline constexpr int kNoteWidthEditing = 293;
inline constexpr int kNoteWidthWide = 545;
inline constexpr int kFieldHeight = 23;

// Index list widths of the PlaybackTest and Visual phases: TIME, ARTIST, TITLE only.
inline const QList<int> kTestingIndexWidths{60, 100, 100, 0, 0, 0, 0};

} // namespace reelhouse::layout
