// The dialog that names a new minirack and sets its number of places (1 to 15).
#pragma once

#include <QDialog>

class QLineEdit;
class QSpinBox;

namespace reelhouse {

class CCreateMinirackDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCreateMinirackDlg(QWidget* parent = nullptr);

    QLineEdit& nameField() const { return *name_; }
    QSpinBox& placesField() const { return *places_; }
    QString name() const;
    int places() const;

    // OK with an empty name is told and the dialog stays.
    void accept() override;

private:
    QLineEdit* name_;
    QSpinBox* places_;
};

} // namespace reelhouse
