// The index editor, the commands list's actions, the pop-up menus and the document buttons of
// the phase view.
#include "CMainFrameView.h"
#include "cassette/CassettePaths.h"
#include "cassette/CassetteReference.h"
#include "platform/Paths.h"
#include "platform/Seams.h"

#include <QMenu>

namespace reelhouse {
namespace {

const QString kTimeTakenQuestion = QStringLiteral("このTIMEにはすでにインデックス項目があります．処"
                                                  "理を続けると、新しい項目を追加するのでなく既存の"
                                                  "項目を編集します．処理を続けますか？");
const QString kAlreadyEditingQuestion = QStringLiteral(
    "既存のインデックス項目の編集が選択されましたが、すでに編集中の項目があります．処理を続けると、"
    "編集中の項目を破棄してから既存の項目を編集します．処理を続けますか？");
const QString kRetimeTakenMessage = QStringLiteral(
    "この場所にはすでにインデックス項目があるので、指定インデックス項目のTIMEをこの場所にすることが"
    "できません．");
const QString kRetimeEditedQuestion =
    QStringLiteral("指定インデックス項目は現在編集中です．TIMEを変更するには編集中データを破棄しな"
                   "ければなりません．"
                   "処理を続けますか？");
const QString kDeleteEditedQuestion =
    QStringLiteral("既存のインデックス項目の削除が選択されましたが、この項目は現在編集中です．処理"
                   "を続けると、編集を"
                   "無効にして項目を削除します．処理を続けますか？");

bool confirmed(const QString& question, MessageIcon icon) {
    return ShowMessage(question, icon, MessageButtons::YesNo) == MessageAnswer::Yes;
}

QAction* addItem(QMenu& menu, const QString& text, bool enabled = true) {
    QAction* action = menu.addAction(text);
    action->setEnabled(enabled);
    return action;
}

} // namespace

int CMainFrameView::selectedIndexRow() const {
    const int row = c_.indexList->selectedRow();
    return state_ && row >= 0 && row < state_->index.size() ? row : -1;
}

void CMainFrameView::goToTime(MediaTime time, bool playAfterwards) {
    transport_->Stop();
    transport_->ShowPosition(time);
    if (playAfterwards)
        transport_->Play();
}

int CMainFrameView::insertionRow(MediaTime time) const {
    int row = 0;
    while (row < state_->index.size() && state_->index[row].time <= time)
        ++row;
    return row;
}

// --- Editor display ---------------------------------------------------------------------------

void CMainFrameView::UpdateEditorEnabling() {
    const bool editing = state_ && state_->editedItem.has_value();
    const bool indexing = shownPhase_ == WorkPhase::IndexCreation;
    c_.newLocator->setEnabled(!editing);
    for (QWidget* widget :
         {static_cast<QWidget*>(c_.locatorTime), static_cast<QWidget*>(c_.channelsChoice),
          static_cast<QWidget*>(c_.stateChoice), static_cast<QWidget*>(c_.writeLocator),
          static_cast<QWidget*>(c_.cancelLocator)})
        widget->setEnabled(editing);
    const bool fields = !indexing || editing;
    for (QWidget* widget :
         {static_cast<QWidget*>(c_.artistCaption), static_cast<QWidget*>(c_.titleCaption),
          static_cast<QWidget*>(c_.noteCaption), static_cast<QWidget*>(c_.linksCaption),
          static_cast<QWidget*>(c_.linksList), static_cast<QWidget*>(c_.artist),
          static_cast<QWidget*>(c_.title), static_cast<QWidget*>(c_.note)})
        widget->setEnabled(fields);
    for (QLineEdit* field : {c_.artist, c_.title, c_.note})
        field->setReadOnly(!indexing);
}

void CMainFrameView::ClearIndexEditor() {
    c_.artist->clear();
    c_.title->clear();
    c_.note->clear();
    c_.channelsChoice->setCurrentIndex(lastChannels_);
    c_.stateChoice->setCurrentIndex(lastState_);
    c_.linksList->clear();
    selectedLinkRow_ = -1;
    const bool indexing = shownPhase_ == WorkPhase::IndexCreation;
    if (indexing)
        addNewLinkRow();
    setLinksGrey(indexing);
}

void CMainFrameView::FillIndexEditor(const IndexItem& item) {
    // Long texts show their beginning.
    const std::pair<QLineEdit*, const QString*> fields[] = {
        {c_.artist, &item.artist}, {c_.title, &item.title}, {c_.note, &item.note}};
    for (const auto& [field, text] : fields) {
        field->setText(*text);
        field->setCursorPosition(0);
    }
    c_.channelsChoice->setCurrentIndex(item.channels);
    c_.stateChoice->setCurrentIndex(item.state);
    c_.linksList->clear();
    selectedLinkRow_ = -1;
    for (const QString& link : item.links) {
        auto* row = new QTreeWidgetItem(c_.linksList, {link});
        row->setData(0, Qt::UserRole, kExistingLink);
    }
}

void CMainFrameView::addNewLinkRow() {
    auto* row = new QTreeWidgetItem(c_.linksList, {kNewLinkText});
    row->setData(0, Qt::UserRole, kNewLinkRow);
}

void CMainFrameView::setLinksGrey(bool grey) {
    QPalette palette = c_.linksList->palette();
    const QPalette::ColorRole role = grey ? QPalette::PlaceholderText : QPalette::WindowText;
    palette.setColor(QPalette::Text, QWidget::palette().color(role));
    c_.linksList->setPalette(palette);
}

QStringList CMainFrameView::EditorLinks() const {
    QStringList links;
    for (int row = 0; row < c_.linksList->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = c_.linksList->topLevelItem(row);
        if (item->data(0, Qt::UserRole).toInt() == kExistingLink)
            links << item->text(0);
    }
    return links;
}

void CMainFrameView::SetLastChoices(int channels, int state) {
    lastChannels_ = channels;
    lastState_ = state;
}

// --- Editor operations ------------------------------------------------------------------------

void CMainFrameView::beginEditingAt(int row) {
    const IndexItem& item = state_->index[row];
    state_->editedItem = item;
    state_->editedPosition = row;
    c_.locatorTime->setText(FormatTenths(ToTenths(item.time)));
    UpdateEditorEnabling();
    FillIndexEditor(item);
    addNewLinkRow();
    setLinksGrey(false);
}

void CMainFrameView::endEditing() {
    state_->editedItem.reset();
    state_->editedPosition = -1;
}

void CMainFrameView::BeginNewIndexItem() {
    if (!engineReady() || !graphReadable())
        return;
    if (state_->editedItem && state_->editedPosition == -1)
        endEditing();
    const MediaTime position = state_->graph.CurrentPosition();
    const int existing = loader_->FindIndexItemAt(position);
    if (existing >= 0) {
        if (confirmed(kTimeTakenQuestion, MessageIcon::Information))
            beginEditingAt(existing);
        UpdateEditorEnabling();
        return;
    }
    IndexItem item;
    item.time = position;
    state_->editedItem = item;
    state_->editedPosition = -1;
    c_.locatorTime->setText(FormatTenths(ToTenths(position)));
    UpdateEditorEnabling();
    setLinksGrey(false);
}

void CMainFrameView::BeginEditIndexItem() {
    const int row = selectedIndexRow();
    if (!engineReady() || row < 0 || !graphReadable())
        return;
    if (state_->editedItem) {
        if (!confirmed(kAlreadyEditingQuestion, MessageIcon::Warning))
            return;
        endEditing();
    }
    const bool wasPlaying = state_->graph.QueryTransportState() == TransportState::Playing;
    goToTime(state_->index[row].time, wasPlaying);
    beginEditingAt(row);
}

void CMainFrameView::CommitIndexItem() {
    if (state_ && state_->editedItem) {
        IndexItem item = *state_->editedItem;
        item.artist = c_.artist->text();
        item.title = c_.title->text();
        item.note = c_.note->text();
        item.channels = c_.channelsChoice->currentIndex();
        item.state = c_.stateChoice->currentIndex();
        SetLastChoices(item.channels, item.state);
        item.links = EditorLinks();
        const int position = state_->editedPosition;
        if (position < 0 || position >= state_->index.size()) {
            const int row = insertionRow(item.time);
            state_->index.insert(row, item);
            insertIndexRow(row, item);
        } else {
            // An existing item keeps its TIME and its place.
            item.time = state_->index[position].time;
            state_->index[position] = item;
            setIndexRow(position, item);
        }
        state_->indexModified = true;
    }
    c_.locatorTime->clear();
    ClearIndexEditor();
    if (state_)
        endEditing();
    UpdateEditorEnabling();
}

void CMainFrameView::CancelIndexItem() {
    if (state_)
        endEditing();
    clearIndexEditor();
}

void CMainFrameView::GoToIndexItem() {
    const int row = selectedIndexRow();
    if (!engineReady() || row < 0 || !graphReadable())
        return;
    goToTime(state_->index[row].time, true);
}

void CMainFrameView::RetimeIndexItem() {
    const int row = selectedIndexRow();
    if (!engineReady() || row < 0 || !graphReadable())
        return;
    const MediaTime position = state_->graph.CurrentPosition();
    if (loader_->FindIndexItemAt(position) >= 0) {
        ShowMessage(kRetimeTakenMessage, MessageIcon::Warning);
        return;
    }
    if (state_->editedItem && state_->editedPosition == row) {
        if (!confirmed(kRetimeEditedQuestion, MessageIcon::Warning))
            return;
        CancelIndexItem();
    }
    IndexItem item = state_->index.takeAt(row);
    delete c_.indexList->takeTopLevelItem(row);
    item.time = position;
    const int newRow = insertionRow(position);
    state_->index.insert(newRow, item);
    insertIndexRow(newRow, item);
    // Another item being edited keeps pointing at itself when rows move around it.
    int& edited = state_->editedPosition;
    if (state_->editedItem && edited >= 0) {
        if (edited > row)
            --edited;
        if (edited >= newRow)
            ++edited;
    }
    state_->indexModified = true;
}

void CMainFrameView::DeleteIndexItem() {
    const int row = selectedIndexRow();
    if (!engineReady() || row < 0)
        return;
    if (state_->editedItem && state_->editedPosition == row) {
        if (!confirmed(kDeleteEditedQuestion, MessageIcon::Warning))
            return;
        CancelIndexItem();
    }
    state_->index.removeAt(row);
    delete c_.indexList->takeTopLevelItem(row);
    if (state_->editedItem && state_->editedPosition > row)
        --state_->editedPosition;
    if (graphReadable())
        transport_->SyncToPosition(state_->graph.CurrentPosition());
    state_->indexModified = true;
}

void CMainFrameView::onIndexCurrentChanged() {
    if (shownPhase_ != WorkPhase::PlaybackTest)
        return;
    const int row = selectedIndexRow();
    if (row >= 0)
        FillIndexEditor(state_->index[row]);
}

// --- Commands list ----------------------------------------------------------------------------

void CMainFrameView::GoToCommand() {
    QTreeWidgetItem* current = c_.commandsList->currentItem();
    const int row = current ? c_.commandsList->indexOfTopLevelItem(current) : -1;
    if (!engineReady() || row < 0 || row >= state_->commands.size() || !graphReadable())
        return;
    goToTime(state_->commands[row].time, false);
}

void CMainFrameView::DeleteCommand() {
    QTreeWidgetItem* current = c_.commandsList->currentItem();
    const int row = current ? c_.commandsList->indexOfTopLevelItem(current) : -1;
    if (!engineReady() || row < 0 || row >= state_->commands.size())
        return;
    transport_->DeleteCommand(row);
}

// --- Pop-up menus -----------------------------------------------------------------------------

QMenu* CMainFrameView::CreateCommandPopup() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("command"));
    connect(addItem(*menu, QStringLiteral("このコマンドのタイムへ移動")), &QAction::triggered, this,
            &CMainFrameView::GoToCommand);
    connect(addItem(*menu, QStringLiteral("このコマンドを削除")), &QAction::triggered, this,
            &CMainFrameView::DeleteCommand);
    return menu;
}

