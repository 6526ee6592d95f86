// The main frame on the running program: its menus with their enabling and marks, the work
// phases with their saves and reloads, the index-list widths, dropped files, the audio-file
// information, the shutdown request, the file and folder dialogs, and that nothing the user
// wrote is lost on any way out of a file.
#include "ScriptedSaveFaults.h"
#include "TestFiles.h"
#include "UiTestKit.h"
#include "app/CShowFrame.h"
#include "platform/IniFile.h"
#include "platform/LockedFile.h"
#include "platform/Paths.h"

#include <QDir>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <cerrno>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

// Gathers the captions of a menu's entries in menu order; entries with no text, such as
// separators, give empty strings, which is why the expected lists below hold "" between groups.
QStringList Texts(const QMenu& menu) {
    QStringList texts;
    for (QAction* action : menu.actions())
        texts << action->text();
    return texts;
}

// Only time and artist are set and every other field keeps its default, because the tests compare
// the saved file with IndexFileBytes built from such items.
IndexItem Item(MediaTime time, const QString& artist) {
    IndexItem item;
    item.time = time;
    item.artist = artist;
    return item;
}

// A new index item at a position, written with >> WRITE LOCATOR.
void AddItem(RunningApp& run, MediaTime position, const QString& artist) {
    // The order matters: the position is shown first so NEW LOCATOR takes it, the artist is typed
    // into the new row, and WRITE LOCATOR stores the row, whose time the tests expect to equal
    // `position`.
    run.app().transport().ShowPosition(position);
    PhaseViewControls& c = run.controls();
    QTest::mouseClick(c.newLocator, Qt::LeftButton);
    // A committed input-method string puts the whole artist text into the field at once,
    // independent of any keyboard mapping, so non-ASCII names arrive unchanged.
    QInputMethodEvent typed;
    typed.setCommitString(artist);
    QCoreApplication::sendEvent(c.artist, &typed);
    QTest::mouseClick(c.writeLocator, Qt::LeftButton);
}

// True when another editor could take the file now.
bool EditableByOthers(const QString& nativePath) {
    // Opening with EditKeep succeeds only when nothing else holds the file for editing, so a false
    // result shows the running program still holds it.
    LockedFile probe;
    return probe.open(nativePath, OpenMode::EditKeep);
}

const QString kLoadFailure = QStringLiteral(
    "ファイルの読み込み中にエラーが生じたので、処理を中止します．読み込むはずのファイルがその場所に"
    "存在しているかどうか、確認をお願いします．あるいは、ファイルがすでに占有状態で開かれている可能"
    "性もあります．");

} // namespace

// QTest runs each private slot as a separate test function; no init slot is declared, so every
// test builds its own UiEnvironment and RunningApp.
class MainFrameTest : public QObject {
    Q_OBJECT

private slots:
    void menusCarryTheirCaptions();
    void entriesWithoutACassette();
    void menuMarksFollowSettings();
    void indexCreationToPitchAdjustKeepsPlace();
    void playbackTestToIndexCreationReloadsAtSamePlace();
    void indexWidthsBelongToIndexCreation();
    void nothingIsLostOnPhaseSwitch();
    void nothingIsLostOnSideAndFileSwitch();
    void failedSaveAtPhaseSwitchKeepsPhaseAndWork();
    void nothingIsLostOnLoadFailureElsewhere();
    void endOfSessionSavesSettingsAndWork();
    void openDialogRemembersFolder();
    void droppedFilesLoadOnlyCassettes();
    void audioFileSummaryAndFilterList();
    void shutdownRequestReportsFailure();
    void visualDataMenus();
    void videoWindowClickPlaysAndStops();
    void videoWindowIsBlackWithoutVideo();
};

