/*
 * Builds the main window's menu bar and carries out its commands, the dropped files and the
 * requests passed to the frame. Just before any top-level menu opens, the enabled state and check
 * marks of every entry are set again from the app's state and settings. Entries either call a
 * member slot or run a lambda that writes a setting, or switches the work phase, and then calls
 * UpdateMenus so the marks follow at once. A phase switch stops playback, writes the current work
 * in place and applies the view and deck layout. It then reloads the cassette unless both the old
 * and the new phase are editing phases. Requests that can arrive inside another handler, such as
 * close, play and drops, are posted through a zero-delay timer so they run later from the event
 * loop.
 */
#include "CMainFrame.h"

#include "app/CDubbing.h"
#include "app/CEqualization.h"
#include "app/CReelhouseApp.h"
#include "app/CShowFrame.h"
#include "app/CassetteEditorCommands.h"
#include "app/DataFolder.h"
#include "app/ProgramIcon.h"
#include "app/SearchCollectionSettings.h"
#include "cassette/CassettePaths.h"
#include "cassette/CassetteReference.h"
#include "cassette/CommonPath.h"
#include "errorcheck/ErrorCheckCommand.h"
#include "platform/Paths.h"
#include "platform/Seams.h"
#include "racks/CRack.h"
#include "racks/MinirackMenus.h"
#include "search/FindCommand.h"
#include "session/Transport.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QTimer>