QMenu* CMainFrameView::CreateIndexPopup() {
    auto* menu = new QMenu(this);
    if (shownPhase_ != WorkPhase::IndexCreation) {
        menu->setObjectName(QStringLiteral("locator2"));
        connect(addItem(*menu, QStringLiteral("この項目のタイムへ移動")), &QAction::triggered, this,
                &CMainFrameView::GoToIndexItem);
        return menu;
    }
    menu->setObjectName(QStringLiteral("locator"));
    connect(addItem(*menu, QStringLiteral("この項目のTIMEへ移動")), &QAction::triggered, this,
            &CMainFrameView::GoToIndexItem);
    connect(addItem(*menu, QStringLiteral("この項目を編集")), &QAction::triggered, this,
            &CMainFrameView::BeginEditIndexItem);
    connect(addItem(*menu, QStringLiteral("この項目のTIMEを現在TIMEに変更")), &QAction::triggered,
            this, &CMainFrameView::RetimeIndexItem);
    connect(addItem(*menu, QStringLiteral("この項目を削除")), &QAction::triggered, this,
            &CMainFrameView::DeleteIndexItem);
    return menu;
}

// Following and creating links come with link editing; their items are shown disabled.
QMenu* CMainFrameView::CreateLinkPopup() {
    QTreeWidgetItem* current = c_.linksList->currentItem();
    if (!current)
        return nullptr;
    auto* menu = new QMenu(this);
    if (current->data(0, Qt::UserRole).toInt() != kExistingLink) {
        menu->setObjectName(QStringLiteral("newlink"));
        addItem(*menu, QStringLiteral("新規リンク先の作成"), false);
        selectedLinkRow_ = -1;
        return menu;
    }
    selectedLinkRow_ = c_.linksList->indexOfTopLevelItem(current);
    if (shownPhase_ != WorkPhase::IndexCreation) {
        menu->setObjectName(QStringLiteral("link2"));
        addItem(*menu, QStringLiteral("リンク先を参照する"), false);
        return menu;
    }
    menu->setObjectName(QStringLiteral("link"));
    addItem(*menu, QStringLiteral("リンク先を参照する"), false);
    addItem(*menu, QStringLiteral("ここに新規リンク先を挿入"), false);
    connect(addItem(*menu, QStringLiteral("このリンクを削除")), &QAction::triggered, this,
            &CMainFrameView::DeleteSelectedLink);
    return menu;
}