// Captions are compared literally, mnemonic markers included, and the submenus are then found by
// their positions, where every separator counts as an entry.
void MainFrameTest::menusCarryTheirCaptions() {
    UiEnvironment env;
    RunningApp run;
    const MainFrameMenus& m = run.frame().menus();
    QStringList titles;
    for (QAction* action : run.frame().menuBar()->actions())
        titles << action->text();
    // The menu bar holds exactly these four titles in this order; only the last two carry
    // mnemonics.
    QCOMPARE(titles, (QStringList{"ファイル", "初期値", "作業フェーズ(&P)", "インデックス(&X)"}));
    QCOMPARE(Texts(*m.file), (QStringList{"カセット ファイルの新規作成(&N)",
                                          "カセット ファイルの編集(&E)",
                                          "カセット ファイルを開く(&O)",
                                          "",
                                          "ラックにカセットを登録する",
                                          "ラックからカセットを登録解除する",
                                          "ラックからカセットを選ぶ(&R)",
                                          "",
                                          "ミニラックの新規作成",
                                          "ミニラックにカセットを登録する",
                                          "ミニラックからカセットを登録解除する",
                                          "ミニラックからカセットを選ぶ",
                                          "",
                                          "ダビング(&D)",
                                          "",
                                          "現在のオーディオファイル情報",
                                          "",
                                          kMarkerExports[0].first,
                                          kMarkerExports[1].first,
                                          kMarkerImports[0].first,
                                          kMarkerImports[1].first,
                                          "",
                                          "アプリケーションの終了(&X)"}));
    // The minirack submenus stand at positions 9, 10 and 11.
    QCOMPARE(m.file->actions()[9]->menu(), m.minirackRegister);
    // Counting from zero with the separators, index 9 is the minirack register entry and 11 the
    // minirack choose entry.
    QCOMPARE(m.file->actions()[11]->menu(), m.minirackChoose);
    // Index 15 is the current audio-file information entry, a submenu holding the summary and the
    // filter list that audioFileSummaryAndFilterList triggers through `m.summary` and `m.filters`.
    QCOMPARE(Texts(*m.file->actions()[15]->menu()), (QStringList{"概要", "DirectShow filters"}));
    // In the defaults menu, index 3 is VOLUME, 6 the link-target phase and 9 the visual phase,
    // each of them a submenu checked below.
    QCOMPARE(Texts(*m.defaults),
             (QStringList{"COMMON PATH...", "COMMON PATH 拡張...", "", "VOLUME", "音質補正...", "",
                          "リンク先カセットファイル再生時の作業フェーズ",
                          "次回起動時に同じカセットを読み込む", "", "ヴィジュアルフェーズ"}));
    // Four levels, MAX first; menuMarksFollowSettings triggers `m.volumes[0]` and expects
    // resetVolume 0 for it.
    QCOMPARE(Texts(*m.defaults->actions()[3]->menu()), (QStringList{"MAX", "90%", "80%", "70%"}));
    QCOMPARE(Texts(*m.defaults->actions()[6]->menu()), (QStringList{"再生テスト", "ヴィジュアル"}));
    QMenu& visual = *m.defaults->actions()[9]->menu();
    QCOMPARE(Texts(visual),
             (QStringList{
                 "デッキヴィジュアルデータの場所...", "カセットヴィジュアルデータの場所...",
                 "ラックヴィジュアルデータの場所...", "デフォルトのカセットヴィジュアルデータ...",
                 "", "EJECTで呼び出すラック", "カセットの色を少し暗く", "リンク先表示"}));
    // Indexes 5, 6 and 7 of the visual submenu are the EJECT rack, the cassette darkening and the
    // link display, each one a submenu of choices.
    QCOMPARE(Texts(*visual.actions()[5]->menu()),
             (QStringList{"メイン カセットラック", "ミニラック"}));
    QCOMPARE(Texts(*visual.actions()[6]->menu()),
             (QStringList{"しない", "色値-5", "色値-10", "色値-15", "色値-20", "色値-25", "色値-30",
                          "色値/1.1", "色値/1.2", "色値/1.3"}));
    QCOMPARE(Texts(*visual.actions()[7]->menu()),
             (QStringList{"ARTIST / TITLE", "リンクデータ全体表示"}));
    QCOMPARE(Texts(*m.phases), (QStringList{"ピッチ調整(&P)", "インデックス作成(&I)",
                                            "再生テスト(&T)", "ヴィジュアル(&V)"}));
    QCOMPARE(Texts(*m.index), (QStringList{"検索(&F)", "エラーチェック(&E)"}));
}