namespace reelhouse {
namespace {

// Message texts for ShowMessage in the handlers below; ShowAudioFileSummary picks one summary per
// audio file kind.
const QString kNotCassetteDropped = QStringLiteral(
    "カセットファイルでないファイルがドロップされました．読み込めるのはカセットファイルだけです．");
const QString kNoAudioFile = QStringLiteral(
    "現在オーディオファイルは読み込まれていません．ですから再生やインデックス作成など、全ての作業は"
    "できません．作業をするには、メニューの[ファイル]からカセットファイルを読み込んでください．");
const QString kWavSummary = QStringLiteral("現在オーディオとしてリニアPCMが読み込まれています．この"
                                           "ソフトで推奨しているファイルフォーマット"
                                           "です．（24bitのリニアPCMには対応していません．）");
const QString kAc3Summary =
    QStringLiteral("現在オーディオとしてac3 (Dolby Digital Audio Code number 3) "
                   "が読み込まれています．ピッチ調整は、"
                   "AC3Fileを使う場合だけ可能です．AC3 Parser Filterでは失敗します．");
const QString kMp3Summary = QStringLiteral("現在オーディオとしてmp3が読み込まれています．このファイ"
                                           "ル形式ではピッチ調整が不可能なので、[作業"
                                           "フェーズ]の[ピッチ調整]は使用不可となります．");
const QString kWavPackSummary =
    QStringLiteral("現在オーディオとしてWavPackが読み込まれています．このファイル形式ではピッチ調整"
                   "が不可能なので、"
                   "[作業フェーズ]の[ピッチ調整]は使用不可となります．");
const QString kOtherSummary = QStringLiteral(
    "現在読み込まれているファイルはwav、WavPack、ac3、mp3のどれでもないもの（動画も含む）です。"
    "この場合、このソフトがどこまで対応できるかは、読み込まれたファイルのフォーマットと、ご使用の"
    "PCにインストールされたコーデックに左右されます．条件が揃った場合だけ再生可能とお考えください"
    "．");
// Appended only to the linear PCM and AC3 summaries, picked by whether the graph reports the
// channel filter; the leading blank line sets it off from the summary.
const QString kPanswapPresent =
    QStringLiteral("\n\nPanswap.dllが登録されているので、モノラル化と左右交換も可能です．");
const QString kPanswapAbsent =
    QStringLiteral("\n\nPanswap.dllが登録されていないので、モノラル化と左右交換はできません．");
// kFiltersHead and kFiltersTail wrap the filter name list in ShowGraphFilters; kNoFilters replaces
// both when the list is empty.
const QString kFiltersHead = QStringLiteral("filter graph内のDirectShow filtersは\n");
const QString kFiltersTail = QStringLiteral("です．");
const QString kNoFilters = QStringLiteral(
    "filter graph内にDirectShow filtersはありません．\nオーディオファイルが読み込まれていません．");
const QString kShutdownFailed = QStringLiteral("コンピュータのシャットダウンに失敗しました．");
const QString kRackVisualNotYet =
    QStringLiteral("この機能（カセットラックに引き出しとカセットケースの背を表示してそこから"
                   "カセットを選ぶ）はまだ実装されていません．将来のバージョンをお待ちください．");
const QString kDeckFolderTitle =
    QStringLiteral("デッキヴィジュアルデータのあるフォルダを指定してください．");
const QString kCassetteFolderTitle =
    QStringLiteral("カセットヴィジュアルデータのあるフォルダを指定してください．");
const QString kDefaultCassetteTitle =
    QStringLiteral("デフォルトのカセットヴィジュアルデータを指定してください");
const QString kDefaultCassetteFilter = QStringLiteral("カセットヴィジュアルデータ (*.png)");
const QString kOpenCassetteTitle = QStringLiteral("カセットファイルを読み込みます");

} // namespace

// errorCheck_ is made in the initialiser list, before any menu exists, so it is set before the
// index menu's lambda or UpdateMenus can reach it.
CMainFrame::CMainFrame(CReelhouseApp& app) : app_(app), errorCheck_(new ErrorCheckCommand(this)) {
    setObjectName(QStringLiteral("CMainFrame"));
    // A caption, a system menu and a minimise box; no maximise box, no sizing border.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The menus first: they lay out no text yet, so they are made while the font database is
    // still being read (ProgramStart); the phase view's fields need it.
    createMenus();
    // The view must be made after createMenus and before connectMenusToView, which connects the
    // marker and COMMON PATH entries to view_'s slots.
    view_ = new CMainFrameView(this);
    setCentralWidget(view_);
    connectMenusToView();
    // Needs the rack entries and the three minirack submenus made by createFileMenu.
    connectRackMenus();
    setWindowIcon(ProgramIcon());
    setAcceptDrops(true);
    // Together with the flags above, this keeps the window at kSize (930 × 720) with no way to
    // resize it.
    setFixedSize(kSize);
    createFindCommand();
}

CMainFrame::~CMainFrame() {
    // DestroyDeck also resets deck_ to null.
    DestroyDeck();
}

// --- Menus -----------------------------------------------------------------------------------

QAction* CMainFrame::action(QMenu& menu, const QString& text, void (CMainFrame::*slot)()) {
    // With a null slot the entry is left unconnected for the caller to wire up, as is done for
    // newCassette or rackRegister.
    QAction* entry = menu.addAction(text);
    if (slot)
        connect(entry, &QAction::triggered, this, slot);
    return entry;
}

// Checkable entries in one QActionGroup, exclusive by default, so checking one unchecks the
// others; the shown marks are still reset from settings by UpdateMenus.
QAction* CMainFrame::radio(QMenu& menu, QActionGroup& group, const QString& text) {
    QAction* entry = menu.addAction(text);
    entry->setCheckable(true);
    group.addAction(entry);
    return entry;
}

void CMainFrame::createMenus() {
    createFileMenu();
    createDefaultsMenu();
    createPhaseMenu();
    createIndexMenu();
    // Each top-level menu refreshes its enabling and marks just before it opens, so entries
    // reflect state changed elsewhere, for example by the deck window.
    for (QMenu* menu : {menus_.file, menus_.defaults, menus_.phases, menus_.index})
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateMenus);
}

