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

// Adds one action and sets whether it can be triggered; callers connect to the returned action, so
// a disabled item still shows in the menu but the user cannot trigger it.
QAction* addItem(QMenu& menu, const QString& text, bool enabled = true) {
    QAction* action = menu.addAction(text);
    action->setEnabled(enabled);
    return action;
}

} // namespace

// Gives the list's selected row only when it addresses an entry of the loaded state's index. With
// no state, no selection, or a row past the end (row 5 of a five-entry index, for example), it
// gives -1, and the editor actions below pass that on.
int CMainFrameView::selectedIndexRow() const {
    const int row = c_.indexList->selectedRow();
    return state_ && row >= 0 && row < state_->index.size() ? row : -1;
}

// --- Editor fields ----------------------------------------------------------------------------

void CMainFrameView::showEditorFields(const IndexEditorFields& fields) {
    // Long texts show their beginning.
    const std::pair<QLineEdit*, const QString*> texts[] = {
        {c_.artist, &fields.artist}, {c_.title, &fields.title}, {c_.note, &fields.note}};
    for (const auto& [field, text] : texts) {
        field->setText(*text);
        field->setCursorPosition(0);
    }
    // The channel and state values are used directly as the choices' indexes, so they have to lie
    // within each choice's range.
    c_.channelsChoice->setCurrentIndex(fields.channels);
    c_.stateChoice->setCurrentIndex(fields.state);
    // Rebuilding the links list clears any recorded link row, so selectedLinkRow_ cannot point
    // into rows that no longer exist.
    c_.linksList->clear();
    selectedLinkRow_ = -1;
    for (const QString& link : fields.links) {
        // Each row shows the link's display form but keeps the stored link under kStoredLinkRole
        // and the kExistingLink tag under Qt::UserRole. EditorLinks and the link actions read
        // these two roles, never the visible text.
        auto* row = new QTreeWidgetItem(c_.linksList, {LinkWithDisplayPath(link)});
        row->setData(0, Qt::UserRole, kExistingLink);
        row->setData(0, kStoredLinkRole, link);
    }
}

// Gathers the editor's current values into the same structure that showEditorFields takes, with
// the links read from the rows tagged as existing links.
IndexEditorFields CMainFrameView::editorFields() const {
    return IndexEditorFields{c_.artist->text(),
                             c_.title->text(),
                             c_.note->text(),
                             c_.channelsChoice->currentIndex(),
                             c_.stateChoice->currentIndex(),
                             EditorLinks()};
}

// The new-link row has the kNewLinkRow tag and no stored link, so EditorLinks leaves it out. The
// link actions treat it as the place where a new link goes.
void CMainFrameView::appendNewLinkRow() {
    auto* row = new QTreeWidgetItem(c_.linksList, {kNewLinkText});
    row->setData(0, Qt::UserRole, kNewLinkRow);
}

// Takes the list's text colour from the view's placeholder colour to grey it, or from the window
// text colour to restore it; only the list's own palette is changed.
void CMainFrameView::setLinksGrey(bool grey) {
    QPalette palette = c_.linksList->palette();
    const QPalette::ColorRole role = grey ? QPalette::PlaceholderText : QPalette::WindowText;
    palette.setColor(QPalette::Text, QWidget::palette().color(role));
    c_.linksList->setPalette(palette);
}

void CMainFrameView::showLocatorTime(const QString& text) {
    c_.locatorTime->setText(text);
}

// Three groups are switched separately: the new-locator key alone; the time, choices and keys used
// while an item is edited; and the captions, links list and text fields. The text fields can stay
// enabled yet be read-only.
void CMainFrameView::enableEditor(const IndexEditorEnabling& enabling) {
    c_.newLocator->setEnabled(enabling.newLocator);
    for (QWidget* widget :
         {static_cast<QWidget*>(c_.locatorTime), static_cast<QWidget*>(c_.channelsChoice),
          static_cast<QWidget*>(c_.stateChoice), static_cast<QWidget*>(c_.writeLocator),
          static_cast<QWidget*>(c_.cancelLocator)})
        widget->setEnabled(enabling.editing);
    for (QWidget* widget :
         {static_cast<QWidget*>(c_.artistCaption), static_cast<QWidget*>(c_.titleCaption),
          static_cast<QWidget*>(c_.noteCaption), static_cast<QWidget*>(c_.linksCaption),
          static_cast<QWidget*>(c_.linksList), static_cast<QWidget*>(c_.artist),
          static_cast<QWidget*>(c_.title), static_cast<QWidget*>(c_.note)})
        widget->setEnabled(enabling.fields);
    for (QLineEdit* field : {c_.artist, c_.title, c_.note})
        field->setReadOnly(enabling.textReadOnly);
}

void CMainFrameView::focusArtist() {
    c_.artist->setFocus(Qt::OtherFocusReason);
}

void CMainFrameView::focusIndexList() {
    c_.indexList->setFocus(Qt::OtherFocusReason);
}