// The file menu's enabling is refreshed on aboutToShow, so the signal is emitted before any entry
// is checked; with no cassette, dubbing is the one entry expected to be disabled.
void MainFrameTest::entriesWithoutACassette() {
    UiEnvironment env;
    RunningApp run;
    const MainFrameMenus& m = run.frame().menus();
    emit m.file->aboutToShow();
    // A one-element list keeps the same check ready for further entries that depend on a loaded
    // cassette.
    for (QAction* entry : {m.dubbing}) {
        QVERIFY2(entry->isVisible(), qPrintable(entry->text()));
        QVERIFY2(!entry->isEnabled(), qPrintable(entry->text()));
    }
    // The minirack submenus stay enabled even with nothing loaded.
    for (QMenu* submenu : {m.minirackRegister, m.minirackUnregister, m.minirackChoose})
        QVERIFY(submenu->isEnabled());
    for (QAction* entry : {m.newCassette,     m.editCassette,
                           m.openCassette,    m.rackRegister,
                           m.rackUnregister,  m.rackChoose,
                           m.newMinirack,     m.summary,
                           m.filters,         m.exit,
                           m.commonPath,      m.commonPathExtensions,
                           m.restartSwitch,   m.deckFolder,
                           m.cassetteFolder,  m.rackFolder,
                           m.defaultCassette, m.phase[0],
                           m.phase[1],        m.phase[2],
                           m.phase[3],        m.linkPhasePlaybackTest,
                           m.linkPhaseVisual, m.search,
                           m.errorCheck,      m.soundCorrection})
        QVERIFY2(entry->isEnabled(), qPrintable(entry->text()));
}

// The first program runs in its own scope so that it is closed and destroyed before the settings
// file is read and a second program starts from it.
void MainFrameTest::menuMarksFollowSettings() {
    UiEnvironment env;
    {
        RunningApp run;
        MainFrameMenus& m = run.frame().menus();
        m.volumes[0]->trigger(); // MAX
        QVERIFY(m.volumes[0]->isChecked());
        QVERIFY(!m.volumes[2]->isChecked());
        // MAX is stored as reset volume 0; the reset click below applies it, which the restarted
        // program shows as slider value 0.
        QCOMPARE(run.state().settings.resetVolume, 0);
        QTest::mouseClick(run.controls().volumeReset, Qt::LeftButton);
        m.restartSwitch->trigger();
        m.eject[1]->trigger();
        m.cassetteColor[8]->trigger();
        m.links[1]->trigger();
        QVERIFY(m.cassetteColor[8]->isChecked());
        QVERIFY(!m.cassetteColor[0]->isChecked());
        // The link-target phase is written at once.
        m.linkPhasePlaybackTest->trigger();
        // 2 stands for the playback test here, the same number workphase gets when the program
        // closes in PlaybackTest in indexWidthsBelongToIndexCreation.
        QCOMPARE(IniFile(env.settingsFile()).readInt("initialize", "pcommand_phase", 0), 2);
        m.phase[1]->trigger();
        QVERIFY(m.phase[1]->isChecked());
        QVERIFY(!m.phase[0]->isChecked());
        // The remaining marks are checked in the file only after this close.
        QVERIFY(run.close());
    }
    const IniFile ini(env.settingsFile());
    QCOMPARE(ini.readInt("initialize", "volume", -1), 0);
    QCOMPARE(ini.readInt("reproduction", "switch", 0), 1);
    QCOMPARE(ini.readInt("visual", "eject", 0), 1);
    QCOMPARE(ini.readInt("visual", "cassettecolor", 0), 8);
    QCOMPARE(ini.readInt("visual", "links", 0), 1);
    QCOMPARE(ini.readInt("initialize", "workphase", 0), 1);

    // A fresh program reading the same settings file must show every mark set above.
    RunningApp again;
    const MainFrameMenus& m = again.frame().menus();
    QVERIFY(m.volumes[0]->isChecked());
    QCOMPARE(again.controls().volumeSlider->value(), 0);
    QVERIFY(m.restartSwitch->isChecked());
    QVERIFY(m.eject[1]->isChecked());
    QVERIFY(m.links[1]->isChecked());
    QVERIFY(m.phase[1]->isChecked());
}

