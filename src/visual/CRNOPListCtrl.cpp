/*
 * A list control with wide tool tips that raises rightPressed instead of handling a right press,
 * and selectedRowClicked when a left click lands on the row already selected.
 */
#include "CRNOPListCtrl.h"

namespace reelhouse {

CRNOPListCtrl::CRNOPListCtrl(QWidget* parent) : CTTNItemList(kToolTipWidth, parent) {
    setToolTipChars(kToolTipChars);
}

void CRNOPListCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        emit rightPressed();
        return;
    }
    // Read before the base handler runs, since that handler can move the selection.
    const int before = selectedRow();
    CTTNItemList::mousePressEvent(event);
    const QModelIndex at = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && before >= 0 && at.isValid() && at.row() == before &&
        selectedRow() == before)
        emit selectedRowClicked(before);
}

} // namespace reelhouse