// Returns the stored form of each existing link in list order. The new-link row and any untagged
// row are skipped, so a list holding only the new-link row gives an empty list.
QStringList CMainFrameView::EditorLinks() const {
    QStringList links;
    for (int row = 0; row < c_.linksList->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = c_.linksList->topLevelItem(row);
        if (item->data(0, Qt::UserRole).toInt() == kExistingLink)
            links << item->data(0, kStoredLinkRole).toString();
    }
    return links;
}

// --- Index editor -----------------------------------------------------------------------------

int CMainFrameView::lastChannels() const {
    // With no editor, both last choices read as 0, and the setters and fill or clear calls below
    // do nothing.
    return editor_ ? editor_->lastChannels() : 0;
}

int CMainFrameView::lastState() const {
    return editor_ ? editor_->lastState() : 0;
}

void CMainFrameView::SetLastChoices(int channels, int state) {
    if (editor_)
        editor_->SetLastChoices(channels, state);
}

void CMainFrameView::UpdateEditorEnabling() {
    if (editor_)
        editor_->UpdateEditorEnabling();
}

void CMainFrameView::ClearIndexEditor() {
    if (editor_)
        editor_->ClearIndexEditor();
}

void CMainFrameView::FillIndexEditor(const IndexItem& item) {
    if (editor_)
        editor_->FillIndexEditor(item);
}

// The actions from here on run only when engineReady() holds. Those that act on a row pass
// selectedIndexRow(), so the editor receives -1 when no valid row is selected.
void CMainFrameView::BeginNewIndexItem() {
    if (engineReady())
        editor_->BeginNewIndexItem();
}

void CMainFrameView::BeginEditIndexItem() {
    if (engineReady())
        editor_->BeginEditIndexItem(selectedIndexRow());
}

void CMainFrameView::CommitIndexItem() {
    if (engineReady())
        editor_->CommitIndexItem();
}

void CMainFrameView::CancelIndexItem() {
    if (engineReady())
        editor_->CancelIndexItem();
}

void CMainFrameView::GoToIndexItem() {
    if (engineReady())
        editor_->GoToIndexItem(selectedIndexRow());
}

void CMainFrameView::RetimeIndexItem() {
    if (engineReady())
        editor_->RetimeIndexItem(selectedIndexRow());
}

void CMainFrameView::DeleteIndexItem() {
    if (engineReady())
        editor_->DeleteIndexItem(selectedIndexRow());
}

// Import is given the editor as well as the state, while export works from the state alone.
void CMainFrameView::ExportMarkers(MarkerFormat format) {
    if (engineReady())
        ExportIndexMarkers(*state_, format);
}

void CMainFrameView::ImportMarkers(MarkerFormat format) {
    if (engineReady())
        ImportIndexMarkers(*editor_, *state_, format);
}

void CMainFrameView::onIndexRowSelected() {
    if (engineReady())
        editor_->OnIndexRowSelected(selectedIndexRow());
}

// --- Commands list ----------------------------------------------------------------------------

void CMainFrameView::GoToCommand() {
    // The row is the current item's top-level position and must address an entry of
    // state_->commands. Going to a command also needs graphReadable(), and the transport is
    // stopped before the command's time is shown.
    QTreeWidgetItem* current = c_.commandsList->currentItem();
    const int row = current ? c_.commandsList->indexOfTopLevelItem(current) : -1;
    if (!engineReady() || row < 0 || row >= state_->commands.size() || !graphReadable())
        return;
    transport_->Stop();
    transport_->ShowPosition(state_->commands[row].time);
}

// Uses the same row checks as GoToCommand but does not need graphReadable(); the row is handed to
// the transport.
void CMainFrameView::DeleteCommand() {
    QTreeWidgetItem* current = c_.commandsList->currentItem();
    const int row = current ? c_.commandsList->indexOfTopLevelItem(current) : -1;
    if (!engineReady() || row < 0 || row >= state_->commands.size())
        return;
    transport_->DeleteCommand(row);
}

// --- Pop-up menus -----------------------------------------------------------------------------