// Leaving index creation for pitch adjust keeps the running graph and position and saves the index
// on the way.
void MainFrameTest::indexCreationToPitchAdjustKeepsPlace() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    RunningApp run(demo.path);
    AddItem(run, 5 * kSecond, "kept");
    // The graph's generation tells whether it was rebuilt: equal before and after means the same
    // graph kept playing.
    const quint64 generation = run.state().graph.generation();
    run.frame().SwitchWorkPhase(WorkPhase::PitchAdjust);
    QCOMPARE(run.state().phase, WorkPhase::PitchAdjust);
    QCOMPARE(run.state().graph.generation(), generation);
    QCOMPARE(run.state().graph.CurrentPosition(), 5 * kSecond);
    // The time label shows hours, minutes, seconds and tenths, so 5 s reads 0:00:05.0.
    QCOMPARE(run.controls().timeLabel->text(), QStringLiteral("0:00:05.0"));
    // The index was written on leaving, and both files stay held against other editors.
    QCOMPARE(ReadBytes(demo.indexFile("a1.wav")), IndexFileBytes({Item(5 * kSecond, "kept")}));
    QVERIFY(!EditableByOthers(demo.indexFile("a1.wav")));
    QVERIFY(!EditableByOthers(demo.commandFile("a1.wav")));
    QVERIFY(run.controls().commandsList->isVisible());
    // Back in index creation the editor offers its " NEW LINK " row again.
    run.frame().SwitchWorkPhase(WorkPhase::IndexCreation);
    QCOMPARE(run.state().graph.generation(), generation);
    QCOMPARE(run.controls().linksList->topLevelItemCount(), 1);
    QCOMPARE(run.controls().linksList->topLevelItem(0)->text(0), QStringLiteral(" NEW LINK "));
    QCOMPARE(run.controls().indexList->model()->rowCount(), 1);
}

// Going from the playback test to index creation rebuilds the graph, unlike the previous test, yet
// must come back to the same side, file and position.
void MainFrameTest::playbackTestToIndexCreationReloadsAtSamePlace() {
    UiEnvironment env(WorkPhase::PlaybackTest);
    const DemoCassette& demo = env.demo();
    RunningApp run(demo.path);
    run.controls().audioFiles->setCurrentRow(1);
    QCOMPARE(run.state().currentAudioFile, 1);
    // Two clicks on the first skip-forward button bring the position to 10 s, the place the reload
    // must return to.
    QTest::mouseClick(run.controls().skipForward[0], Qt::LeftButton);
    QTest::mouseClick(run.controls().skipForward[0], Qt::LeftButton);
    QCOMPARE(run.state().graph.CurrentPosition(), 10 * kSecond);
    // In the playback test the second file's index is not held against other editors; after the
    // switch it is.
    QVERIFY(EditableByOthers(demo.indexFile("a2.wav")));
    const quint64 generation = run.state().graph.generation();

    run.frame().SwitchWorkPhase(WorkPhase::IndexCreation);
    QVERIFY(env.messages.shown.empty());
    // A different generation shows that the graph was rebuilt for index creation.
    QVERIFY(run.state().graph.generation() != generation);
    QCOMPARE(run.state().currentSide, 0);
    QCOMPARE(run.state().currentAudioFile, 1);
    QCOMPARE(run.controls().audioFiles->currentRow(), 1);
    QCOMPARE(run.state().graph.CurrentPosition(), 10 * kSecond);
    QCOMPARE(run.controls().timeLabel->text(), QStringLiteral("0:00:10.0"));
    QVERIFY(!EditableByOthers(demo.indexFile("a2.wav")));
}

