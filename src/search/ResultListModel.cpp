/*
 * Serves the rows a search found to a Qt view as a flat eight-column table. The texts come from
 * ResultColumnText and the header table. Every change to rows_ is bracketed by the matching
 * begin/end, reset or layout signals, so attached views stay in step with the list. insertPlaced
 * adds rows at the positions the search gave them, sortRows reorders them in place, and clear
 * empties the list.
 */
#include "ResultListModel.h"

namespace reelhouse {

// Indexed by column number; headerData reads it only for sections 0 to kResultColumnCount - 1.
const char* const kResultColumnHeaders[kResultColumnCount] = {
    "CASSETTE", "SIDE", "ARTIST", "TITLE", "CHANNELS", "STATE", "NOTE", "RACK"};

int ResultListModel::rowCount(const QModelIndex& parent) const {
    // Only the invisible root has children, so any valid parent gets zero rows.
    return parent.isValid() ? 0 : int(rows_.size());
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kResultColumnCount;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return ResultColumnText(rows_[index.row()], ResultColumn(index.column()));
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kResultColumnCount)
        return {};
    return QString::fromLatin1(kResultColumnHeaders[section]);
}

void ResultListModel::insertPlaced(QList<PlacedRow> placed) {
    qsizetype i = 0;
    while (i < placed.size()) {
        const qsizetype first = placed[i].first;
        // The check is made once per run. A bad position stops the whole batch, and runs already
        // inserted stay in the list.
        if (first < 0 || first > rows_.size())
            return; // not a position of these rows: the batch belongs to no search of ours
        // The run of rows that follow each other from this position.
        qsizetype end = i + 1;
        // A run continues while each position is one more than the last. Positions 3, 4, 5, 1 give
        // one insertion of rows 3 to 5, then one at row 1.
        while (end < placed.size() && placed[end].first == first + (end - i))
            ++end;
        // The view must be told the final span before rows_ changes: for a run of three from 3,
        // that is rows 3 to 5.
        beginInsertRows({}, int(first), int(first + (end - i) - 1));
        for (qsizetype k = i; k < end; ++k)
            rows_.insert(placed[k].first, std::move(placed[k].second));
        endInsertRows();
        i = end;
    }
}

void ResultListModel::sortRows(const ResultSort& sort) {
    // The row count is unchanged and only the order moves, so layout signals with a vertical hint
    // bracket the sort instead of a model reset.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    SortResultRows(rows_, sort);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ResultListModel::clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

} // namespace reelhouse
