// The index list's rows as a table over the loaded index: a row's item and texts are made when
// the list paints it, so a list of any length shows at once. The session changes the index and then
// says which rows changed; the model keeps its own row count until told, so the view never
// sees a row the notifications have not announced.
#pragma once

#include "cassette/IndexList.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <optional>

namespace reelhouse {

// Index list columns.
inline const QStringList kIndexColumns{"TIME",  "ARTIST", "TITLE", "CHANNELS",
                                       "STATE", "NOTE",   "LINKS"};

// A row's text in a column: TIME as FormatTenths, CHANNELS and STATE as their choices' texts,
// LINKS as the number of links.
QString IndexCellText(const IndexItem& item, int column);

class IndexListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit IndexListModel(QObject* parent = nullptr);

    // The list shown (the loaded state's index); the rows follow at the next reset.
    void SetItems(const IndexList* items);

    void ResetRows();
    void RowInserted(int row);
    void RowRemoved(int row);
    void RowChanged(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Column 0's Qt::UserRole: the item's TIME in tenths.
    static constexpr int kTimeColumn = 0;

private:
    bool validRow(int row) const;
    // The row's item, made once for all its cells.
    const IndexItem& itemAt(int row) const;
    void forgetItem() { made_.reset(); }

    const IndexList* items_ = nullptr;
    int rows_ = 0;
    struct MadeItem {
        int row;
        IndexItem item;
    };
    mutable std::optional<MadeItem> made_;
};

} // namespace reelhouse