// The widths belong to index creation: they are changed there, saved even when the program closes
// in another phase, and restored on returning to that phase.
void MainFrameTest::indexWidthsBelongToIndexCreation() {
    UiEnvironment env(WorkPhase::IndexCreation);
    {
        RunningApp run;
        CTTNReportList& list = *run.controls().indexList;
        // Columns 1 and 5 are widened in index creation before the switch.
        list.setColumnWidth(1, 150);
        list.setColumnWidth(5, 90);
        run.frame().SwitchWorkPhase(WorkPhase::PlaybackTest);
        QList<int> shown;
        for (int column = 0; column < 7; ++column)
            shown << list.columnWidth(column);
        // The playback test shows fixed widths of its own, with columns 3 to 6 hidden at width 0,
        // while the index creation widths are kept aside.
        QCOMPARE(shown, (QList<int>{60, 100, 100, 0, 0, 0, 0}));
        QVERIFY(run.close()); // closed in PlaybackTest
    }
    const IniFile ini(env.settingsFile());
    QCOMPARE(ini.readInt("listindex", "column1", 0), 150);
    QCOMPARE(ini.readInt("listindex", "column5", 0), 90);
    // Column 3 was never touched, so its stored value is the width it was last set to, 70.
    QCOMPARE(ini.readInt("listindex", "column3", 0), 70);
    // Workphase 2 records that the program closed in the playback test; the next run therefore
    // starts there and switches to index creation itself.
    QCOMPARE(ini.readInt("initialize", "workphase", 0), 2);
    {
        RunningApp run;
        run.frame().SwitchWorkPhase(WorkPhase::IndexCreation);
        QCOMPARE(run.controls().indexList->columnWidth(1), 150);
        QCOMPARE(run.controls().indexList->columnWidth(5), 90);
        run.controls().indexList->setColumnWidth(2, 120);
        // Closing in index creation takes the widths from the list as it stands, so the width 120
        // just set reaches the file.
        QVERIFY(run.close()); // closed in IndexCreation: taken from the list
    }
    QCOMPARE(IniFile(env.settingsFile()).readInt("listindex", "column2", 0), 120);
}

// Each phase switch saves what the phase being left wrote: the index item on leaving index
// creation, and the VOLUME command on leaving pitch adjust.
void MainFrameTest::nothingIsLostOnPhaseSwitch() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    RunningApp run(demo.path);
    AddItem(run, 3 * kSecond, "one");
    run.frame().SwitchWorkPhase(WorkPhase::PlaybackTest);
    QCOMPARE(ReadBytes(demo.indexFile("a1.wav")), IndexFileBytes({Item(3 * kSecond, "one")}));
    QCOMPARE(run.controls().indexList->model()->rowCount(), 1);
    run.frame().SwitchWorkPhase(WorkPhase::PitchAdjust);
    // VOLUME WRITE records a command at the current position, and the expected bytes take that
    // position from the graph right after the click.
    QTest::mouseClick(run.controls().volumeWrite, Qt::LeftButton);
    const MediaTime at = run.state().graph.CurrentPosition();
    run.frame().SwitchWorkPhase(WorkPhase::PlaybackTest);
    QCOMPARE(ReadBytes(demo.commandFile("a1.wav")),
             CommandFileBytes(0, 120, {{CommandFunction::Volume, at, -600}}));
    // The index saved earlier must be unchanged by the later switches.
    QCOMPARE(ReadBytes(demo.indexFile("a1.wav")), IndexFileBytes({Item(3 * kSecond, "one")}));
}

// A switch whose save fails must leave the phase, the loaded index and the file on disk as they
// were.
void MainFrameTest::failedSaveAtPhaseSwitchKeepsPhaseAndWork() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    RunningApp run(demo.path);
    AddItem(run, 3 * kSecond, "one");
    const QByteArray before = ReadBytes(demo.indexFile("a1.wav"));
    {
        // The fault lives only in this scope, so only the first switch meets a write step failing
        // with ENOSPC; the retry below runs with normal saves.
        ScriptedSaveFaults diskFull(SaveStep::Write, 1, ENOSPC);
        run.frame().SwitchWorkPhase(WorkPhase::PlaybackTest);
    }
    QCOMPARE(env.messages.texts(), QStringList{kWriteFailureMessage});
    QCOMPARE(run.state().phase, WorkPhase::IndexCreation);
    QCOMPARE(run.state().index.size(), 1);
    QCOMPARE(ReadBytes(demo.indexFile("a1.wav")), before);
    // After the failed save, the index file is still held against other editors.
    QVERIFY(!EditableByOthers(demo.indexFile("a1.wav")));
    // Saved again with room on the disk, the phase changes.
    run.frame().SwitchWorkPhase(WorkPhase::PlaybackTest);
    QCOMPARE(run.state().phase, WorkPhase::PlaybackTest);
    QCOMPARE(ReadBytes(demo.indexFile("a1.wav")), IndexFileBytes({Item(3 * kSecond, "one")}));
}

