/*
 * Builds the one-field name dialog and runs it. AskHeaderName constructs it on the stack, executes
 * it through the dialog seam and reads the field only after OK, so a cancel returns nothing and
 * leaves the caller's name untouched.
 */
#include "racks/CRenameHeaderDlg.h"

#include "platform/Seams.h"
#include "racks/RackRecords.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace reelhouse {

CRenameHeaderDlg::CRenameHeaderDlg(const QString& caption, const QString& initialText,
                                   QWidget* parent)
    : QDialog(parent), field_(new QLineEdit(initialText, this)) {
    setObjectName(QStringLiteral("CRenameHeaderDlg"));
    setWindowTitle(caption.isEmpty() ? QStringLiteral("引き出しの名前を設定") : caption);
    // Capped at kRackTextChars (260) so that an accepted name always fits a rack text field.
    field_->setMaxLength(int(kRackTextChars));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(field_);
    layout->addWidget(buttons);
    setMinimumWidth(300);
}

QString CRenameHeaderDlg::text() const {
    return field_->text();
}

std::optional<QString> AskHeaderName(const QString& caption, const QString& initialText,
                                     QWidget* parent) {
    CRenameHeaderDlg dialog(caption, initialText, parent);
    // Any result other than Accepted, a closed window included, counts as a cancel.
    if (Dialogs().exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.text();
}

} // namespace reelhouse
