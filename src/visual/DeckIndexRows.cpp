/*
 * Builds the index list's rows from the side's index files, tagging each item with its file's
 * place in the side. It then finds the row that matches a playing position, either by stepping
 * forward from a known row or by searching from the end.
 */
#include "DeckIndexRows.h"

#include "cassette/CassetteFiles.h"
#include "platform/LockedFile.h"
#include "platform/Paths.h"

namespace reelhouse {

QList<DeckIndexRow> ReadDeckIndexRows(const QStringList& indexFilePaths) {
    QList<DeckIndexRow> rows;
    for (int file = 0; file < indexFilePaths.size(); ++file) {
        LockedFile index;
        // A file that cannot be opened adds no rows, but the counter still advances, so later rows
        // keep their own file's number.
        if (!index.open(NativePath(indexFilePaths[file]), OpenMode::ReadShared))
            continue;
        QList<IndexItem> items;
        ReadIndexItems(index.device(), items); // the items read before a fault still count
        for (const IndexItem& item : items)
            rows.append({file, item});
    }
    return rows;
}

FollowStepResult FollowStepFrom(const QList<DeckIndexRow>& rows, int from, int currentFile,
                                MediaTime position) {
    const int last = int(rows.size()) - 1;
    for (int i = std::max(from, 0); i <= last; ++i) {
        const DeckIndexRow& row = rows[i];
        if (row.audioFile < currentFile)
            continue;
        // Passed items are skipped, and the last row is taken once it too is passed. For example,
        // with rows (file 0, 10), (0, 20), (1, 5), file 0 and position 15, row 1 lies ahead, so
        // row 0 is returned.
        if (row.audioFile == currentFile && row.item.time < position) {
            if (i == last)
                return {FollowStepResult::Row, i};
            continue;
        }
        if (row.audioFile == currentFile && row.item.time == position)
            return {FollowStepResult::Row, i};
        if (i == 0)
            return {FollowStepResult::NoRowBefore, -1};
        return {FollowStepResult::Row, i - 1};
    }
    return {};
}

int FollowPositionRow(const QList<DeckIndexRow>& rows, int currentFile, MediaTime position) {
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        const DeckIndexRow& row = rows[i];
        if (row.audioFile < currentFile ||
            (row.audioFile == currentFile && row.item.time <= position))
            return i;
    }
    return -1;
}

} // namespace reelhouse