// Choosing another audio file saves the index of the file being left, and choosing another side
// does the same.
void MainFrameTest::nothingIsLostOnSideAndFileSwitch() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    RunningApp run(demo.path);
    AddItem(run, kSecond, "a1 item");
    run.controls().audioFiles->setCurrentRow(1);
    QCOMPARE(ReadBytes(demo.indexFile("a1.wav")), IndexFileBytes({Item(kSecond, "a1 item")}));
    AddItem(run, 2 * kSecond, "a2 item");
    run.controls().sideB->click();
    QCOMPARE(run.state().currentSide, 1);
    QCOMPARE(ReadBytes(demo.indexFile("a2.wav")), IndexFileBytes({Item(2 * kSecond, "a2 item")}));
    QVERIFY(env.messages.shown.empty());
}

// Opening a cassette whose audio file does not exist ends the program after one message, but the
// index written beforehand must already be on disk.
void MainFrameTest::nothingIsLostOnLoadFailureElsewhere() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    CassetteRecord broken;
    broken.sides[0].audioFiles = {QStringLiteral("missing.wav")};
    QVERIFY(WriteCassette(env.work() + "/broken.cassette", broken));
    RunningApp run(demo.path);
    AddItem(run, 4 * kSecond, "before the failure");
    // The queued path is what the scripted open dialog returns when openCassette asks for a file.
    env.dialogs.paths.push_back(env.work() + "/broken.cassette");
    run.frame().menus().openCassette->trigger();
    QVERIFY(run.waitClosed());
    QCOMPARE(env.messages.texts().size(), 1);
    QCOMPARE(ReadBytes(demo.indexFile("a1.wav")),
             IndexFileBytes({Item(4 * kSecond, "before the failure")}));
    // The failure is never reopened at the next start.
    QCOMPARE(IniFile(env.settingsFile()).readInt("reproduction", "switch", 1), 0);
}

void MainFrameTest::endOfSessionSavesSettingsAndWork() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    RunningApp run(demo.path);
    AddItem(run, 2 * kSecond, "first");
    run.frame().menus().links[1]->trigger();
    // OnEndSession is called directly, as when the system session ends; it must save both settings
    // and work without closing the program.
    run.app().OnEndSession();
    QCOMPARE(IniFile(env.settingsFile()).readInt("visual", "links", 0), 1);
    QCOMPARE(ReadBytes(demo.indexFile("a1.wav")), IndexFileBytes({Item(2 * kSecond, "first")}));
    // The session may go on: the index stays loaded and held.
    QVERIFY(!EditableByOthers(demo.indexFile("a1.wav")));
    AddItem(run, 6 * kSecond, "second");
    QVERIFY(run.close());
    QCOMPARE(ReadBytes(demo.indexFile("a1.wav")),
             IndexFileBytes({Item(2 * kSecond, "first"), Item(6 * kSecond, "second")}));
}

// The first open dialog starts in no folder, and later ones start in the folder of the cassette
// last opened, a folder that is also stored on close.
void MainFrameTest::openDialogRemembersFolder() {
    UiEnvironment env;
    const DemoCassette& demo = env.demo();
    {
        RunningApp run;
        env.dialogs.paths.push_back(demo.path);
        run.frame().menus().openCassette->trigger();
        QCOMPARE(env.dialogs.titles, QStringList{QStringLiteral("カセットファイルを読み込みます")});
        QCOMPARE(env.dialogs.folders, QStringList{QString()});
        QCOMPARE(run.controls().cassetteFileName->text(), QStringLiteral("t1.cassette"));
        // A cancelled dialog, returning nullopt, leaves the loaded cassette in place, as the
        // unchanged file name shows.
        env.dialogs.paths.push_back(std::nullopt);
        run.frame().menus().openCassette->trigger();
        QCOMPARE(env.dialogs.folders.last(), demo.folder);
        QCOMPARE(run.controls().cassetteFileName->text(), QStringLiteral("t1.cassette"));
        QVERIFY(run.close());
    }
    // StoredPath gives the form in which a folder is kept in the settings file.
    QCOMPARE(IniFile(env.settingsFile()).readString("openfile", "cassette"),
             StoredPath(demo.folder));
}

