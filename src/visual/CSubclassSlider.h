// The deck's VU sensitivity slider. A slider the layout keeps hidden shows itself while the
// pointer is over the deck's `slider enter` area and hides again once the pointer leaves the
// `slider leave` area, holding the mouse capture in between so that it sees the pointer go.
#pragma once

#include <QRect>
#include <QSlider>

namespace reelhouse {

class CSubclassSlider : public QSlider {
    Q_OBJECT
public:
    explicit CSubclassSlider(QWidget* parent = nullptr);

    // showVu: the meters are active; alwaysVisible: the layout's `slider visible`; leave: the
    // leave area relative to the slider's top-left, both corners as written (strict bounds).
    void Configure(bool showVu, bool alwaysVisible, const QRect& leave);
    // Shown by the deck when the pointer enters the enter area; takes the mouse capture.
    void Reveal();

    bool capturing() const { return capturing_; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Capture();
    void ReleaseCapture();
    bool StrictlyInsideLeave(const QPoint& at) const;

    bool showVu_ = false;
    bool alwaysVisible_ = false;
    QRect leave_;
    bool capturing_ = false;
};

} // namespace reelhouse
