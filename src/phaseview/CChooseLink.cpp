/*
 * Lets the user pick where a new entry goes in a link list: each given link is one row, a last row
 * stands for adding at the tail, OK is enabled only while a row is selected, and accepting stores
 * the selected row as the insertion position that Choose returns after running the dialog modally.
 */
#include "CChooseLink.h"

#include "cassette/CassetteReference.h"
#include "platform/Seams.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace reelhouse {

CChooseLink::CChooseLink(const QStringList& links, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CChooseLink"));
    setWindowTitle(QStringLiteral("相手方リンクリストに挿入する場所を指定してください"));
    list_ = new CTTNItemList(750, this);
    list_->setObjectName(QStringLiteral("linkList"));
    SetUpReportList(*list_, {QString()}, {});
    list_->setHeaderHidden(true);
    // One column as wide as the list without its vertical scroll bar, which is always there.
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->header()->setStretchLastSection(true);
    list_->setMinimumSize(560, 220);
    // Rows follow the order of links, so the tail row's index is the link count: three links give
    // rows 0 to 2 and the tail row 3.
    for (const QString& link : links)
        new QTreeWidgetItem(list_, {LinkWithDisplayPath(link)});
    new QTreeWidgetItem(list_, {kAddToTail});

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("ok"));
    ok_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);

    QItemSelectionModel* selection = list_->selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, this, &CChooseLink::UpdateOk);
    connect(selection, &QItemSelectionModel::currentChanged, this, &CChooseLink::UpdateOk);
    // Sets OK's first state before any selection signal fires.
    UpdateOk();
}

void CChooseLink::UpdateOk() {
    ok_->setEnabled(list_->selectedRow() >= 0);
}

void CChooseLink::accept() {
    const int row = list_->selectedRow();
    // Without a selected row the dialog stays open instead of closing with no position.
    if (row < 0)
        return;
    position_ = row; // the " ADD TO TAIL " row is the count
    QDialog::accept();
}

std::optional<int> CChooseLink::Choose(const QStringList& links, QWidget* parent) {
    CChooseLink dialog(links, parent);
    // A cancel or a negative position both give no choice.
    if (Dialogs().exec(dialog) != QDialog::Accepted || dialog.insertionPosition() < 0)
        return std::nullopt;
    return dialog.insertionPosition();
}

} // namespace reelhouse
