#include "CSubclassSlider.h"

#include <QMouseEvent>

namespace reelhouse {

CSubclassSlider::CSubclassSlider(QWidget* parent) : QSlider(parent) {
    setMouseTracking(true);
}

void CSubclassSlider::Configure(bool showVu, bool alwaysVisible, const QRect& leave) {
    showVu_ = showVu;
    alwaysVisible_ = alwaysVisible;
    leave_ = leave;
    if (showVu_)
        setCursor(Qt::PointingHandCursor);
}

void CSubclassSlider::Reveal() {
    show();
    Capture();
}

bool CSubclassSlider::StrictlyInsideLeave(const QPoint& at) const {
    // leave_ holds (x1,y1)-(x2,y2) as written: left/top and right/bottom are both corners.
    return at.x() > leave_.left() && at.x() < leave_.right() && at.y() > leave_.top() &&
           at.y() < leave_.bottom();
}

void CSubclassSlider::mouseMoveEvent(QMouseEvent* event) {
    QSlider::mouseMoveEvent(event);
    if (!showVu_ || alwaysVisible_ || !isVisible())
        return;
    // While the thumb is dragged the slider keeps itself shown.
    if (event->buttons() != Qt::NoButton)
        return;
    if (!StrictlyInsideLeave(event->position().toPoint())) {
        hide();
        if (QWidget* deck = parentWidget())
            deck->setCursor(Qt::ArrowCursor);
    }
}

void CSubclassSlider::mouseReleaseEvent(QMouseEvent* event) {
    QSlider::mouseReleaseEvent(event);
    // A drag ends with Qt's own grab released: a revealed slider takes the capture back.
    if (showVu_ && !alwaysVisible_ && isVisible())
        Capture();
}

void CSubclassSlider::hideEvent(QHideEvent* event) {
    ReleaseCapture();
    QSlider::hideEvent(event);
}

void CSubclassSlider::Capture() {
    if (capturing_ || !isVisible())
        return;
    grabMouse();
    capturing_ = true;
}

void CSubclassSlider::ReleaseCapture() {
    if (!capturing_)
        return;
    releaseMouse();
    capturing_ = false;
}

} // namespace reelhouse
