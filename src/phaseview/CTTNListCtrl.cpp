#include "CTTNListCtrl.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace reelhouse {

CTTNListCtrl::CTTNListCtrl(int toolTipWidth, QWidget* parent)
    : QTreeWidget(parent), toolTipWidth_(toolTipWidth) {
    setMouseTracking(true);
}

QString CTTNListCtrl::ToolTipFor(const QModelIndex& index) const {
    if (!index.isValid())
        return {};
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return {};
    const QString escaped = text.toHtmlEscaped();
    if (QFontMetrics(QToolTip::font()).horizontalAdvance(text) <= toolTipWidth_)
        return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(escaped);
    // A fixed-width table makes the tip wrap at exactly the configured width.
    return QStringLiteral("<table width='%1'><tr><td>%2</td></tr></table>")
        .arg(toolTipWidth_)
        .arg(escaped);
}

int CTTNListCtrl::selectedRow() const {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return -1;
    return current.row();
}

void CTTNListCtrl::selectRow(int row) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return;
    setCurrentItem(item);
    scrollToItem(item);
}

bool CTTNListCtrl::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        showToolTipAt(static_cast<QHelpEvent*>(event)->pos());
        return true;
    }
    if (event->type() == QEvent::Leave) {
        shownTip_ = QPersistentModelIndex();
        QToolTip::hideText();
    }
    return QTreeWidget::viewportEvent(event);
}

// Tips appear as soon as the pointer reaches another cell, without the usual delay.
void CTTNListCtrl::mouseMoveEvent(QMouseEvent* event) {
    QTreeWidget::mouseMoveEvent(event);
    if (event->buttons() == Qt::NoButton)
        showToolTipAt(event->position().toPoint());
}

void CTTNListCtrl::showToolTipAt(const QPoint& viewportPos) {
    const QModelIndex index = indexAt(viewportPos);
    if (index == shownTip_ && QToolTip::isVisible())
        return;
    shownTip_ = index;
    const QString tip = ToolTipFor(index);
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(viewport()->mapToGlobal(viewportPos), tip, viewport(), visualRect(index),
                       kToolTipDisplayMs);
}

void SetUpReportList(QTreeWidget& list, const QStringList& headers, const QList<int>& widths) {
    list.setColumnCount(int(headers.size()));
    list.setHeaderLabels(headers);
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
    list.header()->setMinimumSectionSize(0);
    for (int column = 0; column < widths.size(); ++column)
        list.setColumnWidth(column, widths[column]);
}

} // namespace reelhouse
