/*
 * Shows the registration tool's dialog: an explanation label above the register, unregister and
 * cancel buttons, laid out in a vertical column. Register and unregister each run their whole
 * sequence from Enrollment.h and then accept the dialog. Cancel rejects it without acting.
 */
#include "CEnrollerDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace reelhouse {

// The buttons and the label are parented to the dialog, so Qt deletes them with it; the Enrollment
// is moved in and kept for both actions.
CEnrollerDlg::CEnrollerDlg(Enrollment enrollment, QWidget* parent)
    : QDialog(parent), enrollment(std::move(enrollment)),
      registerAction(new QPushButton(RegisterButtonText(), this)),
      unregisterAction(new QPushButton(UnregisterButtonText(), this)),
      cancel(new QPushButton(CancelButtonText(), this)) {
    setWindowTitle(EnrollerTitle());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(EnrollerExplanation(), this));
    layout->addWidget(registerAction);
    layout->addWidget(unregisterAction);
    layout->addWidget(cancel);
    connect(registerAction, &QPushButton::clicked, this, &CEnrollerDlg::onRegister);
    connect(unregisterAction, &QPushButton::clicked, this, &CEnrollerDlg::onUnregister);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Accepts however the sequence ended, because RunRegistration returns nothing; its outcome reaches
// the user only through its own messages.
void CEnrollerDlg::onRegister() {
    RunRegistration(enrollment);
    accept();
}

void CEnrollerDlg::onUnregister() {
    RunUnregistration(enrollment);
    accept();
}

} // namespace reelhouse
