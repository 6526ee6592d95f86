// A report-style list whose tool tips show a cell's whole text at once, keep it up for
// 32,767 ms and wrap it at a configured width, so long artist, title and link texts can be
// read in a narrow column. Over any list view: a view of a model (the index list, which builds
// nothing per row) or a list holding its own items (the links list).
#pragma once

#include <QAbstractItemView>
#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QTreeView>
#include <QTreeWidget>

namespace reelhouse {

// How long a cell's tool tip stays up.
inline constexpr int kCellToolTipMs = 32767;

// The tool tip shown over a cell: its whole text (its first maxChars characters when
// maxChars >= 0), wrapped at the width.
QString CellToolTip(const QModelIndex& index, int width, int maxChars = -1);
// Shows the cell's tool tip at a point of the view's viewport unless it is already shown.
void ShowCellToolTip(QAbstractItemView& view, QPersistentModelIndex& shown, int width,
                     const QPoint& viewportPos, int maxChars = -1);
void HideCellToolTip(QPersistentModelIndex& shown);
// The row of the current item when it is selected, -1 otherwise.
int SelectedRow(const QAbstractItemView& view);
// Makes the row current and selected, and scrolls to it.
void SelectRow(QAbstractItemView& view, int row);

template <class View> class CTTNListCtrl : public View {
public:
    explicit CTTNListCtrl(int toolTipWidth, QWidget* parent = nullptr)
        : View(parent), toolTipWidth_(toolTipWidth) {
        this->setMouseTracking(true);
    }

    int toolTipWidth() const { return toolTipWidth_; }
    // Tips show at most this many characters of a cell (-1: all of it).
    void setToolTipChars(int maxChars) { toolTipChars_ = maxChars; }
    QString ToolTipFor(const QModelIndex& index) const {
        return CellToolTip(index, toolTipWidth_, toolTipChars_);
    }
    int selectedRow() const { return SelectedRow(*this); }
    void selectRow(int row) { SelectRow(*this, row); }

protected:
    bool viewportEvent(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            ShowCellToolTip(*this, shownTip_, toolTipWidth_, static_cast<QHelpEvent*>(event)->pos(),
                            toolTipChars_);
            return true;
        }
        if (event->type() == QEvent::Leave)
            HideCellToolTip(shownTip_);
        return View::viewportEvent(event);
    }
    // Tips appear as soon as the pointer reaches another cell, without the usual delay.
    void mouseMoveEvent(QMouseEvent* event) override {
        View::mouseMoveEvent(event);
        if (event->buttons() == Qt::NoButton)
            ShowCellToolTip(*this, shownTip_, toolTipWidth_, event->position().toPoint(),
                            toolTipChars_);
    }

private:
    int toolTipWidth_;
    int toolTipChars_ = -1;
    QPersistentModelIndex shownTip_;
};

// The index list: a view of the loaded index's model.
using CTTNReportList = CTTNListCtrl<QTreeView>;
// The links list: a few rows held by the list itself.
using CTTNItemList = CTTNListCtrl<QTreeWidget>;

// Sets up a list the way every report list of the phase view looks: full-row selection, one
// selected row, no sorting, no root decoration.
void SetUpReportList(QTreeView& list, const QList<int>& widths);
void SetUpReportList(QTreeWidget& list, const QStringList& headers, const QList<int>& widths);

} // namespace reelhouse