void CMainFrameView::DeleteSelectedLink() {
    if (selectedLinkRow_ < 0)
        return;
    delete c_.linksList->takeTopLevelItem(selectedLinkRow_);
    selectedLinkRow_ = -1;
}

void CMainFrameView::onLinkDoubleClicked() {
    // Following a link and creating one come with link editing.
}

namespace {
void runPopup(QMenu* menu, QWidget& list, const QPoint& pos) {
    if (!menu)
        return;
    menu->exec(list.mapToGlobal(pos));
    menu->deleteLater();
}
} // namespace

void CMainFrameView::onIndexContextMenu(const QPoint& pos) {
    if (selectedIndexRow() >= 0)
        runPopup(CreateIndexPopup(), *c_.indexList->viewport(), pos);
}

void CMainFrameView::onCommandContextMenu(const QPoint& pos) {
    if (c_.commandsList->currentItem() && c_.commandsList->currentItem()->isSelected())
        runPopup(CreateCommandPopup(), *c_.commandsList->viewport(), pos);
}

void CMainFrameView::onLinkContextMenu(const QPoint& pos) {
    if (c_.linksList->selectedRow() >= 0)
        runPopup(CreateLinkPopup(), *c_.linksList->viewport(), pos);
}

// --- Document buttons -------------------------------------------------------------------------

void CMainFrameView::OpenDocument(DocumentButton which) {
    if (!state_ || !state_->cassetteLoaded())
        return;
    const CassetteRecord& cassette = state_->cassette;
    const CassetteSide& side = cassette.sides[state_->currentSide == 1 ? 1 : 0];
    const QString& cassettePath = state_->cassettePath;
    const QString* stored = nullptr;
    switch (which) {
    case DocumentButton::CassetteImage:
        stored = &cassette.image;
        break;
    case DocumentButton::CassetteDocument:
        stored = &cassette.document;
        break;
    case DocumentButton::SideImage:
        stored = &side.image;
        break;
    case DocumentButton::SideDocument:
        stored = &side.document;
        break;
    }
    if (stored->isEmpty())
        return;
    const QString path =
        which == DocumentButton::SideImage
            ? SideImageFile(cassettePath, *stored,
                            cassetteVisualFolder_ ? cassetteVisualFolder_() : QString())
            : ResolveAudioPath(cassettePath, *stored);
    if (!path.isEmpty())
        Shell().openWithAssociatedProgram(NativePath(path));
}

} // namespace reelhouse
