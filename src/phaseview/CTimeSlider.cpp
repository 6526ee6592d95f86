/*
 * Paints a selection band and two end markers under a standard slider's groove. setSelection
 * stores the range and repaints only when the range changes. paintEvent draws the band over the
 * slider's normal painting.
 */
#include "CTimeSlider.h"

#include <QPainter>
#include <QStyleOptionSlider>

namespace reelhouse {

CTimeSlider::CTimeSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setTickPosition(QSlider::NoTicks);
}

void CTimeSlider::setSelection(int first, int last) {
    if (first == selectionStart_ && last == selectionEnd_)
        return;
    selectionStart_ = first;
    selectionEnd_ = last;
    update();
}

void CTimeSlider::paintEvent(QPaintEvent* event) {
    QSlider::paintEvent(event);
    // Nothing is drawn for an empty range or a reversed selection. A selection with start equal to
    // end draws a single marker.
    if (maximum() <= minimum() || selectionEnd_ < selectionStart_)
        return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The handle's width is taken off so positions match the handle's centre. For example, a
    // 200-pixel groove with a 20-pixel handle gives a span of 180, so the maximum lands at left +
    // 10 + 180.
    const int span = groove.width() - handle.width();
    auto xOf = [&](int value) {
        return groove.left() + handle.width() / 2 +
               QStyle::sliderPositionFromValue(minimum(), maximum(), value, span);
    };
    // Clamping keeps a selection outside the range drawn at the groove's ends.
    const int first = xOf(qBound(minimum(), selectionStart_, maximum()));
    const int last = xOf(qBound(minimum(), selectionEnd_, maximum()));
    QPainter painter(this);
    // The band sits just below the groove but never lower than 4 pixels above the bottom, so the
    // markers reaching y+3 stay inside the widget.
    const int y = qMin(height() - 4, groove.bottom() + 3);
    painter.fillRect(QRect(QPoint(first, y), QPoint(last, y + 2)), palette().highlight());
    painter.setPen(palette().windowText().color());
    painter.drawLine(first, y - 2, first, y + 3);
    painter.drawLine(last, y - 2, last, y + 3);
}

} // namespace reelhouse
