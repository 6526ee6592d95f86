// The registration tool's one dialog: an explanation and three buttons. Each action button runs
// its whole sequence and then closes the dialog, so one run performs at most one action.
#pragma once

#include "Enrollment.h"

#include <QDialog>

class QPushButton;

namespace reelhouse {

class CEnrollerDlg : public QDialog {
    Q_OBJECT
public:
    explicit CEnrollerDlg(Enrollment enrollment, QWidget* parent = nullptr);

    QPushButton* registerButton() const { return registerAction; }
    QPushButton* unregisterButton() const { return unregisterAction; }
    QPushButton* cancelButton() const { return cancel; }

private:
    void onRegister();
    void onUnregister();

    Enrollment enrollment;
    QPushButton* registerAction;
    QPushButton* unregisterAction;
    QPushButton* cancel;
};

} // namespace reelhouse