void CMainFrame::createFileMenu() {
    MainFrameMenus& m = menus_;
    m.file = menuBar()->addMenu(QStringLiteral("ファイル"));
    QMenu& file = *m.file;
    m.newCassette = action(file, QStringLiteral("カセット ファイルの新規作成(&N)"));
    m.editCassette = action(file, QStringLiteral("カセット ファイルの編集(&E)"));
    // These two entries have no member slot; the lambdas pass app_ to the cassette editor
    // commands.
    connect(m.newCassette, &QAction::triggered, this, [this] { NewCassetteFile(app_); });
    connect(m.editCassette, &QAction::triggered, this, [this] { EditCassetteFile(app_); });
    m.openCassette =
        action(file, QStringLiteral("カセット ファイルを開く(&O)"), &CMainFrame::OpenCassetteFile);
    file.addSeparator();
    m.rackRegister = action(file, QStringLiteral("ラックにカセットを登録する"));
    m.rackUnregister = action(file, QStringLiteral("ラックからカセットを登録解除する"));
    m.rackChoose = action(file, QStringLiteral("ラックからカセットを選ぶ(&R)"));
    file.addSeparator();
    m.newMinirack = action(file, QStringLiteral("ミニラックの新規作成"));
    // The three minirack entries are submenus. MinirackMenus fills them on each aboutToShow of the
    // file menu.
    m.minirackRegister = file.addMenu(QStringLiteral("ミニラックにカセットを登録する"));
    m.minirackUnregister = file.addMenu(QStringLiteral("ミニラックからカセットを登録解除する"));
    m.minirackChoose = file.addMenu(QStringLiteral("ミニラックからカセットを選ぶ"));
    file.addSeparator();
    m.dubbing = action(file, QStringLiteral("ダビング(&D)"));
    connect(m.dubbing, &QAction::triggered, this, [this] { RunDubbing(app_, this); });
    file.addSeparator();
    QMenu* info = file.addMenu(QStringLiteral("現在のオーディオファイル情報"));
    m.summary = action(*info, QStringLiteral("概要"), &CMainFrame::ShowAudioFileSummary);
    m.filters = action(*info, QStringLiteral("DirectShow filters"), &CMainFrame::ShowGraphFilters);
    file.addSeparator();
    // One entry per pair in kMarkerExports and kMarkerImports, labelled with .first;
    // connectMenusToView connects them with the format in .second. The arrays in MainFrameMenus
    // hold two entries each, so the tables must not be longer.
    for (int i = 0; i < int(kMarkerExports.size()); ++i)
        m.markerExports[i] = action(file, kMarkerExports[i].first);
    for (int i = 0; i < int(kMarkerImports.size()); ++i)
        m.markerImports[i] = action(file, kMarkerImports[i].first);
    file.addSeparator();
    // Exit goes through requestClose, which posts close() instead of closing inside the menu's
    // trigger.
    m.exit = action(file, QStringLiteral("アプリケーションの終了(&X)"), &CMainFrame::requestClose);
}

// view_ is the context object, so these connections end when the view is destroyed.
void CMainFrame::connectMenusToView() {
    for (int i = 0; i < int(kMarkerExports.size()); ++i)
        connect(menus_.markerExports[i], &QAction::triggered, view_,
                [this, format = kMarkerExports[i].second] { view_->ExportMarkers(format); });
    for (int i = 0; i < int(kMarkerImports.size()); ++i)
        connect(menus_.markerImports[i], &QAction::triggered, view_,
                [this, format = kMarkerImports[i].second] { view_->ImportMarkers(format); });
    connect(menus_.commonPath, &QAction::triggered, view_, &CMainFrameView::ChooseCommonPath);
    connect(menus_.commonPathExtensions, &QAction::triggered, view_,
            &CMainFrameView::EditCommonPathExtensions);
}

