/*
 * Lets the user choose where a link points: a side, an audio file and an index item of the
 * cassette at targetPath. The dialog is only a view of target_; the caller must call Initialize
 * before showing it, because the constructor does not read the cassette. Each side or audio file
 * choice is passed to target_ and the index list is filled again. The selection decides which link
 * buttons are enabled. A link maker writes the resulting link string into targetPath_ and accepts;
 * any failure in target_ rejects the dialog. done closes target_ on every way out.
 */
#include "CChooseLocator.h"

#include "cassette/CassettePaths.h"
#include "cassette/CassetteReference.h"
#include "phaseview/CChooseLink.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace reelhouse {

// The constructor shows this text or kHelpLimited, chosen by its limited flag.
const QString CChooseLocator::kHelpNormal = QStringLiteral(
    "まずA面またはB面を選び、（複数のファイルが登録されていれば目的のオーディオファイルを選び、）リ"
    "ンク先のインデックス項目を選んでください．インデックス項目を選択すると下の[一方向リンク]ボタン"
    "と[相互リンク]ボタンが使えるようになります．[相互リンク]の相手方リンクはこのウィンドウが閉じる"
    "時点で確定します．後からキャンセルはできません．");
// Shown when limited is set, which is also when UpdateButtons keeps the mutual button disabled.
const QString CChooseLocator::kHelpLimited = QStringLiteral(
    "まずA面またはB面を選び、（複数のファイルが登録されていれば目的のオーディオファイルを選び、）リ"
    "ンク先のインデックス項目を選んでください．インデックス項目を選択すると下の[一方向リンク]ボタン"
    "が使えるようになります．現在、機能限定で相手方のリンクリストを開いています．そのため、[相互リ"
    "ンク]は機能しません．");

