/*
 * Serves the loaded index to a table view. rows_ is the model's own row count, and only SetItems
 * and the Row* notifications change it. data fetches a row's item once through itemAt and caches
 * it in made_, so the seven cells of one row share one copy. Every notification clears that cache
 * between its begin and end calls, before the view can read again.
 */
#include "IndexListModel.h"

#include "cassette/CassetteReference.h"

namespace reelhouse {

// Column numbers follow the order of kIndexColumns. Any other column gives an empty string.
QString IndexCellText(const IndexItem& item, int column) {
    switch (column) {
    case 0:
        return FormatTenths(ToTenths(item.time));
    case 1:
        return item.artist;
    case 2:
        return item.title;
    case 3:
        return ChannelsText(item.channels);
    case 4:
        return StateText(item.state);
    case 5:
        return item.note;
    case 6:
        // LINKS shows the count followed by 件; for example, an item with three links shows "3件".
        return QStringLiteral("%1件").arg(item.links.size());
    default:
        return {};
    }
}

IndexListModel::IndexListModel(QObject* parent) : QAbstractTableModel(parent) {}

void IndexListModel::SetItems(const IndexList* items) {
    beginResetModel();
    // The cached item belongs to the old list, so it is dropped while the view is blocked by
    // beginResetModel.
    forgetItem();
    items_ = items;
    // A null list gives zero rows, and validRow then rejects every index.
    rows_ = items_ ? int(items_->size()) : 0;
    endResetModel();
}

// Re-reads the size of the same list. This suits changes too broad to announce row by row.
void IndexListModel::ResetRows() {
    SetItems(items_);
}

void IndexListModel::RowInserted(int row) {
    beginInsertRows(QModelIndex(), row, row);
    forgetItem();
    // The caller has already changed the index, so only the model's count moves here. The cache is
    // cleared because row numbers from row onward now point at other items.
    ++rows_;
    endInsertRows();
}

void IndexListModel::RowRemoved(int row) {
    // A row outside the announced count is ignored and sends no signal.
    if (row < 0 || row >= rows_)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    forgetItem();
    --rows_;
    endRemoveRows();
}

void IndexListModel::RowChanged(int row) {
    forgetItem();
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

bool IndexListModel::validRow(int row) const {
    // Checks both counts because the list can change size before its notification arrives. For
    // example, if 10 rows were announced and the list now holds 9, row 9 reads as empty instead of
    // going past the end.
    return items_ && row >= 0 && row < rows_ && row < items_->size();
}

const IndexItem& IndexListModel::itemAt(int row) const {
    // The cache holds one row. A call for a different row replaces it, and consecutive calls for
    // the same row reuse it.
    if (!made_ || made_->row != row)
        made_ = MadeItem{row, items_->at(row)};
    return made_->item;
}

int IndexListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int IndexListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(kIndexColumns.size());
}

QVariant IndexListModel::data(const QModelIndex& index, int role) const {
    if (!validRow(index.row()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return IndexCellText(itemAt(index.row()), index.column());
    case Qt::TextAlignmentRole:
        if (index.column() == kTimeColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::UserRole:
        if (index.column() == kTimeColumn)
            return ToTenths(items_->timeAt(index.row()));
        return {};
    default:
        return {};
    }
}

QVariant IndexListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal headers within the column count have content; vertical headers are always
    // empty.
    if (orientation != Qt::Horizontal || section < 0 || section >= kIndexColumns.size())
        return {};
    if (role == Qt::DisplayRole)
        return kIndexColumns[section];
    if (role == Qt::TextAlignmentRole && section == kTimeColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

} // namespace reelhouse
