// A report-style list whose tool tips show a cell's whole text at once, keep it up for
// 32,767 ms and wrap it at a configured width, so long artist, title and link texts can be
// read in a narrow column.
#pragma once

#include <QTreeWidget>

namespace reelhouse {

class CTTNListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CTTNListCtrl(int toolTipWidth, QWidget* parent = nullptr);

    int toolTipWidth() const { return toolTipWidth_; }
    // The tool tip shown over a cell: its whole text, wrapped at the tool-tip width.
    QString ToolTipFor(const QModelIndex& index) const;
    // The row of the current item, -1 when none.
    int selectedRow() const;
    void selectRow(int row);

    static constexpr int kToolTipDisplayMs = 32767;

protected:
    bool viewportEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void showToolTipAt(const QPoint& viewportPos);

    int toolTipWidth_;
    QPersistentModelIndex shownTip_;
};

// Sets up a list the way every report list of the phase view looks: full-row selection, one
// selected row, no sorting, no root decoration.
void SetUpReportList(QTreeWidget& list, const QStringList& headers, const QList<int>& widths);

} // namespace reelhouse
