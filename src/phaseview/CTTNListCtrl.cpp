/*
 * Builds and shows the tool tips of report-list cells and finds, sets and configures their
 * selected rows. ShowCellToolTip finds the cell under the pointer and asks CellToolTip for its
 * HTML. An empty tip hides any tip that is up. The caller owns the persistent index of the cell
 * whose tip is shown. HideCellToolTip resets that index, so the next show is built afresh.
 */
#include "CTTNListCtrl.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

namespace reelhouse {

QString CellToolTip(const QModelIndex& index, int width, int maxChars) {
    if (!index.isValid())
        return {};
    QString text = index.data(Qt::DisplayRole).toString();
    // Truncation comes before the empty check, so maxChars 0 yields no tip at all.
    if (maxChars >= 0)
        text.truncate(maxChars);
    if (text.isEmpty())
        return {};
    const QString escaped = text.toHtmlEscaped();
    // The plain text is measured, not the escaped HTML. Text that fits is kept on one line by
    // white-space:pre; longer text goes into the table below.
    if (QFontMetrics(QToolTip::font()).horizontalAdvance(text) <= width)
        return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(escaped);
    // A fixed-width table makes the tip wrap at exactly the configured width.
    return QStringLiteral("<table width='%1'><tr><td>%2</td></tr></table>").arg(width).arg(escaped);
}

void ShowCellToolTip(QAbstractItemView& view, QPersistentModelIndex& shown, int width,
                     const QPoint& viewportPos, int maxChars) {
    const QModelIndex index = view.indexAt(viewportPos);
    // Moving within the same cell while its tip is up leaves the tip as it is.
    if (index == shown && QToolTip::isVisible())
        return;
    shown = index;
    const QString tip = CellToolTip(index, width, maxChars);
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    // Passing the cell's visual rect makes Qt hide the tip once the pointer leaves that cell.
    QToolTip::showText(view.viewport()->mapToGlobal(viewportPos), tip, view.viewport(),
                       view.visualRect(index), kCellToolTipMs);
}

void HideCellToolTip(QPersistentModelIndex& shown) {
    shown = QPersistentModelIndex();
    QToolTip::hideText();
}

int SelectedRow(const QAbstractItemView& view) {
    const QModelIndex current = view.currentIndex();
    // A current index may exist with no selection, so a row counts only when it is both current
    // and selected.
    if (!current.isValid() || !view.selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return -1;
    return current.row();
}

void SelectRow(QAbstractItemView& view, int row) {
    const QModelIndex index = view.model()->index(row, 0);
    // A negative or out-of-range row gives an invalid index and leaves the view unchanged.
    if (!index.isValid())
        return;
    view.setCurrentIndex(index);
    view.scrollTo(index);
}

void SetUpReportList(QTreeView& list, const QList<int>& widths) {
    list.setRootIsDecorated(false);
    list.setUniformRowHeights(true);
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setAllColumnsShowFocus(true);
    list.setSortingEnabled(false);
    list.setContextMenuPolicy(Qt::CustomContextMenu);
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list.header()->setStretchLastSection(false);
    list.header()->setSectionsMovable(false);
    // A minimum of 0 lets a stored width of 0 collapse a column completely.
    list.header()->setMinimumSectionSize(0);
    for (int column = 0; column < widths.size(); ++column)
        list.setColumnWidth(column, widths[column]);
}

void SetUpReportList(QTreeWidget& list, const QStringList& headers, const QList<int>& widths) {
    list.setColumnCount(int(headers.size()));
    list.setHeaderLabels(headers);
    // The columns exist before the shared setup applies the widths to them.
    SetUpReportList(static_cast<QTreeView&>(list), widths);
}

} // namespace reelhouse