QMenu* CMainFrameView::CreateCommandPopup() {
    // Every pop-up is parented to the view and built afresh on each call; runPopup schedules its
    // deletion once it closes.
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
    // Outside the index-creation phase, the menu (named locator2) offers only going to the item
    // and the marker items. In that phase it also offers editing, retiming and deleting.
    if (shownPhase_ != WorkPhase::IndexCreation) {
        menu->setObjectName(QStringLiteral("locator2"));
        connect(addItem(*menu, QStringLiteral("この項目のタイムへ移動")), &QAction::triggered, this,
                &CMainFrameView::GoToIndexItem);
        addMarkerItems(*menu);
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
    addMarkerItems(*menu);
    return menu;
}

// Below a separator: the index to other tools' marker files, and in the index-creation phase
// from them.
void CMainFrameView::addMarkerItems(QMenu& menu) {
    // Export items appear in every phase. Each lambda copies its format, so the action keeps that
    // value after the loop has moved on.
    menu.addSeparator();
    for (const auto& [text, format] : kMarkerExports)
        connect(addItem(menu, text), &QAction::triggered, this,
                [this, format = format] { ExportMarkers(format); });
    if (shownPhase_ != WorkPhase::IndexCreation)
        return;
    // Import items appear only in the index-creation phase. They are disabled while the editor is
    // editing an item and enabled when there is no editor.
    for (const auto& [text, format] : kMarkerImports)
        connect(addItem(menu, text, !editor_ || !editor_->editing()), &QAction::triggered, this,
                [this, format = format] { ImportMarkers(format); });
}

// Returns null when the links list has no current item, and runPopup then shows nothing.
QMenu* CMainFrameView::CreateLinkPopup() {
    QTreeWidgetItem* current = c_.linksList->currentItem();
    if (!current)
        return nullptr;
    auto* menu = new QMenu(this);
    // On the new-link row, or any other row not tagged as an existing link, only creation is
    // offered. The recorded row is cleared, so insertLinkRow places the link at the new-link row,
    // or at the end when there is none.
    if (current->data(0, Qt::UserRole).toInt() != kExistingLink) {
        menu->setObjectName(QStringLiteral("newlink"));
        connect(addItem(*menu, QStringLiteral("新規リンク先の作成")), &QAction::triggered, this,
                &CMainFrameView::CreateLink);
        selectedLinkRow_ = -1;
        return menu;
    }
    // Records the existing link's row so that FollowLink, a creation inserted before that row, or
    // DeleteSelectedLink all act on it.
    selectedLinkRow_ = c_.linksList->indexOfTopLevelItem(current);
    const bool indexing = shownPhase_ == WorkPhase::IndexCreation;
    menu->setObjectName(indexing ? QStringLiteral("link") : QStringLiteral("link2"));
    connect(addItem(*menu, QStringLiteral("リンク先を参照する")), &QAction::triggered, this,
            &CMainFrameView::FollowLink);
    // Outside the index-creation phase, existing links can only be followed.
    if (!indexing)
        return menu;
    connect(addItem(*menu, QStringLiteral("ここに新規リンク先を挿入")), &QAction::triggered, this,
            &CMainFrameView::CreateLink);
    connect(addItem(*menu, QStringLiteral("このリンクを削除")), &QAction::triggered, this,
            &CMainFrameView::DeleteSelectedLink);
    return menu;
}

// Removes and frees the row that CreateLinkPopup recorded, then clears the record, so a second
// call does nothing.
void CMainFrameView::DeleteSelectedLink() {
    if (selectedLinkRow_ < 0)
        return;
    delete c_.linksList->takeTopLevelItem(selectedLinkRow_);
    selectedLinkRow_ = -1;
}

namespace {
// Opens the menu at the click point, mapped from the list's viewport to screen coordinates, and
// waits for it to close. Deletion is scheduled afterwards because the triggered action has already
// run inside exec.
void runPopup(QMenu* menu, QWidget& list, const QPoint& pos) {
    if (!menu)
        return;
    menu->exec(list.mapToGlobal(pos));
    menu->deleteLater();
}
} // namespace

void CMainFrameView::onIndexContextMenu(const QPoint& pos) {
    // The index menu opens only when selectedIndexRow() addresses an entry of the index.
    if (selectedIndexRow() >= 0)
        runPopup(CreateIndexPopup(), *c_.indexList->viewport(), pos);
}

void CMainFrameView::onCommandContextMenu(const QPoint& pos) {
    // The commands menu needs a current item that is also selected.
    if (c_.commandsList->currentItem() && c_.commandsList->currentItem()->isSelected())
        runPopup(CreateCommandPopup(), *c_.commandsList->viewport(), pos);
}

void CMainFrameView::onLinkContextMenu(const QPoint& pos) {
    if (c_.linksList->selectedRow() >= 0)
        runPopup(CreateLinkPopup(), *c_.linksList->viewport(), pos);
}

// --- Document buttons -------------------------------------------------------------------------

void CMainFrameView::OpenDocument(DocumentButton which) {
    // Does nothing unless a cassette is loaded.
    if (!state_ || !state_->cassetteLoaded())
        return;
    const CassetteRecord& cassette = state_->cassette;
    // A currentSide of 1 picks the second side; any other value picks the first, so both 0 and 2
    // give sides[0].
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
    // An empty stored entry means there is nothing to open.
    if (stored->isEmpty())
        return;
    // Side images resolve through SideImageFile, using the visual folder from
    // cassetteVisualFolder_ (empty when unset); the other three resolve against the cassette path.
    // An empty result opens nothing; otherwise the native path is handed to its associated
    // program.
    const QString path =
        which == DocumentButton::SideImage
            ? SideImageFile(cassettePath, *stored,
                            cassetteVisualFolder_ ? cassetteVisualFolder_() : QString())
            : ResolveAudioPath(cassettePath, *stored);
    if (!path.isEmpty())
        Shell().openWithAssociatedProgram(NativePath(path));
}

} // namespace reelhouse