namespace {

// Every button of this dialog is made here with autoDefault off, so Enter does not press whichever
// link button has the focus.
QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

QLabel* Caption(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

} // namespace

// target_ only keeps the path and the limited flag here; the cassette is read later by Initialize.
CChooseLocator::CChooseLocator(const QString& targetPath, bool limited, const LinkOrigin& origin,
                               QWidget* owner)
    : QDialog(owner), targetPath_(targetPath), origin_(origin), target_(targetPath, limited) {
    setObjectName(QStringLiteral("CChooseLocator"));
    setWindowTitle(QStringLiteral("リンク先のインデックス項目を指定してください"));

    cassetteTitle_ = new QLabel(this);
    cassetteTitle_->setObjectName(QStringLiteral("cassetteTitle"));
    sideA_ = new QRadioButton(QStringLiteral("A"), this);
    sideA_->setObjectName(QStringLiteral("sideA"));
    sideB_ = new QRadioButton(QStringLiteral("B"), this);
    sideB_->setObjectName(QStringLiteral("sideB"));
    sideTitle_ = new QLabel(this);
    sideTitle_->setObjectName(QStringLiteral("sideTitle"));
    audioFiles_ = new QListWidget(this);
    audioFiles_->setObjectName(QStringLiteral("audioFiles"));
    audioFiles_->setMaximumHeight(90);

    indexList_ = new CTTNItemList(350, this);
    indexList_->setObjectName(QStringLiteral("indexList"));
    // Six headers and six widths, one per column that ShowItems fills; the time column is
    // right-aligned both in the header and in each row.
    SetUpReportList(*indexList_, {"TIME", "ARTIST", "TITLE", "CHANNELS", "STATE", "NOTE"},
                    {60, 100, 100, 70, 70, 100});
    indexList_->headerItem()->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    indexList_->setMinimumSize(520, 200);

    help_ = new QLabel(limited ? kHelpLimited : kHelpNormal, this);
    help_->setObjectName(QStringLiteral("help"));
    help_->setWordWrap(true);
    oneWay_ = Button(QStringLiteral("一方向リンク"), "oneWay", this);
    mutual_ = Button(QStringLiteral("相互リンク"), "mutual", this);
    cancel_ = Button(QStringLiteral("キャンセル"), "cancel", this);

    auto* grid = new QGridLayout;
    grid->addWidget(Caption(QStringLiteral("CASSETTE TITLE"), this), 0, 0);
    grid->addWidget(cassetteTitle_, 0, 1, 1, 3);
    grid->addWidget(Caption(QStringLiteral("SELECT SIDE"), this), 1, 0);
    grid->addWidget(sideA_, 1, 1);
    grid->addWidget(sideB_, 1, 2);
    grid->addWidget(Caption(QStringLiteral("SIDE TITLE"), this), 2, 0);
    grid->addWidget(sideTitle_, 2, 1, 1, 3);
    grid->addWidget(Caption(QStringLiteral("AUDIO FILES"), this), 3, 0, Qt::AlignTop);
    grid->addWidget(audioFiles_, 3, 1, 1, 3);
    grid->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(oneWay_);
    buttons->addWidget(mutual_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(indexList_, 1);
    layout->addWidget(help_);
    layout->addLayout(buttons);

    // clicked fires only for the user's clicks, so ShowSide's setChecked does not call ChooseSide
    // again.
    connect(sideA_, &QRadioButton::clicked, this, [this] { ChooseSide(0); });
    connect(sideB_, &QRadioButton::clicked, this, [this] { ChooseSide(1); });
    connect(audioFiles_, &QListWidget::currentRowChanged, this, &CChooseLocator::ChooseAudioFile);
    QItemSelectionModel* selection = indexList_->selectionModel();
    // Both signals lead to UpdateButtons, so the link buttons follow the selection whether it
    // changes by mouse, by keys or by the list being cleared.
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            &CChooseLocator::UpdateButtons);
    connect(selection, &QItemSelectionModel::currentChanged, this, &CChooseLocator::UpdateButtons);
    connect(oneWay_, &QPushButton::clicked, this, &CChooseLocator::MakeOneWayLink);
    connect(mutual_, &QPushButton::clicked, this, &CChooseLocator::MakeMutualLink);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The list is still empty here, so both link buttons start disabled.
    UpdateButtons();
}

bool CChooseLocator::Initialize() {
    // On an opening failure it returns false before any control is filled.
    if (!target_.Open())
        return false;
    cassetteTitle_->setText(target_.cassette().title);
    ShowSide();
    return true;
}

void CChooseLocator::done(int result) {
    // accept and reject both end in done, so target_ is closed on every way out, including the
    // rejects from ChooseSide and the link makers.
    target_.Close();
    QDialog::done(result);
}

void CChooseLocator::ChooseSide(int side) {
    // Clicking the side already shown does nothing; a side that cannot be selected ends the dialog
    // as cancelled.
    if (side == target_.side())
        return;
    if (!target_.SelectSide(side)) {
        reject();
        return;
    }
    ShowSide();
}

void CChooseLocator::ChooseAudioFile(int row) {
    // filling_ drops the currentRowChanged signals that ShowSide's clear and refill emit; row is
    // -1 right after the clear.
    if (filling_ || row < 0 || row == target_.audioFile())
        return;
    if (!target_.SelectAudioFile(row)) {
        reject();
        return;
    }
    ShowItems();
}

void CChooseLocator::ShowSide() {
    const CassetteSide& side = target_.cassette().sides[target_.side()];
    // filling_ stays set while the list is rebuilt and its current row is set to target_'s audio
    // file, so ChooseAudioFile ignores these changes.
    filling_ = true;
    audioFiles_->clear();
    for (const QString& path : side.audioFiles)
        audioFiles_->addItem(FileNameOf(path));
    audioFiles_->setCurrentRow(target_.audioFile());
    filling_ = false;
    sideTitle_->setText(side.title);
    sideButton(target_.side())->setChecked(true);
    ShowItems();
}

void CChooseLocator::ShowItems() {
    // Clearing removes the selection, so UpdateButtons at the end disables both link buttons until
    // the user picks an item of the new list.
    indexList_->clear();
    for (const IndexItem& item : target_.items()) {
        auto* row = new QTreeWidgetItem(indexList_, {FormatTenths(ToTenths(item.time)), item.artist,
                                                     item.title, ChannelsText(item.channels),
                                                     StateText(item.state), item.note});
        row->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    }
    UpdateButtons();
}

int CChooseLocator::selectedItemRow() const {
    return indexList_->selectedRow();
}

void CChooseLocator::UpdateButtons() {
    const bool chosen = selectedItemRow() >= 0;
    oneWay_->setEnabled(chosen);
    // The mutual button is never enabled while the target was opened limited.
    mutual_->setEnabled(chosen && !target_.limited());
}

void CChooseLocator::MakeOneWayLink() {
    // The method is public and can be called without the button, so the selection is checked again
    // here.
    if (selectedItemRow() < 0)
        return;
    const auto link = target_.OneWayLink(selectedItemRow());
    if (!link) {
        reject();
        return;
    }
    // On success targetPath_ no longer holds the cassette path but the complete link string that
    // the caller reads after OK.
    targetPath_ = *link;
    accept();
}

void CChooseLocator::MakeMutualLink() {
    // The callback lets MutualLink ask the user, through CChooseLink, where the back-link goes in
    // the partner's link list; an empty result from MutualLink cancels the whole dialog.
    if (target_.limited() || selectedItemRow() < 0)
        return;
    const auto link =
        target_.MutualLink(selectedItemRow(), origin_, [this](const QStringList& links) {
            return CChooseLink::Choose(links, this);
        });
    if (!link) {
        reject();
        return;
    }
    targetPath_ = *link;
    accept();
}

} // namespace reelhouse
