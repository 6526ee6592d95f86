#include "CShowFrame.h"

#include "platform/Seams.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

namespace reelhouse {

CShowFrame::CShowFrame(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("CShowFrame"));
    setWindowTitle(kDisplayTitle);
    // The video sink draws straight into this widget's own native window.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(kClientSize);
}

WId CShowFrame::videoWindowId() {
    return winId();
}

QSize CShowFrame::videoClientSize() {
    return size();
}

void CShowFrame::setVideoShown(bool shown) {
    setVisible(shown);
}

void CShowFrame::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QWidget::mousePressEvent(event);
}

void CShowFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (graph_ && !isMinimized())
        graph_->FitVideo(width(), height());
}

void CShowFrame::paintEvent(QPaintEvent*) {
    QRegion outside(rect());
    if (graph_) {
        graph_->ExposeVideo();
        outside -= QRegion(graph_->videoRectangle());
    }
    QPainter painter(this);
    for (const QRect& area : outside)
        painter.fillRect(area, Qt::black);
}

// Closing the video window only hides it; the graph shows it again for the next video.
void CShowFrame::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
}

} // namespace reelhouse
