// The rows of the result window as its list shows them: eight columns of texts, rows inserted
// where the search puts them, and sorted as the header clicks choose.
#pragma once

#include "search/SearchResults.h"

#include <QAbstractTableModel>
#include <QList>
#include <utility>

namespace reelhouse {

// A row and the position the search inserted it at among the rows found before it.
using PlacedRow = std::pair<qsizetype, ResultRow>;

class ResultListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const ResultRow& row(int row) const { return rows_[row]; }
    const QList<ResultRow>& rows() const { return rows_; }

    // Inserts the rows in order, each at its position (rows appended one after another are
    // inserted together).
    void insertPlaced(QList<PlacedRow> placed);
    void sortRows(const ResultSort& sort);
    void clear();

private:
    QList<ResultRow> rows_;
};

// The column headers, in column order.
extern const char* const kResultColumnHeaders[kResultColumnCount];

} // namespace reelhouse