// The two drops hold the same kinds of files in a different order: with the WAV first the whole
// drop is refused with one message, with the cassette first it loads and no second message
// appears.
void MainFrameTest::droppedFilesLoadOnlyCassettes() {
    UiEnvironment env;
    const DemoCassette& demo = env.demo();
    // An upper-case extension is still taken as a cassette file.
    QVERIFY(QFile::copy(demo.path, demo.folder + "/UPPER.CASSETTE"));
    RunningApp run;
    run.frame().DropFiles({demo.folder + "/a1.wav", demo.path});
    QCOMPARE(env.messages.texts(),
             QStringList{QStringLiteral("カセットファイルでないファイルがドロップされました．読み込"
                                        "めるのはカセットファイルだけです．")});
    QVERIFY(!run.state().cassetteLoaded());
    run.frame().DropFiles({demo.folder + "/UPPER.CASSETTE", demo.folder + "/a1.wav"});
    QCOMPARE(run.controls().cassetteFileName->text(), QStringLiteral("UPPER.CASSETTE"));
    QCOMPARE(env.messages.texts().size(), 1);
}

// Both information entries work with no audio loaded, each answering with an information message,
// and after a cassette is dropped the summary describes the audio it loaded.
void MainFrameTest::audioFileSummaryAndFilterList() {
    UiEnvironment env;
    const DemoCassette& demo = env.demo();
    RunningApp run;
    run.frame().menus().summary->trigger();
    run.frame().menus().filters->trigger();
    QCOMPARE(
        env.messages.texts(),
        (QStringList{QStringLiteral("現在オーディオファイルは読み込まれていません．ですから再生"
                                    "やインデックス作成など、全ての作業はできません．作業をす"
                                    "るには、メニューの[ファイル]からカセットファイルを読み込"
                                    "んでください．"),
                     QStringLiteral("filter graph内にDirectShow filtersはありません．\nオーデ"
                                    "ィオファイルが読み込まれていません．")}));
    for (const RecordedMessage& message : env.messages.shown)
        QCOMPARE(message.icon, MessageIcon::Information);

    run.frame().DropFiles({demo.path});
    env.messages.shown.clear();
    run.frame().menus().summary->trigger();
    // The summary's last paragraph depends on whether the channel filter is present in the graph,
    // so the expected text is chosen the same way.
    const QString note = run.state().graph.channelFilterPresent()
                             ? QStringLiteral("\n\nPanswap.dllが登録されているので、モノラル化と"
                                              "左右交換も可能です．")
                             : QStringLiteral("\n\nPanswap.dllが登録されていないので、モノラル化"
                                              "と左右交換はできません．");
    QCOMPARE(env.messages.texts(),
             QStringList{QStringLiteral("現在オーディオとしてリニアPCMが読み込まれています．この"
                                        "ソフトで推奨しているファイルフォーマットです．（24bitのリ"
                                        "ニアPCMには対応していません．）") +
                         note});
    run.frame().menus().filters->trigger();
    const QString list = env.messages.texts().last();
    QVERIFY(list.startsWith(QStringLiteral("filter graph内のDirectShow filtersは\n")));
    QVERIFY(list.endsWith(QStringLiteral("\nです．")));
    QVERIFY(list.contains(QStringLiteral("WaveParser\n")));
    // Filters are listed by name only; no text with a drive-style path separator may appear.
    QVERIFY(!list.contains(QStringLiteral(":\\")));
}

