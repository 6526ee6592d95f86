// One drawer of the main rack, or the one list of a minirack: a report list with one column
// (the drawer's header) and one row per place. A row shows the place's title, with the cassette
// icon when the place holds a file. The list tells where the pointer and the clicks land; the
// rack window acts on them.
#pragma once

#include "racks/RackRecords.h"

#include <QHeaderView>
#include <QTableWidget>

namespace reelhouse {

// The header of a drawer list: fixed, without sort clicks; a right click asks for a new name.
class CListDrawerHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit CListDrawerHeader(QWidget* parent = nullptr);

signals:
    void renameRequested();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

class CListDrawer : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 18;
    static constexpr int kToolTipTime = 32767; // ms

    // drawer: the drawer number from 0 (a minirack's list is drawer 0).
    CListDrawer(RackMode mode, int drawer, int places, int width, QWidget* parent = nullptr);

    RackMode mode() const { return mode_; }
    int drawer() const { return drawer_; }
    CListDrawerHeader& header() const { return *header_; }
    QString headerText() const;
    void setHeaderText(const QString& text);
    // A row's text, icon and whether it is filled.
    void showPlace(int row, const SlotData& place);
    bool isFilled(int row) const;
    // True when a left click on the row acts: a free place in register mode, a filled one in
    // the other modes. The pointer is the hand exactly there.
    bool clickActs(int row) const;
    // The pointer shape the list shows over a point of its viewport.
    Qt::CursorShape pointerAt(const QPoint& viewportPoint) const;
    // The list's size: its column wide, as high as the header and every row.
    QSize listSize() const;
    // True when the row's title does not fit its column: a tool tip shows it whole.
    bool isCutShort(int row) const;

    // The cassette icon of the rows (16 x 16).
    static const QIcon& CassetteIcon();

signals:
    void placeClicked(int row);
    void placeMenuRequested(int row, const QPoint& globalPosition);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void showFullTitle(const QPoint& viewportPoint, const QPoint& globalPoint);

    RackMode mode_;
    int drawer_;
    int width_;
    CListDrawerHeader* header_;
    int pressedRow_ = -1;
};

} // namespace reelhouse