void CMainFrame::createDefaultsMenu() {
    MainFrameMenus& m = menus_;
    m.defaults = menuBar()->addMenu(QStringLiteral("初期値"));
    QMenu& defaults = *m.defaults;
    m.commonPath = action(defaults, QStringLiteral("COMMON PATH..."));
    m.commonPathExtensions = action(defaults, QStringLiteral("COMMON PATH 拡張..."));
    defaults.addSeparator();

    QMenu* volume = defaults.addMenu(QStringLiteral("VOLUME"));
    auto* volumes = new QActionGroup(this);
    // Labels pair by index with kResetVolumes; the value is captured per entry and handed to the
    // transport.
    const QString volumeTexts[4] = {"MAX", "90%", "80%", "70%"};
    for (int i = 0; i < 4; ++i) {
        m.volumes[i] = radio(*volume, *volumes, volumeTexts[i]);
        const int value = kResetVolumes[i];
        connect(m.volumes[i], &QAction::triggered, this, [this, value] {
            app_.transport().SetResetVolume(value);
            // Redraws the marks from the state that SetResetVolume left, not from the group's own
            // toggling.
            UpdateMenus();
        });
    }
    m.soundCorrection = action(defaults, QStringLiteral("音質補正..."));
    connect(m.soundCorrection, &QAction::triggered, this,
            [this] { OpenSoundCorrection(app_, this); });
    defaults.addSeparator();

    QMenu* linkPhase =
        defaults.addMenu(QStringLiteral("リンク先カセットファイル再生時の作業フェーズ"));
    auto* linkPhases = new QActionGroup(this);
    // Stored through SetLinkTargetPhase; UpdateMenus marks these by comparing
    // settings.pcommandPhase with the phase's number.
    m.linkPhasePlaybackTest = radio(*linkPhase, *linkPhases, QStringLiteral("再生テスト"));
    m.linkPhaseVisual = radio(*linkPhase, *linkPhases, QStringLiteral("ヴィジュアル"));
    connect(m.linkPhasePlaybackTest, &QAction::triggered, this,
            [this] { app_.SetLinkTargetPhase(WorkPhase::PlaybackTest); });
    connect(m.linkPhaseVisual, &QAction::triggered, this,
            [this] { app_.SetLinkTargetPhase(WorkPhase::Visual); });
    // Stored as 1 or 0 in reproductionSwitch; UpdateMenus checks the entry only for exactly 1.
    m.restartSwitch = action(defaults, QStringLiteral("次回起動時に同じカセットを読み込む"));
    m.restartSwitch->setCheckable(true);
    connect(m.restartSwitch, &QAction::triggered, this,
            [this](bool on) { app_.settings().reproductionSwitch = on ? 1 : 0; });
    defaults.addSeparator();
    createVisualMenu(defaults);
}

void CMainFrame::createVisualMenu(QMenu& defaults) {
    MainFrameMenus& m = menus_;
    QMenu& visual = *defaults.addMenu(QStringLiteral("ヴィジュアルフェーズ"));
    m.deckFolder = action(visual, QStringLiteral("デッキヴィジュアルデータの場所..."),
                          &CMainFrame::ChooseDeckFolder);
    m.cassetteFolder = action(visual, QStringLiteral("カセットヴィジュアルデータの場所..."),
                              &CMainFrame::ChooseCassetteFolder);
    // This entry stores no setting; it only shows kRackVisualNotYet as information.
    m.rackFolder = action(visual, QStringLiteral("ラックヴィジュアルデータの場所..."));
    connect(m.rackFolder, &QAction::triggered, this,
            [] { ShowMessage(kRackVisualNotYet, MessageIcon::Information); });
    m.defaultCassette = action(visual, QStringLiteral("デフォルトのカセットヴィジュアルデータ..."),
                               &CMainFrame::ChooseDefaultCassette);
    visual.addSeparator();

    // Each radio entry stores its number in a setting of the visual section.
    auto radios = [this](QMenu& menu, const QStringList& texts, auto& entries, int Settings::*key) {
        auto* group = new QActionGroup(this);
        for (int i = 0; i < texts.size(); ++i) {
            entries[i] = radio(menu, *group, texts[i]);
            connect(entries[i], &QAction::triggered, this, [this, key, i] {
                app_.settings().*key = i;
                UpdateMenus();
            });
        }
    };
    // The text counts match the arrays: 2 for eject, 10 for cassetteColor, 2 for links.
    radios(*visual.addMenu(QStringLiteral("EJECTで呼び出すラック")),
           {QStringLiteral("メイン カセットラック"), QStringLiteral("ミニラック")}, m.eject,
           &Settings::eject);
    radios(*visual.addMenu(QStringLiteral("カセットの色を少し暗く")),
           {QStringLiteral("しない"), QStringLiteral("色値-5"), QStringLiteral("色値-10"),
            QStringLiteral("色値-15"), QStringLiteral("色値-20"), QStringLiteral("色値-25"),
            QStringLiteral("色値-30"), QStringLiteral("色値/1.1"), QStringLiteral("色値/1.2"),
            QStringLiteral("色値/1.3")},
           m.cassetteColor, &Settings::cassetteColor);
    radios(*visual.addMenu(QStringLiteral("リンク先表示")),
           {QStringLiteral("ARTIST / TITLE"), QStringLiteral("リンクデータ全体表示")}, m.links,
           &Settings::links);
}

