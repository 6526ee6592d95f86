// The rows of the deck's index list and the rules by which the list follows playback: every
// index item of every audio file of the side, file by file, and the row of the item being
// played.
#pragma once

#include "cassette/Records.h"

#include <QList>
#include <QString>

namespace reelhouse {

struct DeckIndexRow {
    int audioFile = 0; // the file's index in the side, 0-based
    IndexItem item;
};

// The index files of a side's audio files in side order (stored paths), each read up to its end
// mark or its first unreadable item; a file that cannot be read gives no rows.
QList<DeckIndexRow> ReadDeckIndexRows(const QStringList& indexFilePaths);

// The follow step's outcome: no change, no row before the position (links off), or a row.
struct FollowStepResult {
    enum Kind { Unchanged, NoRowBefore, Row } kind = Unchanged;
    int row = -1;
};

// Walks forward from row `from` (>= 0) to the row of the item being played at `position` of
// audio file `currentFile`.
FollowStepResult FollowStepFrom(const QList<DeckIndexRow>& rows, int from, int currentFile,
                                MediaTime position);

// The row of the item being played, searched from the last row back; -1 when the position lies
// before the side's first item.
int FollowPositionRow(const QList<DeckIndexRow>& rows, int currentFile, MediaTime position);

} // namespace reelhouse
