/*
 * Builds the search-conditions dialog from given conditions and reads them back. Each field check
 * box is stored at its flag's bit number, and conditions() rebuilds the field mask from those
 * boxes. Ticking a box calls UpdateEnabling, which enables the string box and the two value lists
 * to match the mask. OK runs the conditions through RefuseSearchConditions and keeps the dialog
 * open on a refusal.
 */
#include "CFindSet.h"

#include "cassette/CassetteReference.h"
#include "platform/Seams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <bit>

namespace reelhouse {
namespace {

// Item counts of the CHANNELS and STATE lists. An item's index is the value it stands for.
constexpr int kChannelsValues = 3;
constexpr int kStateValues = 8;

// A field is a single-bit flag, so its trailing zero count is its bit number: flag 0x04 gives 2.
// Only one-bit flags fit the seven-entry box array.
int BitNumber(SearchField field) {
    return std::countr_zero(unsigned(field));
}

// Item k shows text(k). A selected value outside 0..count-1 leaves no item selected, and the list
// then reads back as -1.
QComboBox* ValueList(QWidget* parent, int count, QString (*text)(std::int32_t), int selected) {
    auto* list = new QComboBox(parent);
    for (int value = 0; value < count; ++value)
        list->addItem(text(value));
    list->setCurrentIndex(selected >= 0 && selected < count ? selected : -1);
    return list;
}

} // namespace

CFindSet::CFindSet(const SearchConditions& conditions, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("検索条件の設定"));
    setObjectName(QStringLiteral("CFindSet"));
    // Each box is checked before toggled is connected, so building the dialog calls UpdateEnabling
    // only once, at the end, after every control exists.
    const auto box = [this, &conditions](SearchField field, const QString& label) {
        auto* check = new QCheckBox(label, this);
        check->setChecked((conditions.fieldMask & field) != 0);
        connect(check, &QCheckBox::toggled, this, &CFindSet::UpdateEnabling);
        fields_[std::size_t(BitNumber(field))] = check;
        return check;
    };

    auto* stringGroup = new QGroupBox(QStringLiteral("検索文字列"), this);
    searchString_ = new QLineEdit(conditions.searchString, stringGroup);
    searchString_->setMinimumWidth(360);
    auto* stringLayout = new QGridLayout(stringGroup);
    stringLayout->addWidget(searchString_, 0, 0, 1, 3);
    stringLayout->addWidget(box(kSearchArtist, QStringLiteral("ARTIST")), 1, 0);
    stringLayout->addWidget(box(kSearchTitle, QStringLiteral("TITLE")), 1, 1);
    stringLayout->addWidget(box(kSearchNote, QStringLiteral("NOTE")), 1, 2);
    stringLayout->addWidget(box(kSearchCassetteTitle, QStringLiteral("カセットタイトル")), 2, 0);
    stringLayout->addWidget(box(kSearchLinkFileName, QStringLiteral("リンクファイル名")), 2, 1);
    fuzzy_ = new QCheckBox(QStringLiteral("あいまい検索をする"), stringGroup);
    fuzzy_->setChecked(conditions.fuzzy != 0);
    stringLayout->addWidget(fuzzy_, 3, 0, 1, 3);
    and_ = new QRadioButton(QStringLiteral("複数の文字列をANDで検索"), stringGroup);
    or_ = new QRadioButton(QStringLiteral("複数の文字列をORで検索"), stringGroup);
    (conditions.andOr != kSearchAnd ? or_ : and_)->setChecked(true);
    stringLayout->addWidget(and_, 4, 0, 1, 3);
    stringLayout->addWidget(or_, 5, 0, 1, 3);

    auto* values = new QGridLayout;
    channels_ = ValueList(this, kChannelsValues, ChannelsText, conditions.channels);
    state_ = ValueList(this, kStateValues, StateText, conditions.state);
    values->addWidget(box(kSearchChannels, QStringLiteral("CHANNELS")), 0, 0);
    values->addWidget(channels_, 0, 1);
    values->addWidget(box(kSearchState, QStringLiteral("STATE")), 1, 0);
    values->addWidget(state_, 1, 1);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    connect(ok_, &QPushButton::clicked, this, &CFindSet::accept);
    connect(cancel_, &QPushButton::clicked, this, &CFindSet::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stringGroup);
    layout->addLayout(values);
    layout->addLayout(buttons);
    // Run last because it reads every control through conditions().
    UpdateEnabling();
}

QCheckBox* CFindSet::fieldBox(SearchField field) const {
    return fields_[std::size_t(BitNumber(field))];
}

// Each ticked box sets its bit: the boxes at bits 0 and 2 give a mask of 5. The lists' current
// indexes are taken as the values, -1 when nothing is selected.
SearchConditions CFindSet::conditions() const {
    SearchConditions conditions;
    conditions.searchString = searchString_->text();
    conditions.andOr = or_->isChecked() ? kSearchOr : kSearchAnd;
    conditions.fieldMask = 0;
    for (std::size_t bit = 0; bit < fields_.size(); ++bit) {
        if (fields_[bit]->isChecked())
            conditions.fieldMask |= std::uint8_t(1u << bit);
    }
    conditions.channels = channels_->currentIndex();
    conditions.state = state_->currentIndex();
    conditions.fuzzy = fuzzy_->isChecked() ? 1 : 0;
    return conditions;
}

// The string box follows any ticked text field, and each value list follows only its own box.
void CFindSet::UpdateEnabling() {
    const std::uint8_t mask = conditions().fieldMask;
    searchString_->setEnabled((mask & kSearchTextFields) != 0);
    channels_->setEnabled((mask & kSearchChannels) != 0);
    state_->setEnabled((mask & kSearchState) != 0);
}

void CFindSet::accept() {
    // A refusal is shown and the dialog stays open with its controls as they were.
    if (const std::optional<QString> refusal = RefuseSearchConditions(conditions())) {
        ShowMessage(*refusal, MessageIcon::Information);
        return;
    }
    QDialog::accept();
}

} // namespace reelhouse
