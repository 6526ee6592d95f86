// The name dialog of a drawer's header, a minirack's header and the rack's name: one edit field
// with OK and Cancel.
#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;

namespace reelhouse {

class CRenameHeaderDlg : public QDialog {
    Q_OBJECT
public:
    // An empty caption keeps the dialog's own, "引き出しの名前を設定".
    CRenameHeaderDlg(const QString& caption, const QString& initialText, QWidget* parent = nullptr);

    QLineEdit& field() const { return *field_; }
    QString text() const;

private:
    QLineEdit* field_;
};

// Shows the dialog through the dialog seam; the edited text on OK.
std::optional<QString> AskHeaderName(const QString& caption, const QString& initialText,
                                     QWidget* parent);

} // namespace reelhouse
