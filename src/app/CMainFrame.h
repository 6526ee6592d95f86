// The main frame: the program's top-level window with the menu bar, hosting the phase view. It
// carries out the work-phase model, accepts dropped cassette files, tells about the loaded
// audio file and dispatches the menu commands.
#pragma once

#include "phaseview/CMainFrameView.h"
#include "racks/RackWindow.h"
#include "session/CassetteLoading.h"
#include "visual/DeckHost.h"

#include <QMainWindow>
#include <array>

class QAction;
class QActionGroup;
class QMenu;

namespace reelhouse {

class CFace;
class CReelhouseApp;
class MinirackMenus;
class FindCommand;
class ErrorCheckCommand;

// The menu bar's entries, as the enabling and marking rules and the tests reach them.
struct MainFrameMenus {
    QMenu* file;
    QAction* newCassette;
    QAction* editCassette;
    QAction* openCassette;
    QAction* rackRegister;
    QAction* rackUnregister;
    QAction* rackChoose;
    QAction* newMinirack;
    QMenu* minirackRegister;
    QMenu* minirackUnregister;
    QMenu* minirackChoose;
    QAction* dubbing;
    QAction* summary;
    QAction* filters;
    std::array<QAction*, 2> markerExports; // CUE sheet, Audacity labels
    std::array<QAction*, 2> markerImports;
    QAction* exit;

    QMenu* defaults;
    QAction* commonPath;
    QAction* commonPathExtensions;
    std::array<QAction*, 4> volumes; // MAX, 90%, 80%, 70%
    QAction* soundCorrection;
    QAction* linkPhasePlaybackTest;
    QAction* linkPhaseVisual;
    QAction* restartSwitch;
    QAction* deckFolder;
    QAction* cassetteFolder;
    QAction* rackFolder;
    QAction* defaultCassette;
    std::array<QAction*, 2> eject;          // メイン カセットラック, ミニラック
    std::array<QAction*, 10> cassetteColor; // しない, 色値-5 ... 色値-30, 色値/1.1 ... 色値/1.3
    std::array<QAction*, 2> links;          // ARTIST / TITLE, リンクデータ全体表示

    QMenu* phases;
    std::array<QAction*, 4> phase; // PitchAdjust ... Visual

    QMenu* index;
    QAction* search;
    QAction* errorCheck;
};

class CMainFrame : public QMainWindow, public FrameRequests, public DeckNotices, public DeckHost {
    Q_OBJECT
public:
    static constexpr QSize kSize{930, 720};

    explicit CMainFrame(CReelhouseApp& app);
    ~CMainFrame() override;

    CMainFrameView& view() { return *view_; }
    MainFrameMenus& menus() { return menus_; }
    MinirackMenus& miniracks() { return *miniracks_; }
    // What the rack windows work with: the data folder, COMMON PATH as the settings file holds
    // it now, the cassette files' folder, and the load of a chosen cassette.
    RackEnvironment rackEnvironment();
    ErrorCheckCommand& errorCheck() { return *errorCheck_; }

    // Work phases.
    void SwitchWorkPhase(WorkPhase phase);
    void ApplyPhaseLayout(WorkPhase phase);
    // False (told) when the work could not be written; it stays loaded either way.
    bool SaveWorkInPlace();
    static QString CaptionFor(WorkPhase phase);
    // The enabling and marks of every menu entry, as a menu shows them when it opens.
    void UpdateMenus();

    // Menu commands.
    void OpenCassetteFile();
    void ShowAudioFileSummary();
    void ShowGraphFilters();
    void ChooseDeckFolder();
    void ChooseCassetteFolder();
    void ChooseDefaultCassette();
    // The search command and its result window.
    FindCommand& findCommand() { return *find_; }
    // A dropped file list: only the first counts.
    void DropFiles(const QStringList& nativePaths);
    // The private shutdown request of the dubbing dialog and the deck window.
    void OnShutdownRequest();
    // Plays when stopped or paused, stops when playing (a click on the video window).
    void ToggleFromVideoWindow();

public slots:
    // インデックス > 検索(&F), also the deck's SEARCH switch: the conditions dialog, then a new
    // result window (the one open before is destroyed).
    void Search();

public:
    // FrameRequests
    void setWaitCursor(bool on) override;
    void applyWorkPhase(WorkPhase phase) override;
    void requestClose() override;
    void pressPlay() override;
    void raiseVideoWindow() override;
    void dubbingPlaybackFinished() override;
    // DeckNotices: passed to the deck window of the visual phase, when there is one.
    void refreshDeck() override;
    void refreshDeckUnlessIndexListShown() override;
    void followPosition() override;
    void refillIndexList() override;
    void playbackStarted() override;
    void playbackEnded() override;

    // The deck window of the visual phase (CMainFrameDeck.cpp).
    CFace* deck() const { return deck_; }
    void DestroyDeck();

    // DeckHost
    CassetteSession& session() override;
    DeckOptions deckOptions() override;
    int deckLevel() override;
    std::array<int, 5> deckColumns(const std::array<int, 5>& layoutWidths) override;
    void storeDeckLevel(int level) override;
    void storeDeckColumns(const std::array<int, 5>& widths) override;
    void storeDeckLast() override;
    void requestWorkPhase(WorkPhase phase) override;
    void requestShutdown() override;
    void requestSearch() override;
    void requestMainRackChoice() override;
    QStringList minirackNames() override;
    void chooseFromMinirack(const QString& name) override;
    void followLink(const QString& link) override;
    void setReverseMode(ReverseMode mode) override;
    void markSideButton(int side) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createMenus();
    void connectMenusToView();
    void connectRackMenus();
    void createFileMenu();
    void createDefaultsMenu();
    void createVisualMenu(QMenu& defaults);
    void createPhaseMenu();
    void createIndexMenu();
    void createFindCommand();
    QAction* action(QMenu& menu, const QString& text, void (CMainFrame::*slot)() = nullptr);
    QAction* radio(QMenu& menu, QActionGroup& group, const QString& text);
    // The restart reference of the current place ('/', a space, side, file, position), or the
    // plain cassette path when no graph is present.
    QString ReloadReference() const;
    void ReloadAfterPhaseChange(WorkPhase oldPhase, WorkPhase newPhase);
    // Hides the main frame and opens the deck window, or closes it and shows the main frame.
    void ApplyDeckWindow(WorkPhase phase);

    CReelhouseApp& app_;
    CMainFrameView* view_;
    MinirackMenus* miniracks_ = nullptr;
    MainFrameMenus menus_{};
    ErrorCheckCommand* errorCheck_;
    bool closeRequested_ = false;
    CFace* deck_ = nullptr;
    FindCommand* find_ = nullptr;
};

} // namespace reelhouse
