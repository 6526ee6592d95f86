#include "IndexListModel.h"

#include "cassette/CassetteReference.h"

namespace reelhouse {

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
        return QStringLiteral("%1件").arg(item.links.size());
    default:
        return {};
    }
}

IndexListModel::IndexListModel(QObject* parent) : QAbstractTableModel(parent) {}

void IndexListModel::SetItems(const QList<IndexItem>* items) {
    beginResetModel();
    items_ = items;
    rows_ = items_ ? int(items_->size()) : 0;
    endResetModel();
}

void IndexListModel::ResetRows() {
    SetItems(items_);
}

void IndexListModel::RowInserted(int row) {
    beginInsertRows(QModelIndex(), row, row);
    ++rows_;
    endInsertRows();
}

void IndexListModel::RowRemoved(int row) {
    if (row < 0 || row >= rows_)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    --rows_;
    endRemoveRows();
}

void IndexListModel::RowChanged(int row) {
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

const IndexItem* IndexListModel::itemAt(int row) const {
    if (!items_ || row < 0 || row >= rows_ || row >= items_->size())
        return nullptr;
    return &(*items_)[row];
}

int IndexListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int IndexListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(kIndexColumns.size());
}

QVariant IndexListModel::data(const QModelIndex& index, int role) const {
    const IndexItem* item = itemAt(index.row());
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return IndexCellText(*item, index.column());
    case Qt::TextAlignmentRole:
        if (index.column() == kTimeColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::UserRole:
        if (index.column() == kTimeColumn)
            return ToTenths(item->time);
        return {};
    default:
        return {};
    }
}

QVariant IndexListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kIndexColumns.size())
        return {};
    if (role == Qt::DisplayRole)
        return kIndexColumns[section];
    if (role == Qt::TextAlignmentRole && section == kTimeColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

} // namespace reelhouse
