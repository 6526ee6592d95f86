// The main frame's side of the visual phase: it opens and closes the deck window, passes the
// session's notices on to it, and answers the deck's requests.
#include "CMainFrame.h"
#include "app/CReelhouseApp.h"
#include "app/DataFolder.h"
#include "platform/Paths.h"
#include "racks/MinirackMenus.h"
#include "racks/RackStorage.h"
#include "session/LinkEditing.h"
#include "visual/CFace.h"

#include <QTimer>

namespace reelhouse {

void CMainFrame::ApplyDeckWindow(WorkPhase phase) {
    // Leaving the visual phase shows the frame again only if a deck window existed; without one
    // nothing changes.
    if (phase != WorkPhase::Visual) {
        if (deck_) {
            DestroyDeck();
            show();
        }
        return;
    }
    // Already in the visual phase with a deck: nothing to do.
    if (deck_)
        return;
    // The frame is hidden first, and the deck window is shown only if Open succeeds.
    hide();
    deck_ = new CFace(*this);
    if (deck_->Open())
        deck_->show();
}

void CMainFrame::DestroyDeck() {
    // Resetting to null keeps every deck_ check below valid after the window is gone.
    delete deck_;
    deck_ = nullptr;
}

// --- DeckNotices -------------------------------------------------------------------------------

void CMainFrame::refreshDeck() {
    // Every notice here does nothing when no deck window exists.
    if (!deck_)
        return;
    deck_->RefreshSide(true);
    deck_->ComputeSideDurations();
}

void CMainFrame::refreshDeckUnlessIndexListShown() {
    // The side is not redrawn while the deck shows its index list.
    if (deck_ && !deck_->indexListShown())
        deck_->RefreshSide(true);
}

void CMainFrame::followPosition() {
    if (deck_)
        deck_->FollowPosition();
}

void CMainFrame::refillIndexList() {
    if (deck_)
        deck_->FillIndexList();
}

void CMainFrame::playbackStarted() {
    if (deck_)
        deck_->PlaybackStarted();
}

void CMainFrame::playbackEnded() {
    if (deck_)
        deck_->PlaybackEnded();
}

// --- DeckHost ----------------------------------------------------------------------------------

CassetteSession& CMainFrame::session() {
    return app_.session();
}

DeckOptions CMainFrame::deckOptions() {
    const Settings& settings = app_.settings();
    DeckOptions options;
    options.deckFolder = NativePath(app_.DeckVisualFolder());
    options.deckFolderSetting = settings.deckFolder;
    options.cassetteFolder = NativePath(app_.CassetteVisualFolder());
    options.defaultCassette = settings.defaultCassette;
    options.cassetteColor = settings.cassetteColor;
    options.eject = settings.eject;
    options.links = settings.links;
    return options;
}

int CMainFrame::deckLevel() {
    // Empty layout widths are passed because only the level is used.
    return ReadDeckWindowSettings(app_.settingsFile(), {}).level;
}

std::array<int, 5> CMainFrame::deckColumns(const std::array<int, 5>& layoutWidths) {
    const DeckWindowSettings stored = ReadDeckWindowSettings(app_.settingsFile(), layoutWidths);
    // Stored column widths apply only if they were saved under the current deck folder setting;
    // after the folder changes, the layout's widths are used.
    return stored.last == app_.settings().deckFolder ? stored.columns : layoutWidths;
}

void CMainFrame::storeDeckLevel(int level) {
    WriteDeckLevel(app_.settingsFile(), level);
}

void CMainFrame::storeDeckColumns(const std::array<int, 5>& widths) {
    WriteDeckColumns(app_.settingsFile(), widths);
}

void CMainFrame::storeDeckLast() {
    WriteDeckLast(app_.settingsFile(), app_.settings().deckFolder);
}

void CMainFrame::requestWorkPhase(WorkPhase phase) {
    // Posted because a switch away from Visual destroys the deck (ApplyDeckWindow), which must not
    // happen inside the deck's own call.
    QTimer::singleShot(0, this, [this, phase] {
        SwitchWorkPhase(phase);
        UpdateMenus();
    });
}

void CMainFrame::requestShutdown() {
    QTimer::singleShot(0, this, &CMainFrame::OnShutdownRequest);
}

void CMainFrame::requestSearch() {
    // Triggering the menu entry runs the same slot as the menu; posted for the same reason as
    // above.
    QTimer::singleShot(0, menus_.search, &QAction::trigger);
}

void CMainFrame::requestMainRackChoice() {
    QTimer::singleShot(0, menus_.rackChoose, &QAction::trigger);
}

QStringList CMainFrame::minirackNames() {
    QStringList names;
    // Reads the list file directly, without MinirackMenus.
    ReadMinirackListFile(MinirackListPath(DataFolderPath()), names);
    return names;
}

void CMainFrame::chooseFromMinirack(const QString& name) {
    // The list is read again before the lookup; a name that is not found is ignored.
    miniracks_->ReadMinirackList();
    const int n = int(miniracks_->names().indexOf(name));
    if (n >= 0)
        miniracks_->OpenMinirack(n, RackMode::Choose);
}

void CMainFrame::followLink(const QString& link) {
    app_.transport().Stop();
    FollowLink(link, app_.state().settings.commonPaths());
}

void CMainFrame::setReverseMode(ReverseMode mode) {
    // The view's mark and the transport's mode are set together so they stay in step.
    view_->MarkReverseMode(mode);
    app_.transport().SetReverseMode(mode);
}

void CMainFrame::markSideButton(int side) {
    view_->markSideButton(side);
}

} // namespace reelhouse