void CMainFrame::createPhaseMenu() {
    MainFrameMenus& m = menus_;
    m.phases = menuBar()->addMenu(QStringLiteral("作業フェーズ(&P)"));
    auto* group = new QActionGroup(this);
    // Entry i switches to WorkPhase(i) and is marked when int(phase) == i, so these texts must
    // follow the enum's numbering.
    const QString texts[4] = {"ピッチ調整(&P)", "インデックス作成(&I)", "再生テスト(&T)",
                              "ヴィジュアル(&V)"};
    for (int i = 0; i < 4; ++i) {
        m.phase[i] = radio(*m.phases, *group, texts[i]);
        connect(m.phase[i], &QAction::triggered, this, [this, i] {
            // SwitchWorkPhase may redirect or refuse the switch; UpdateMenus then marks the phase
            // actually in force.
            SwitchWorkPhase(WorkPhase(i));
            UpdateMenus();
        });
    }
}

void CMainFrame::createIndexMenu() {
    MainFrameMenus& m = menus_;
    m.index = menuBar()->addMenu(QStringLiteral("インデックス(&X)"));
    m.search = action(*m.index, QStringLiteral("検索(&F)"), &CMainFrame::Search);
    m.errorCheck = action(*m.index, QStringLiteral("エラーチェック(&E)"));
    connect(m.errorCheck, &QAction::triggered, this, [this] {
        const LoadedState& state = app_.state();
        // The first argument is true only with a cassette loaded in index creation; the data
        // folder and COMMON PATH are read when the entry is triggered, not when the menu is built.
        errorCheck_->run(state.cassetteLoaded() && state.phase == WorkPhase::IndexCreation,
                         DataFolderPath(), app_.CurrentCommonPaths());
    });
}

// Reads state, settings and the error check and only sets enabled and checked flags, so it can run
// any number of times.
void CMainFrame::UpdateMenus() {
    MainFrameMenus& m = menus_;
    const LoadedState& state = app_.state();
    const Settings& settings = app_.settings();
    const WorkPhase phase = state.phase;

    // New and Edit are disabled only in the playback test.
    const bool editor = phase != WorkPhase::PlaybackTest;
    m.newCassette->setEnabled(editor);
    m.editCassette->setEnabled(editor);
    m.dubbing->setEnabled(state.graphReadable());
    m.errorCheck->setEnabled(!errorCheck_->running());
    // Exports need a loaded cassette with a non-empty audio path, in playback test or index
    // creation; imports depend only on the index editor.
    const bool markersShown =
        state.cassetteLoaded() && !state.currentAudioPath().isEmpty() &&
        (phase == WorkPhase::PlaybackTest || phase == WorkPhase::IndexCreation);
    for (QAction* entry : m.markerExports)
        entry->setEnabled(markersShown);
    for (QAction* entry : m.markerImports)
        entry->setEnabled(app_.session().indexEditor().canImportMarkers());

    for (int i = 0; i < 4; ++i)
        m.volumes[i]->setChecked(state.settings.resetVolume == kResetVolumes[i]);
    m.linkPhasePlaybackTest->setChecked(settings.pcommandPhase == int(WorkPhase::PlaybackTest));
    m.linkPhaseVisual->setChecked(settings.pcommandPhase == int(WorkPhase::Visual));
    m.linkPhaseVisual->setEnabled(CReelhouseApp::kVisualPhaseAvailable);
    m.restartSwitch->setChecked(settings.reproductionSwitch == 1);
    for (int i = 0; i < int(m.eject.size()); ++i)
        m.eject[i]->setChecked(settings.eject == i);
    for (int i = 0; i < int(m.cassetteColor.size()); ++i)
        m.cassetteColor[i]->setChecked(settings.cassetteColor == i);
    for (int i = 0; i < int(m.links.size()); ++i)
        m.links[i]->setChecked(settings.links == i);

    for (int i = 0; i < 4; ++i)
        m.phase[i]->setChecked(int(phase) == i);
    // SwitchWorkPhase applies the same noPitch rule by redirecting to index creation.
    m.phase[int(WorkPhase::PitchAdjust)]->setEnabled(!state.noPitch);
    m.phase[int(WorkPhase::Visual)]->setEnabled(CReelhouseApp::kVisualPhaseAvailable);
}

