// The deck's index list control: a report list whose tool tips give a cell's whole text (at most
// 259 characters), wrapped at 400 pixels, shown at once and kept up for 32,767 ms.
#pragma once

#include "phaseview/CTTNListCtrl.h"

namespace reelhouse {

class CRNOPListCtrl : public CTTNItemList {
    Q_OBJECT
public:
    static constexpr int kToolTipWidth = 400;
    static constexpr int kToolTipChars = 259;

    explicit CRNOPListCtrl(QWidget* parent = nullptr);

signals:
    // A right button press anywhere on the list.
    void rightPressed();
    // A left click on the row that was already selected.
    void selectedRowClicked(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace reelhouse