// The scripted power service succeeds by default, so the first request shows nothing; once it
// fails, the request is still counted and a message reports the failure.
void MainFrameTest::shutdownRequestReportsFailure() {
    UiEnvironment env;
    RunningApp run;
    run.frame().OnShutdownRequest();
    QCOMPARE(env.power.requests, 1);
    QVERIFY(env.messages.shown.empty());
    env.power.succeed = false;
    run.frame().OnShutdownRequest();
    QCOMPARE(env.power.requests, 2);
    QCOMPARE(env.messages.texts(),
             QStringList{QStringLiteral("コンピュータのシャットダウンに失敗しました．")});
}

// Visual folders are chosen under the common path set in the settings file first; a cancelled
// choice changes nothing, and the rack entry opens no dialog but shows a message instead.
void MainFrameTest::visualDataMenus() {
    UiEnvironment env;
    QDir().mkpath(env.work() + "/deck1");
    QDir().mkpath(env.work() + "/visuals");
    QDir().mkpath(env.dataFolder());
    IniFile(env.settingsFile()).writeString("initialize", "commonpath", StoredPath(env.work()));
    {
        RunningApp run;
        const MainFrameMenus& m = run.frame().menus();
        env.dialogs.paths.push_back(env.work() + "/visuals");
        m.cassetteFolder->trigger();
        env.dialogs.paths.push_back(std::nullopt);
        m.deckFolder->trigger();
        env.dialogs.paths.push_back(env.work() + "/visuals/TDK SA 46.png");
        m.defaultCassette->trigger();
        // Only three dialog titles are expected, because the rack entry shows the not-implemented
        // message instead of a dialog.
        m.rackFolder->trigger();
        QCOMPARE(env.dialogs.titles,
                 (QStringList{"カセットヴィジュアルデータのあるフォルダを指定してください．",
                              "デッキヴィジュアルデータのあるフォルダを指定してください．",
                              "デフォルトのカセットヴィジュアルデータを指定してください"}));
        // The deck dialog opens in the deck1 folder under the common path, and the
        // default-cassette dialog opens in the visuals folder chosen just before.
        QCOMPARE(env.dialogs.folders[1], env.work() + "/deck1");
        QCOMPARE(env.dialogs.folders[2], env.work() + "/visuals");
        QCOMPARE(env.messages.texts(),
                 QStringList{QStringLiteral("この機能（カセットラックに引き出しとカセットケースの背"
                                            "を表示してそこからカセットを選ぶ）はまだ実装されてい"
                                            "ません．将来のバージョンをお待ちください．")});
        QVERIFY(run.close());
    }
    const IniFile ini(env.settingsFile());
    // The folder is stored relative to the common path, and the default cassette by its file name
    // without folder or extension.
    QCOMPARE(ini.readString("visual", "cassettefolder"), QStringLiteral("visuals"));
    QCOMPARE(ini.readString("visual", "defaultcassette"), QStringLiteral("TDK SA 46"));
}

// One click on the video window starts playback and a second stops it; QTRY waits because the
// transport state changes asynchronously, and the position timer follows playback.
void MainFrameTest::videoWindowClickPlaysAndStops() {
    UiEnvironment env;
    env.useRealTimeSink();
    const DemoCassette& demo = env.demo();
    RunningApp run(demo.path);
    CShowFrame& video = run.app().showFrame();
    QTest::mouseClick(&video, Qt::LeftButton);
    QTRY_COMPARE(run.state().graph.QueryTransportState(), TransportState::Playing);
    QVERIFY(run.app().transport().timerRunning());
    QTest::mouseClick(&video, Qt::LeftButton);
    QTRY_VERIFY(run.state().graph.QueryTransportState() != TransportState::Playing);
    QVERIFY(!run.app().transport().timerRunning());
}

// A video window built on its own, with no program or graph, must paint every pixel black, checked
// at the centre and at the bottom-right corner.
void MainFrameTest::videoWindowIsBlackWithoutVideo() {
    CShowFrame video;
    video.resize(100, 80);
    const QImage image = video.grab().toImage();
    QCOMPARE(image.pixelColor(50, 40), QColor(Qt::black));
    QCOMPARE(image.pixelColor(99, 79), QColor(Qt::black));
}

// QTEST_MAIN creates the application and runs the slots, and the moc file is included because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