// --- Work phases -----------------------------------------------------------------------------

QString CMainFrame::CaptionFor(WorkPhase phase) {
    // Visual, and any value outside the four cases, falls through to the visual caption after the
    // switch.
    switch (phase) {
    case WorkPhase::PitchAdjust:
        return QStringLiteral("リールハウス [ピッチ調整フェーズ]");
    case WorkPhase::IndexCreation:
        return QStringLiteral("リールハウス [インデックス作成フェーズ]");
    case WorkPhase::PlaybackTest:
        return QStringLiteral("リールハウス [再生テストフェーズ]");
    case WorkPhase::Visual:
        break;
    }
    return QStringLiteral("リールハウス [ヴィジュアルフェーズ]");
}

void CMainFrame::ApplyPhaseLayout(WorkPhase phase) {
    // Order: the view's layout first, then the deck window (which hides or shows this frame), then
    // the caption.
    view_->ApplyPhaseLayout(phase);
    ApplyDeckWindow(phase);
    setWindowTitle(CaptionFor(phase));
}

void CMainFrame::SwitchWorkPhase(WorkPhase phase) {
    LoadedState& state = app_.state();
    // Pitch adjust becomes index creation under noPitch, and UsablePhase may map the phase
    // further. A request that ends on the current phase does nothing, not even a save.
    if (phase == WorkPhase::PitchAdjust && state.noPitch)
        phase = WorkPhase::IndexCreation;
    phase = CReelhouseApp::UsablePhase(phase);
    const WorkPhase oldPhase = state.phase;
    if (phase == oldPhase)
        return;
    // Same conditions that SaveWorkInPlace checks; playback is stopped before the files are
    // written.
    if (state.workLoaded && state.graph.usable()) {
        app_.transport().Stop();
        // Work that could not be written stays in its phase, in memory, to be saved again.
        if (!SaveWorkInPlace()) {
            UpdateMenus();
            return;
        }
    }
    // The phase is stored before the layout and reload run; oldPhase was kept to decide whether to
    // reload.
    state.phase = phase;
    ApplyPhaseLayout(phase);
    ReloadAfterPhaseChange(oldPhase, phase);
    UpdateMenus();
}

// The work of the current phase is written and stays loaded, its files held against other
// writers until the reload (if any) reopens them.
bool CMainFrame::SaveWorkInPlace() {
    const LoadedState& state = app_.state();
    // Nothing to write counts as success.
    if (!state.workLoaded || !state.graph.usable())
        return true;
    // The phase is read before the save and used for the index step after it.
    const WorkPhase phase = state.phase;
    if (!app_.loader().SaveWorkKeepingItLoaded())
        return false;
    // Only after a successful save does the view drop its index item in progress.
    if (phase == WorkPhase::IndexCreation)
        view_->CancelIndexItem();
    return true;
}

QString CMainFrame::ReloadReference() const {
    const QString path = app_.CassettePathForReference();
    // With no usable graph there is no place to return to, so the plain path is used; an empty
    // place reference also falls back to it.
    if (!app_.state().graph.usable())
        return path;
    const QString reference = app_.CurrentPlaceReference();
    return reference.isEmpty() ? path : reference;
}

void CMainFrame::ReloadAfterPhaseChange(WorkPhase oldPhase, WorkPhase newPhase) {
    if (!app_.state().cassetteLoaded())
        return;
    // A switch into an editing phase from a non-editing one reloads with false as the second
    // argument; a switch into a non-editing phase reloads with true.
    const bool editingNow = IsEditingPhase(newPhase);
    if (editingNow && IsEditingPhase(oldPhase))
        return; // the files are already open for writing
    app_.loader().LoadCassette(ReloadReference(), !editingNow);
}

