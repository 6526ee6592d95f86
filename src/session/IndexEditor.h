// The index editor: creating, editing, retiming and deleting the index items of the current
// audio file, on the loaded state's index and the editor's fields.
//
// States: idle (no item), a new item pending (row -1, not yet in the list), an existing item
// (its row). The edited item and its row live in the loaded state, which loading clears; the
// CHANNELS and STATE last written are kept here, and a cleared editor starts from them.
//
// Rows passed in are the index list's selected row (-1 when none). The actions that need audio
// do nothing without a graph whose state can be read; CANCEL, WRITE and delete work without.
#pragma once

#include "cassette/MarkerInterchange.h"
#include "session/CassetteLoading.h"
#include "session/SessionViews.h"

namespace reelhouse {

class Transport;

// The confirmations and the refusal the editor shows.
extern const QString kIndexTimeTakenQuestion;
extern const QString kIndexAlreadyEditingQuestion;
extern const QString kIndexRetimeTakenMessage;
extern const QString kIndexRetimeEditedQuestion;
extern const QString kIndexDeleteEditedQuestion;

class IndexEditor {
public:
    IndexEditor(LoadedState& state, const SessionViews& views, CassetteLoader& loader,
                Transport& transport);

    // NEW LOCATOR >>: a new item at the current position, or the item already there.
    void BeginNewIndexItem();
    // "この項目を編集".
    void BeginEditIndexItem(int row);
    // >> WRITE LOCATOR: the fields into the edited item, a new item into the list in time
    // order; then the editor is cleared and focus returns to the index list.
    void CommitIndexItem();
    // >> CANCEL LOCATOR: the edit is dropped, the list stays as it was; focus returns to the
    // index list.
    void CancelIndexItem();
    // Double click, "この項目のTIMEへ移動": plays from the item's time.
    void GoToIndexItem(int row);
    // "この項目のTIMEを現在TIMEに変更".
    void RetimeIndexItem(int row);
    // "この項目を削除".
    void DeleteIndexItem(int row);
    // A row selected in the index list: shown read-only in the playback-test phase.
    void OnIndexRowSelected(int row);

    // Markers of another tool (a CUE sheet, labels) as new items at the times no item has, in
    // the index-creation phase with no item being edited; the list is saved as any edit is.
    // Nothing changes when the editor is not idle there.
    MarkerCounts ImportMarkers(const QList<Marker>& markers);
    bool canImportMarkers() const { return indexing() && !editing() && state_.cassetteLoaded(); }

    // The phase whose controls are shown: a new phase starts with a clear editor (its links
    // list differs between the phases) unless an item is being edited.
    void ShowPhase(WorkPhase phase);
    // The edit is dropped without moving focus (the list is being reloaded or replaced).
    void DiscardEdit();

    // The editor's display steps.
    void UpdateEditorEnabling();
    void ClearIndexEditor();
    void FillIndexEditor(const IndexItem& item);

    bool editing() const { return state_.editedItem.has_value(); }
    WorkPhase shownPhase() const { return phase_; }
    // The CHANNELS and STATE choices last written (settings combochannels, combostate).
    int lastChannels() const { return lastChannels_; }
    int lastState() const { return lastState_; }
    void SetLastChoices(int channels, int state);

private:
    bool validRow(int row) const { return row >= 0 && row < state_.index.size(); }
    bool indexing() const { return phase_ == WorkPhase::IndexCreation; }
    // Seeks to a time and shows it, stopped; plays afterwards when asked.
    void goToTime(MediaTime time, bool playAfterwards);
    void beginEditingAt(int row);
    void endEditing();
    void clearEditor();
    // Inserts an item in time order; returns its row.
    int insertInOrder(const IndexItem& item);

    LoadedState& state_;
    IndexListView& list_;
    IndexEditorView& view_;
    CassetteLoader& loader_;
    Transport& transport_;
    WorkPhase phase_ = WorkPhase::PitchAdjust;
    int lastChannels_ = 0;
    int lastState_ = 0;
};

} // namespace reelhouse
