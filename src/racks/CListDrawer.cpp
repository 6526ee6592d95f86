/*
 * Draws one rack list: a one-column table in which each row holds a place's title, and an occupied
 * place's cell also carries a painted cassette icon and a filled flag. The list handles mouse
 * input itself instead of using the table's selection and editing. A left press and release on the
 * same row emits placeClicked, a right click on a row emits placeMenuRequested, and a right click
 * on the header emits renameRequested. Mouse tracking drives two things: the pointer shape, which
 * is a hand only on rows where a click acts in the list's mode, and a long-lived tool tip for
 * titles the column cuts short.
 */
#include "racks/CListDrawer.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace reelhouse {
namespace {

// Holds each cell's filled flag, which isFilled reads back; a cell without the flag reads as free.
constexpr int kFilledRole = Qt::UserRole;

// Coordinates sit on half pixels so the one-pixel antialiased outlines land on pixel centres
// instead of spreading over two pixels.
QPixmap DrawCassetteIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(40, 40, 40));
    painter.setBrush(QColor(70, 70, 80));
    painter.drawRoundedRect(QRectF(0.5, 2.5, 15, 11), 1.5, 1.5);
    painter.setBrush(QColor(235, 225, 190)); // the label
    painter.drawRect(QRectF(2.5, 4.5, 11, 5));
    painter.setBrush(Qt::white); // the two reels' hubs
    painter.drawEllipse(QPointF(5.5, 7), 1.5, 1.5);
    painter.drawEllipse(QPointF(10.5, 7), 1.5, 1.5);
    painter.setBrush(QColor(120, 120, 130)); // the head opening
    painter.drawRect(QRectF(4.5, 10.5, 7, 3));
    return pixmap;
}

} // namespace

CListDrawerHeader::CListDrawerHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(false);
    setSectionsMovable(false);
    setSectionResizeMode(QHeaderView::Fixed);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CListDrawerHeader::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    emit renameRequested();
}

const QIcon& CListDrawer::CassetteIcon() {
    // Built once, on first use, and shared by every row of every list; building it needs the GUI
    // application to exist.
    static const QIcon icon(DrawCassetteIcon());
    return icon;
}

CListDrawer::CListDrawer(RackMode mode, int drawer, int places, int width, QWidget* parent)
    : QTableWidget(places, 1, parent), mode_(mode), drawer_(drawer), width_(width),
      header_(new CListDrawerHeader(this)) {
    setHorizontalHeader(header_);
    // Creating the header item here means headerText and setHeaderText always find an item at
    // column 0.
    setHorizontalHeaderItem(0, new QTableWidgetItem);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    setColumnWidth(0, width);
    setShowGrid(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setIconSize(QSize(16, 16));
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    // Tracking on both the list and its viewport delivers move events with no button held, which
    // the pointer shape and the tool tips depend on.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // Every row starts with a free cell, so isFilled and the tool tip find an item even before any
    // place is shown.
    for (int row = 0; row < places; ++row)
        showPlace(row, SlotData{});
    // The list is fixed to its full height, so with the scroll bars off every row is always
    // visible.
    setFixedSize(listSize());
}

QString CListDrawer::headerText() const {
    return horizontalHeaderItem(0)->text();
}

void CListDrawer::setHeaderText(const QString& text) {
    horizontalHeaderItem(0)->setText(text);
}

// Replaces the row's cell. The filled flag is stored with it so that later checks need not look at
// the place again.
void CListDrawer::showPlace(int row, const SlotData& place) {
    auto* cell = new QTableWidgetItem(place.title);
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (!place.isFree())
        cell->setIcon(CassetteIcon());
    cell->setData(kFilledRole, !place.isFree());
    setItem(row, 0, cell);
}

bool CListDrawer::isFilled(int row) const {
    const QTableWidgetItem* cell = item(row, 0);
    return cell && cell->data(kFilledRole).toBool();
}

bool CListDrawer::clickActs(int row) const {
    if (row < 0 || row >= rowCount())
        return false;
    // Register acts on free places; Unregister and Choose act on filled ones. rowAt gives -1
    // outside the rows, and the range check above turns that into false.
    return mode_ == RackMode::Register ? !isFilled(row) : isFilled(row);
}

Qt::CursorShape CListDrawer::pointerAt(const QPoint& viewportPoint) const {
    return clickActs(rowAt(viewportPoint.y())) ? Qt::PointingHandCursor : Qt::ArrowCursor;
}

QSize CListDrawer::listSize() const {
    const int headerHeight = header_->sizeHint().height();
    // For example, a header 20 high, 15 rows and a 1-pixel frame give 20 + 15 * 18 + 2 = 292.
    return {width_, headerHeight + rowCount() * kRowHeight + 2 * frameWidth()};
}

// The list itself selects nothing on a click: the window decides what a click does.
void CListDrawer::mousePressEvent(QMouseEvent* event) {
    // Only a left press records a row. The base handler is skipped, so nothing gets selected.
    pressedRow_ = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint().y()) : -1;
    event->accept();
}

void CListDrawer::mouseReleaseEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint().y());
    // A click counts only when the release lands on the same row as the press, so dragging to
    // another row or releasing below the rows emits nothing.
    const bool clicked = event->button() == Qt::LeftButton && row >= 0 && row == pressedRow_;
    pressedRow_ = -1;
    event->accept();
    if (clicked)
        emit placeClicked(row);
}

void CListDrawer::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    viewport()->setCursor(pointerAt(at));
    showFullTitle(at, event->globalPosition().toPoint());
    event->accept();
}

void CListDrawer::mouseDoubleClickEvent(QMouseEvent* event) {
    // Swallowed without recording a row, so the release that follows a double click emits no
    // second placeClicked.
    event->accept();
}

void CListDrawer::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // Events of the viewport come here in its coordinates.
    const int row = rowAt(event->pos().y());
    if (row >= 0)
        emit placeMenuRequested(row, event->globalPos());
}

bool CListDrawer::isCutShort(int row) const {
    const QTableWidgetItem* cell = row >= 0 ? item(row, 0) : nullptr;
    if (!cell)
        return false;
    // Reserves the icon's width plus 8 pixels on filled rows and 6 pixels on free ones. For
    // example, a 150-wide column with a 16-pixel icon leaves 126 pixels for the title.
    const int room = columnWidth(0) - (isFilled(row) ? iconSize().width() + 8 : 6);
    return fontMetrics().horizontalAdvance(cell->text()) > room;
}

// A title cut short by the column shows whole in a tool tip, at once and for long.
void CListDrawer::showFullTitle(const QPoint& viewportPoint, const QPoint& globalPoint) {
    const int row = rowAt(viewportPoint.y());
    if (!isCutShort(row)) {
        QToolTip::hideText();
        return;
    }
    const QTableWidgetItem* cell = item(row, 0);
    // Passing the cell's rectangle hides the tip as soon as the pointer leaves that cell;
    // otherwise kToolTipTime keeps it up for 32767 ms.
    QToolTip::showText(globalPoint, cell->text(), viewport(), visualItemRect(cell), kToolTipTime);
}

bool CListDrawer::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QTableWidget::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    // Tool tip events are answered here and reported as handled, so the table's own tool tip never
    // replaces the full title.
    showFullTitle(help->pos(), help->globalPos());
    return true;
}

} // namespace reelhouse