void CMainFrame::applyWorkPhase(WorkPhase phase) {
    // Unlike SwitchWorkPhase, this leaves state.phase alone and neither saves nor reloads.
    ApplyPhaseLayout(phase);
    UpdateMenus();
}

// --- File menu -------------------------------------------------------------------------------

void CMainFrame::OpenCassetteFile() {
    // The dialog opens in the last used folder in native form, or in its default when that setting
    // is empty; Cancel returns with nothing changed.
    app_.transport().Stop();
    QString& folder = app_.settings().openCassette;
    const auto chosen = Dialogs().openFile(
        kOpenCassetteTitle, folder.isEmpty() ? QString() : NativePath(folder), kCassetteFilter);
    if (!chosen)
        return;
    // folder refers to the setting itself, so the folder of the chosen file is stored before the
    // load starts.
    const QString stored = StoredPath(*chosen);
    folder = FolderOf(stored);
    app_.loader().LoadCassette(stored, true);
}

void CMainFrame::ShowAudioFileSummary() {
    const LoadedState& state = app_.state();
    if (!state.graphReadable()) {
        ShowMessage(kNoAudioFile, MessageIcon::Information);
        return;
    }
    // The channel filter note is added only to the Wav and Ac3 summaries.
    const QString& note = state.graph.channelFilterPresent() ? kPanswapPresent : kPanswapAbsent;
    QString text;
    switch (AudioFileKind(state.graph.fileKind())) {
    case AudioFileKind::Wav:
        text = kWavSummary + note;
        break;
    case AudioFileKind::Ac3:
        text = kAc3Summary + note;
        break;
    case AudioFileKind::Mp3:
        text = kMp3Summary;
        break;
    case AudioFileKind::WavPack:
        text = kWavPackSummary;
        break;
    case AudioFileKind::Other:
        text = kOtherSummary;
        break;
    }
    ShowMessage(text, MessageIcon::Information);
}

void CMainFrame::ShowGraphFilters() {
    const QString names = app_.state().graph.ListGraphFilterNames(QString());
    // An empty name list shows kNoFilters; otherwise the names sit between head and tail.
    ShowMessage(names.isEmpty() ? kNoFilters : kFiltersHead + names + kFiltersTail,
                MessageIcon::Information);
}

// Only the first path counts, checked after conversion to stored form. Unlike OpenCassetteFile,
// this does not touch settings().openCassette.
void CMainFrame::DropFiles(const QStringList& nativePaths) {
    if (nativePaths.isEmpty())
        return;
    const QString stored = StoredPath(nativePaths.first());
    if (!IsCassettePath(stored)) {
        ShowMessage(kNotCassetteDropped);
        return;
    }
    app_.loader().LoadCassette(stored, true);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag that carries URLs is accepted here; the cassette check waits for DropFiles.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    // Only local file URLs are kept; the drop is accepted even when none are, and DropFiles then
    // returns at once.
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->acceptProposedAction();
    // Loading may show messages; let the drag end first.
    QTimer::singleShot(0, this, [this, paths] { DropFiles(paths); });
}

// --- Racks -----------------------------------------------------------------------------------

RackEnvironment CMainFrame::rackEnvironment() {
    // DataFolderPath and COMMON PATH are read on each call. openCassette is passed as a pointer so
    // rack windows update the same setting. The loader stops playback before loading.
    return {DataFolderPath(), app_.CurrentCommonPaths(), &app_.settings().openCassette,
            [this](const QString& path) {
                app_.transport().Stop();
                app_.loader().LoadCassette(path, true);
            }};
}

void CMainFrame::connectRackMenus() {
    // The three entries share one lambda that differs only in RackMode; the environment is built
    // when an entry is triggered.
    const std::pair<QAction*, RackMode> racks[] = {{menus_.rackRegister, RackMode::Register},
                                                   {menus_.rackUnregister, RackMode::Unregister},
                                                   {menus_.rackChoose, RackMode::Choose}};
    for (const auto& rack : racks) {
        const RackMode mode = rack.second;
        connect(rack.first, &QAction::triggered, this,
                [this, mode] { ShowRack(mode, rackEnvironment(), this); });
    }
    // MinirackMenus gets a factory instead of an environment, so each minirack window sees the
    // values current when it opens.
    miniracks_ = new MinirackMenus(
        *menus_.minirackRegister, *menus_.minirackUnregister, *menus_.minirackChoose,
        DataFolderPath(), [this] { return rackEnvironment(); }, this);
    connect(menus_.newMinirack, &QAction::triggered, miniracks_, &MinirackMenus::CreateMinirack);
    // Connected after createMenus' UpdateMenus connection on the same signal, so Qt runs
    // UpdateMenus first, then Rebuild.
    connect(menus_.file, &QMenu::aboutToShow, miniracks_, &MinirackMenus::Rebuild);
    // Reads the list once at start; Rebuild refills the submenus later.
    miniracks_->ReadMinirackList();
}

