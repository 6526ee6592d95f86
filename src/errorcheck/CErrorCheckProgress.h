// The window of a running error check: how many of the filed cassettes have been checked, the
// title of the one under check, and a button that stops the check after that cassette. It is
// modeless, so the main window stays usable (and keeps playing) while the check runs.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace reelhouse {

class CErrorCheckProgress : public QDialog {
    Q_OBJECT
public:
    explicit CErrorCheckProgress(QWidget* parent);

    // Before each cassette: those checked so far of those filed, and the title filed for the
    // one that comes now.
    void showProgress(int checked, int filed, const QString& title);
    // The button was pressed (or the window closed): the check is asked to stop.
    bool cancelRequested() const { return cancelRequested_; }

    QLabel* countLabel() const { return count_; }
    QLabel* titleLabel() const { return title_; }
    QProgressBar* bar() const { return bar_; }
    QPushButton* cancelButton() const { return cancel_; }

signals:
    void cancelPressed();

protected:
    // Escape and the close box ask the check to stop; the window closes when it has.
    void reject() override;

private:
    QLabel* count_;
    QLabel* title_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    bool cancelRequested_ = false;
};

} // namespace reelhouse
