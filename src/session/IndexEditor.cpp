/*
 * Carries out the index editor's actions on the loaded state. Each action checks its row and,
 * where it needs audio, a readable graph. It asks through ShowMessage before dropping or
 * overriding an edit, then changes state_.index, tells the list view which rows changed, and sets
 * indexModified. The edited item and its row (-1 for a new item not yet in the list) live in the
 * loaded state: endEditing forgets both, and clearEditor also resets the fields. Seeking and
 * playing go through the Transport, and the loader reports whether an item already stands at a
 * time.
 */
#include "session/IndexEditor.h"

#include "cassette/CassetteReference.h"
#include "cassette/TimeOrder.h"
#include "platform/Seams.h"
#include "session/Transport.h"

namespace reelhouse {

// Asked by BeginNewIndexItem when the current position already has an item; Yes opens that item
// for editing, and no new item is made either way.
const QString kIndexTimeTakenQuestion =
    QStringLiteral("このTIMEにはすでにインデックス項目があります．処理を続けると、新しい項目を追加"
                   "するのでなく既存の項目を編集します．処理を続けますか？");
// Asked by BeginEditIndexItem while any edit, new or existing, is open; No leaves that edit
// untouched.
const QString kIndexAlreadyEditingQuestion = QStringLiteral(
    "既存のインデックス項目の編集が選択されましたが、すでに編集中の項目があります．処理を続けると、"
    "編集中の項目を破棄してから既存の項目を編集します．処理を続けますか？");
// Shown with no choice when RetimeIndexItem finds another item already at the current position.
const QString kIndexRetimeTakenMessage = QStringLiteral(
    "この場所にはすでにインデックス項目があるので、指定インデックス項目のTIMEをこの場所にすることが"
    "できません．");
// Asked when the item to retime is the one being edited; Yes cancels that edit before the move.
const QString kIndexRetimeEditedQuestion =
    QStringLiteral("指定インデックス項目は現在編集中です．TIMEを変更するには編集中データを破棄しな"
                   "ければなりません．処理を続けますか？");
// Asked when the item to delete is the one being edited; Yes cancels that edit before removal.
const QString kIndexDeleteEditedQuestion =
    QStringLiteral("既存のインデックス項目の削除が選択されましたが、この項目は現在編集中です．処理"
                   "を続けると、編集を無効にして項目を削除します．処理を続けますか？");

namespace {

// Only a Yes answer counts as consent; any other answer is a refusal.
bool confirmed(const QString& question, MessageIcon icon) {
    return ShowMessage(question, icon, MessageButtons::YesNo) == MessageAnswer::Yes;
}

QString LocatorTimeText(MediaTime time) {
    return FormatTenths(ToTenths(time));
}

} // namespace

IndexEditor::IndexEditor(LoadedState& state, const SessionViews& views, CassetteLoader& loader,
                         Transport& transport)
    : state_(state), list_(views.index), view_(views.editor), loader_(loader),
      transport_(transport) {}

// Called on every commit, so the next cleared editor starts from the CHANNELS and STATE just
// written.
void IndexEditor::SetLastChoices(int channels, int state) {
    lastChannels_ = channels;
    lastState_ = state;
}

// --- Display ---------------------------------------------------------------------------------

void IndexEditor::UpdateEditorEnabling() {
    // NEW LOCATOR is offered only while idle. Fields are editable outside index creation, or
    // during an edit within it, and text is read-only everywhere but index creation.
    IndexEditorEnabling enabling;
    enabling.newLocator = !editing();
    enabling.editing = editing();
    enabling.fields = !indexing() || editing();
    enabling.textReadOnly = !indexing();
    view_.enableEditor(enabling);
}

void IndexEditor::ClearIndexEditor() {
    // All fields start blank except CHANNELS and STATE, which come from the last written choices;
    // in index creation an empty link row is added and the links stay grey until an edit begins.
    IndexEditorFields fields;
    fields.channels = lastChannels_;
    fields.state = lastState_;
    view_.showEditorFields(fields);
    if (indexing())
        view_.appendNewLinkRow();
    view_.setLinksGrey(indexing());
}

void IndexEditor::FillIndexEditor(const IndexItem& item) {
    view_.showEditorFields(IndexEditorFields{item.artist, item.title, item.note, item.channels,
                                             item.state,
                                             QStringList(item.links.begin(), item.links.end())});
}

void IndexEditor::ShowPhase(WorkPhase phase) {
    phase_ = phase;
    // Clearing is skipped during an edit so that a phase change keeps the typed fields.
    if (!editing())
        ClearIndexEditor();
    UpdateEditorEnabling();
}

// --- Editing ---------------------------------------------------------------------------------

void IndexEditor::goToTime(MediaTime time, bool playAfterwards) {
    // Stopping first makes the seek land stopped; playback resumes only when asked.
    transport_.Stop();
    transport_.ShowPosition(time);
    if (playAfterwards)
        transport_.Play();
}

void IndexEditor::beginEditingAt(int row) {
    // The item is copied into the state, so typing changes nothing in the list until
    // CommitIndexItem.
    const IndexItem item = state_.index.at(row);
    state_.editedItem = item;
    state_.editedPosition = row;
    view_.showLocatorTime(LocatorTimeText(item.time));
    // Runs after editedItem is set, so editing() already reads true when enabling is computed.
    UpdateEditorEnabling();
    FillIndexEditor(item);
    view_.appendNewLinkRow();
    view_.setLinksGrey(false);
}

void IndexEditor::endEditing() {
    // Only forgets the edit; the fields on screen are left for clearEditor to reset.
    state_.editedItem.reset();
    state_.editedPosition = -1;
}

void IndexEditor::clearEditor() {
    view_.showLocatorTime(QString());
    ClearIndexEditor();
    endEditing();
    UpdateEditorEnabling();
}

MarkerCounts IndexEditor::ImportMarkers(const QList<Marker>& markers) {
    // Returns zero counts and leaves the index alone unless the editor is idle in index creation
    // with a cassette loaded.
    if (!canImportMarkers())
        return {};
    const MarkerCounts counts = AddMarkerItems(state_.index, markers);
    // The list is reset and marked modified only when at least one marker became an item.
    if (counts.added > 0) {
        state_.indexModified = true;
        list_.resetIndexRows();
    }
    return counts;
}

int IndexEditor::insertInOrder(const IndexItem& item) {
    const int row = int(InsertionRow(state_.index.rows(), item.time));
    state_.index.insert(row, item);
    list_.indexRowInserted(row);
    return row;
}

void IndexEditor::BeginNewIndexItem() {
    if (!state_.graphReadable())
        return;
    // A pending new item (row -1) is dropped before the position is checked.
    if (editing() && state_.editedPosition == -1)
        endEditing();
    const MediaTime position = state_.graph.CurrentPosition();
    const int existing = loader_.FindIndexItemAt(position);
    // An item already at exactly this position means no new item is created; the user may only
    // choose to edit the existing one.
    if (existing >= 0) {
        if (confirmed(kIndexTimeTakenQuestion, MessageIcon::Information)) {
            beginEditingAt(existing);
            view_.focusArtist();
        }
        UpdateEditorEnabling();
        return;
    }
    // A new item holds only its time until CommitIndexItem fills in the rest.
    IndexItem item;
    item.time = position;
    state_.editedItem = item;
    state_.editedPosition = -1;
    view_.showLocatorTime(LocatorTimeText(position));
    UpdateEditorEnabling();
    view_.setLinksGrey(false);
    view_.focusArtist();
}

void IndexEditor::BeginEditIndexItem(int row) {
    if (!validRow(row) || !state_.graphReadable())
        return;
    // No returns with the open edit unchanged; Yes abandons its typed fields.
    if (editing()) {
        if (!confirmed(kIndexAlreadyEditingQuestion, MessageIcon::Warning))
            return;
        endEditing();
    }
    // Read before goToTime stops the transport, so playback continues from the item's time only if
    // it was playing.
    const bool wasPlaying = state_.graph.QueryTransportState() == TransportState::Playing;
    goToTime(state_.index.timeAt(row), wasPlaying);
    beginEditingAt(row);
    view_.focusArtist();
}

void IndexEditor::CommitIndexItem() {
    if (editing()) {
        // Starts from the edited item, so a new item keeps the time it got when the edit began.
        IndexItem item = *state_.editedItem;
        const IndexEditorFields fields = view_.editorFields();
        item.artist = fields.artist;
        item.title = fields.title;
        item.note = fields.note;
        item.channels = fields.channels;
        item.state = fields.state;
        SetLastChoices(fields.channels, fields.state);
        item.links = fields.links;
        // Row -1 fails validRow, so a pending new item goes to insertInOrder.
        const int position = state_.editedPosition;
        if (validRow(position)) {
            // An existing item keeps its TIME and its place.
            item.time = state_.index.timeAt(position);
            state_.index.replace(position, item);
            list_.indexRowChanged(position);
        } else {
            insertInOrder(item);
        }
        state_.indexModified = true;
    }
    // Runs even when nothing was being edited, so WRITE always leaves an idle, cleared editor.
    clearEditor();
    view_.focusIndexList();
}

void IndexEditor::CancelIndexItem() {
    DiscardEdit();
    view_.focusIndexList();
}

void IndexEditor::DiscardEdit() {
    clearEditor();
}

void IndexEditor::GoToIndexItem(int row) {
    if (!validRow(row) || !state_.graphReadable())
        return;
    // Always plays afterwards, whatever the transport was doing.
    goToTime(state_.index.timeAt(row), true);
}

void IndexEditor::RetimeIndexItem(int row) {
    if (!validRow(row) || !state_.graphReadable())
        return;
    const MediaTime position = state_.graph.CurrentPosition();
    // Any item at the current position blocks the move, including this item itself if it already
    // sits there.
    if (loader_.FindIndexItemAt(position) >= 0) {
        ShowMessage(kIndexRetimeTakenMessage, MessageIcon::Warning);
        return;
    }
    if (editing() && state_.editedPosition == row) {
        if (!confirmed(kIndexRetimeEditedQuestion, MessageIcon::Warning))
            return;
        CancelIndexItem();
    }
    // The item is taken out and reinserted so the list stays in time order; the view hears of both
    // the removal and the insertion.
    IndexItem item = state_.index.takeAt(row);
    list_.indexRowRemoved(row);
    item.time = position;
    const int newRow = insertInOrder(item);
    // Another item being edited keeps pointing at itself when rows move around it.
    int& edited = state_.editedPosition;
    // Example: editing row 5 with the item moved from row 2 to new row 6, the removal makes it 4,
    // and 4 < 6 keeps it at 4. Moved from row 7 to row 3 instead, 5 is not above 7, but 5 >= 3
    // makes it 6. A pending new item (-1) is skipped.
    if (editing() && edited >= 0) {
        if (edited > row)
            --edited;
        if (edited >= newRow)
            ++edited;
    }
    state_.indexModified = true;
}

void IndexEditor::DeleteIndexItem(int row) {
    // Needs no readable graph; only the position sync below does.
    if (!validRow(row))
        return;
    if (editing() && state_.editedPosition == row) {
        if (!confirmed(kIndexDeleteEditedQuestion, MessageIcon::Warning))
            return;
        CancelIndexItem();
    }
    state_.index.removeAt(row);
    list_.indexRowRemoved(row);
    // Later rows move up by one, so an edit of a later item follows it; for example, editing row 4
    // and deleting row 2 leaves the edit at row 3.
    if (editing() && state_.editedPosition > row)
        --state_.editedPosition;
    if (state_.graphReadable())
        transport_.SyncToPosition(state_.graph.CurrentPosition());
    state_.indexModified = true;
}

void IndexEditor::OnIndexRowSelected(int row) {
    // In other phases a selection leaves the editor fields alone.
    if (phase_ == WorkPhase::PlaybackTest && validRow(row))
        FillIndexEditor(state_.index.at(row));
}

} // namespace reelhouse
