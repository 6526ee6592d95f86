#include "CShowFrame.h"

#include "platform/Seams.h"

#include <QCloseEvent>
#include <QMouseEvent>

namespace reelhouse {

CShowFrame::CShowFrame(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("CShowFrame"));
    setWindowTitle(kDisplayTitle);
    // The video sink draws straight into this widget's own native window.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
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

// Closing the video window only hides it; the graph shows it again for the next video.
void CShowFrame::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
}

} // namespace reelhouse
