// The TIME slider: a horizontal slider that also shows a selection range (BEGINNING ... END)
// as a band under its groove, the way a trackbar with a selection does.
#pragma once

#include <QSlider>

namespace reelhouse {

class CTimeSlider : public QSlider {
    Q_OBJECT
public:
    explicit CTimeSlider(QWidget* parent = nullptr);

    void setSelection(int first, int last);
    int selectionStart() const { return selectionStart_; }
    int selectionEnd() const { return selectionEnd_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int selectionStart_ = 0;
    int selectionEnd_ = 0;
};

} // namespace reelhouse
