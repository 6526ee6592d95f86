/*
 * Builds a modal form that asks for a new minirack's name and its number of places. It is laid out
 * top to bottom as prompt, field, prompt, field, then the OK/Cancel buttons. OK goes through the
 * overridden accept, which refuses an empty name, and the caller reads name() and places() once
 * the dialog is accepted.
 */
#include "racks/CCreateMinirackDlg.h"

#include "platform/Seams.h"
#include "racks/RackMessages.h"
#include "racks/RackRecords.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace reelhouse {

CCreateMinirackDlg::CCreateMinirackDlg(QWidget* parent)
    : QDialog(parent), name_(new QLineEdit(this)), places_(new QSpinBox(this)) {
    setObjectName(QStringLiteral("CCreateMinirackDlg"));
    setWindowTitle(QStringLiteral("ミニラックの新規作成"));
    // The field refuses typing past kMinirackNameChars characters.
    name_->setMaxLength(kMinirackNameChars);
    // The spin box cannot go below 1, and it starts at its largest value, kMostMinirackPlaces.
    places_->setRange(1, kMostMinirackPlaces);
    places_->setValue(kMostMinirackPlaces);
    auto* nameText = new QLabel(
        QStringLiteral("ミニラックの名前を入力してください．これはデータを保持するフォルダの名前"
                       "にもなるので、ファイル名に使える文字だけが有効です．"),
        this);
    auto* placesText =
        new QLabel(QStringLiteral("ミニラックに入るカセットの最大数を指定してください．\n1から15"
                                  "までが可能です．"),
                   this);
    for (QLabel* text : {nameText, placesText})
        text->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK is routed to the overridden accept so the empty-name check runs; Cancel goes straight to
    // reject.
    connect(buttons, &QDialogButtonBox::accepted, this, &CCreateMinirackDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nameText);
    layout->addWidget(name_);
    layout->addWidget(placesText);
    layout->addWidget(places_);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

QString CCreateMinirackDlg::name() const {
    return name_->text();
}

int CCreateMinirackDlg::places() const {
    return places_->value();
}

void CCreateMinirackDlg::accept() {
    // Only an empty name is refused, so a name of spaces passes. The message uses the default
    // warning icon and OK button, and returning without QDialog::accept keeps the dialog open.
    if (name().isEmpty()) {
        ShowMessage(kMinirackNameMissingMessage);
        return;
    }
    QDialog::accept();
}

} // namespace reelhouse