// --- Visual data settings --------------------------------------------------------------------

void CMainFrame::ChooseDeckFolder() {
    app_.ChooseVisualFolder(app_.settings().deckFolder, kDeckFolderTitle);
}

void CMainFrame::ChooseCassetteFolder() {
    app_.ChooseVisualFolder(app_.settings().cassetteFolder, kCassetteFolderTitle);
}

void CMainFrame::ChooseDefaultCassette() {
    const QString folder = app_.CassetteVisualFolder();
    // The dialog starts in the cassette visual folder.
    const auto chosen =
        Dialogs().openFile(kDefaultCassetteTitle, NativePath(folder), kDefaultCassetteFilter);
    if (!chosen)
        return;
    // Stores the file name without its last extension: "blue.png" gives "blue", "a.b.png" gives
    // "a.b", and a name with no dot is kept whole.
    const QString name = FileNameOf(StoredPath(*chosen));
    const qsizetype dot = name.lastIndexOf('.');
    app_.settings().defaultCassette = dot >= 0 ? name.left(dot) : name;
}

// --- Requests --------------------------------------------------------------------------------

void CMainFrame::OnShutdownRequest() {
    // Only a failure is reported.
    if (!Power().shutDown())
        ShowMessage(kShutdownFailed);
}

void CMainFrame::ToggleFromVideoWindow() {
    Transport& transport = app_.transport();
    // Any state other than Playing, such as stopped or paused, starts playback.
    if (app_.state().graph.QueryTransportState() == TransportState::Playing)
        transport.Stop();
    else
        transport.Play();
}

void CMainFrame::setWaitCursor(bool on) {
    // Qt stacks override cursors, so each call with true needs one call with false.
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void CMainFrame::requestClose() {
    // Repeat requests are dropped while a close is posted. The flag is cleared before close() so a
    // later request can post again.
    if (closeRequested_)
        return;
    closeRequested_ = true;
    QTimer::singleShot(0, this, [this] {
        closeRequested_ = false;
        close();
    });
}

void CMainFrame::pressPlay() {
    // Posted so playback starts after the current handler returns.
    QTimer::singleShot(0, this, [this] { app_.transport().Play(); });
}

void CMainFrame::raiseVideoWindow() {
    CShowFrame& video = app_.showFrame();
    // A hidden video window stays hidden; a minimised one is restored before it is raised and
    // activated.
    if (!video.isVisible())
        return;
    if (video.isMinimized())
        video.showNormal();
    video.raise();
    video.activateWindow();
}

// Posted, as the notice reaches the dialog after the transport's tick has ended.
void CMainFrame::dubbingPlaybackFinished() {
    if (CDubbing* dialog = app_.dubbingDialog())
        QMetaObject::invokeMethod(dialog, "FinishDubbing", Qt::QueuedConnection);
}

void CMainFrame::createFindCommand() {
    FindCommandContext context;
    context.settings = &app_.settingsFile();
    // The collection is built on each search from the settings file as it is then.
    context.collection = [this] {
        return CurrentSearchCollection(app_.settingsFile(), DataFolderPath());
    };
    context.stopPlayback = [this] { app_.transport().Stop(); };
    context.dialogParent = this;
    find_ = new FindCommand(std::move(context), this);
}

void CMainFrame::Search() {
    find_->Run();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The result window is destroyed before the app closes down, and the close is always accepted.
    find_->DestroyResultWindow();
    app_.CloseDown();
    event->accept();
}

} // namespace reelhouse
