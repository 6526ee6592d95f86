// Start-up and close-down of the whole program: settings, the command line, the restart
// reference, start-up commands, load failures.
#include "TestFiles.h"
#include "UiTestKit.h"
#include "app/CShowFrame.h"
#include "app/CommandLine.h"
#include "app/Settings.h"
#include "app/TerminationSignals.h"
#include "cassette/CassetteFiles.h"
#include "cassette/CassetteReference.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <csignal>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

// Shown when a cassette or one of its files cannot be loaded. Several tests expect it as the only
// message.
const QString kLoadFailure = QStringLiteral(
    "ファイルの読み込み中にエラーが生じたので、処理を中止します．読み込むはずのファイルがその場所に"
    "存在しているかどうか、確認をお願いします．あるいは、ファイルがすでに占有状態で開かれている可能"
    "性もあります．");
// Shown for a start command whose position lies past the end of its file.
const QString kPositionBeyond = QStringLiteral(
    "起動コマンドの記述に誤りがあります．指定オーディオファイルの長さを超える値が再生位置として指定"
    "されています．リンク作成後にリンク先カセットファイルが変更された可能性もあります．");

QString Reference(const QString& stored, QChar mode, int side, int file, MediaTime position) {
    // Gives an empty string when the reference cannot be built. Sides and files are zero-based,
    // the position is in MediaTime units, and mode 'P' starts playback while ' ' only reopens.
    return BuildCassetteReference(stored, mode, side, file, position).value_or(QString());
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void firstStartUsesDefaults();
    void olderSettingsFileIsTakenOver();
    void quotedPathWithSpacesIsLoaded();
    void mp3OnCommandLineEndsProgram();
    void restartReferenceReopensAtSavedPlace();
    void playReferenceSwitchesPhaseBeforeLoading();
    void playReferenceSwitchesPhaseEvenWhenLoadFails();
    void positionEqualToDurationIsAccepted();
    void positionBeyondDurationIsRefused();
    void mp3InPitchAdjustEndsInIndexCreation();
    void sideWithoutAudioFilesClosesProgram();
    void secondInstanceIsRefusedWhileFirstEdits();
    void closeKeepsWhatAnotherInstanceSet();
    void phaseReloadFollowsCommonPathOfAnotherInstance();
    void failedStartWritesNothingItDidNotChange();
    void failedRestartCommandIsSwitchedOff();
    void bareRelativePathBecomesAbsoluteRestartReference();
    void terminationSignalClosesLikeTheCloseBox_data();
    void terminationSignalClosesLikeTheCloseBox();
    void terminationSignalAnswersAWaitingMessage();
    void terminationSignalSavesAnUnsavedIndexItem();
    void demoCollectionOpens();
};

void StartupTest::firstStartUsesDefaults() {
    UiEnvironment env;
    {
        // The inner scope ends the app before the settings file is read below.
        RunningApp run;
        QVERIFY(QFileInfo(env.dataFolder()).isDir());
        QCOMPARE(run.frame().windowTitle(), QStringLiteral("リールハウス [ピッチ調整フェーズ]"));
        // 930 × 720 is the window size on a start with no settings file.
        QCOMPARE(run.frame().size(), QSize(930, 720));
        QVERIFY(run.frame().isVisible());
        const QRect screen = run.frame().screen()->availableGeometry();
        // Horizontal centring is checked to within one pixel to allow for odd rounding.
        QVERIFY(qAbs(run.frame().geometry().center().x() - screen.center().x()) <= 1);
        QCOMPARE(run.state().phase, WorkPhase::PitchAdjust);
        QCOMPARE(run.controls().commonPath->text(), QString());
        QVERIFY(run.frame().menus().linkPhasePlaybackTest->isChecked());
        QVERIFY(run.frame().menus().volumes[2]->isChecked()); // 80% = -600
        QCOMPARE(run.controls().volumeSlider->value(), -600);
        QVERIFY(!run.frame().menus().restartSwitch->isChecked());
        QVERIFY(run.controls().commandsList->isVisible());
        QVERIFY(!run.controls().indexList->isVisible());
        QVERIFY(!run.app().showFrame().isVisible());
        QCOMPARE(run.app().showFrame().size(), CShowFrame::kClientSize);
        QVERIFY(run.close());
    }
    QVERIFY(env.messages.shown.empty());
    const IniFile ini(env.settingsFile());
    // The default folders come from the current directory in stored form, joined with backslashes.
    const QString cwd = CurrentDirectoryStored();
    QCOMPARE(ini.readString("visual", "deckfolder"), cwd + "\\deck1");
    QCOMPARE(ini.readString("visual", "cassettefolder"), cwd + "\\cassettes");
    QCOMPARE(ini.readString("visual", "defaultcassette"), QStringLiteral("PONY N60 GREEN"));
    // workphase 0 is the pitch-adjust phase that the window title shows.
    QCOMPARE(ini.readInt("initialize", "workphase", -1), 0);
    QCOMPARE(ini.readInt("initialize", "volume", 0), -600);
    QCOMPARE(ini.readString("initialize", "commonpath", "x"), QString());
    QCOMPARE(ini.readString("reproduction", "command", "x"), QString());
    // The link-target phase is written only when the menu changes it.
    QVERIFY(!ini.keys("initialize").contains("pcommand_phase", Qt::CaseInsensitive));
    QCOMPARE(ini.readInt("listindex", "column6", 0), 50);
}

void StartupTest::olderSettingsFileIsTakenOver() {
    UiEnvironment env;
    // Settings under the older file name, in the app data folder.
    const QString older = env.appData() + QStringLiteral("/リールハウス.ini");
    {
        IniFile ini(older);
        ini.writeInt("initialize", "workphase", 1);
        ini.writeString("initialize", "commonpath", "Z:\\tapes");
        ini.writeInt("listindex", "column1", 140);
    }
    RunningApp run;
    // The older file is moved, not copied: it is gone and the current settings file exists.
    QVERIFY(!QFile::exists(older));
    QVERIFY(QFile::exists(env.settingsFile()));
    // workphase 1 from the older file gives the index-creation phase.
    QCOMPARE(run.state().phase, WorkPhase::IndexCreation);
    QCOMPARE(run.frame().windowTitle(), QStringLiteral("リールハウス [インデックス作成フェーズ]"));
    // Shown as a Linux user reads it, kept in the stored form.
    QCOMPARE(run.controls().commonPath->text(), QStringLiteral("/tapes"));
    QCOMPARE(run.view().commonPathText(), QStringLiteral("Z:\\tapes"));
    QCOMPARE(run.controls().indexList->columnWidth(1), 140);
    QCOMPARE(run.state().settings.commonPaths().bases[0], QStringLiteral("Z:\\tapes"));
}

void StartupTest::quotedPathWithSpacesIsLoaded() {
    UiEnvironment env;
    const DemoCassette demo = MakeDemoCassette(env.work() + "/my tapes", "t 1");
    // Passed as one quoted argument; the program must strip the quotes to reach a folder with a
    // space in its name.
    RunningApp run('"' + demo.path + '"');
    QVERIFY(env.messages.shown.empty());
    QCOMPARE(run.controls().cassetteFileName->text(), QStringLiteral("t 1.cassette"));
    QCOMPARE(run.controls().cassetteTitle->text(), QStringLiteral("デモ カセット"));
    QCOMPARE(run.controls().audioFiles->count(), 2);
    QCOMPARE(run.controls().audioFiles->currentRow(), 0);
    QVERIFY(run.controls().sideA->isChecked());
    QVERIFY(run.state().graphReadable());
    // Still running 200 ms later, so the load did not end the program.
    QVERIFY(!run.waitClosed(200));
}

void StartupTest::mp3OnCommandLineEndsProgram() {
    UiEnvironment env;
    // song.mp3 is never written, yet the expected message is the not-cassette one and not
    // kLoadFailure.
    RunningApp run(env.work() + "/song.mp3");
    QVERIFY(run.waitClosed());
    QCOMPARE(env.messages.texts(), QStringList{kNotCassetteMessage});
    QCOMPARE(env.messages.shown[0].caption, QStringLiteral("リールハウス"));
    QVERIFY(!run.state().cassetteLoaded());
}

void StartupTest::restartReferenceReopensAtSavedPlace() {
    UiEnvironment env;
    const DemoCassette& demo = env.demo();
    MediaTime position = 0;
    {
        RunningApp run(demo.path);
        // Index-creation phase, side B, five seconds in, restart switched on: each should come
        // back at the next start.
        run.frame().SwitchWorkPhase(WorkPhase::IndexCreation);
        run.controls().sideB->click();
        QCOMPARE(run.state().currentSide, 1);
        run.controls().skipForward[0]->click(); // "5 sec >"
        position = run.state().graph.CurrentPosition();
        // MediaTime counts 10,000,000 per second, so the 5 s skip lands on 50,000,000.
        QCOMPARE(position, MediaTime(50'000'000));
        run.frame().menus().restartSwitch->trigger();
        QVERIFY(run.close());
    }
    const IniFile ini(env.settingsFile());
    QCOMPARE(ini.readInt("reproduction", "switch", 0), 1);
    QCOMPARE(ini.readString("reproduction", "command"),
             Reference(demo.stored, ' ', 1, 0, position));
    QCOMPARE(ini.readInt("initialize", "workphase", 0), 1);

    // With no argument, the start follows the saved restart reference.
    RunningApp again;
    QVERIFY(env.messages.shown.empty());
    QCOMPARE(again.state().phase, WorkPhase::IndexCreation);
    QCOMPARE(again.state().currentSide, 1);
    QVERIFY(again.controls().sideB->isChecked());
    QCOMPARE(again.state().currentAudioFile, 0);
    QCOMPARE(again.state().graph.CurrentPosition(), position);
    // The slider counts tenths of a second: 5 s is 50.
    QCOMPARE(again.controls().timeSlider->value(), 50);
    QCOMPARE(again.controls().timeLabel->text(), QStringLiteral("0:00:05.0"));
    // The plain reopen restores the place without starting playback.
    QVERIFY(again.state().graph.QueryTransportState() != TransportState::Playing);
}

void StartupTest::playReferenceSwitchesPhaseBeforeLoading() {
    UiEnvironment env;
    // Real-time output, so the position moves with the clock during settle.
    env.useRealTimeSink();
    const DemoCassette& demo = env.demo();
    // Mode 'P': the second file of side A at 3 s, with playback started.
    RunningApp run(Reference(demo.stored, 'P', 0, 1, 30'000'000));
    run.settle(100);
    QVERIFY(env.messages.shown.empty());
    QCOMPARE(run.state().phase, WorkPhase::PlaybackTest);
    QCOMPARE(run.frame().windowTitle(), QStringLiteral("リールハウス [再生テストフェーズ]"));
    QVERIFY(run.frame().menus().phase[2]->isChecked());
    QCOMPARE(run.state().currentAudioFile, 1);
    QCOMPARE(run.controls().audioFiles->currentRow(), 1);
    QCOMPARE(run.state().graph.QueryTransportState(), TransportState::Playing);
    QVERIFY(run.app().transport().timerRunning());
    // Playback began at 3 s, so the position is at or past it.
    QVERIFY(run.state().graph.CurrentPosition() >= 30'000'000);
}

void StartupTest::playReferenceSwitchesPhaseEvenWhenLoadFails() {
    UiEnvironment env;
    const DemoCassette& demo = env.demo();
    // Side A has two files, so file index 5 cannot be loaded.
    RunningApp run(Reference(demo.stored, 'P', 0, 5, 0)); // side A has 2 files
    QVERIFY(run.waitClosed());
    // The phase switch came before the failed load and is kept.
    QCOMPARE(run.state().phase, WorkPhase::PlaybackTest);
    QCOMPARE(env.messages.texts().size(), 1);
    const IniFile ini(env.settingsFile());
    // Saved as 2 (playback test), and the restart switch is written as 0.
    QCOMPARE(ini.readInt("initialize", "workphase", 0), 2);
    QCOMPARE(ini.readInt("reproduction", "switch", 1), 0);
}

void StartupTest::positionEqualToDurationIsAccepted() {
    UiEnvironment env;
    const DemoCassette& demo = env.demo();
    // The demo's first file lasts 12 s, which is 12 × 10,000,000 units.
    const MediaTime duration = 12 * 10'000'000LL;
    RunningApp run(Reference(demo.stored, ' ', 0, 0, duration));
    QVERIFY(env.messages.shown.empty());
    QCOMPARE(run.state().graph.Duration(), duration);
    QCOMPARE(run.controls().timeLabel->text(), QStringLiteral("0:00:12.0"));
    QVERIFY(!run.waitClosed(200));
}

void StartupTest::positionBeyondDurationIsRefused() {
    UiEnvironment env;
    const DemoCassette& demo = env.demo();
    // One unit past the 12 s end is enough to be refused.
    RunningApp run(Reference(demo.stored, ' ', 0, 0, 12 * 10'000'000LL + 1));
    QVERIFY(run.waitClosed());
    QCOMPARE(env.messages.texts(), QStringList{kPositionBeyond});
}

void StartupTest::mp3InPitchAdjustEndsInIndexCreation() {
    UiEnvironment env;
    const QString folder = env.work() + "/mp3";
    QDir().mkpath(folder);
    // Skipped, not failed, when no MP3 encoder is installed.
    if (!WriteMp3File(folder + "/song.mp3", 3))
        QSKIP("GStreamer's MP3 encoder is not installed");
    CassetteRecord cassette;
    cassette.sides[0].audioFiles = {QStringLiteral("song.mp3")};
    QVERIFY(WriteCassette(folder + "/m.cassette", cassette));
    RunningApp run(folder + "/m.cassette");
    QVERIFY(env.messages.shown.empty());
    QCOMPARE(run.state().phase, WorkPhase::IndexCreation);
    QCOMPARE(run.frame().windowTitle(), QStringLiteral("リールハウス [インデックス作成フェーズ]"));
    QVERIFY(run.state().noPitch);
    // Refreshes the menu states so the pitch-phase item shows disabled.
    run.frame().UpdateMenus();
    QVERIFY(!run.frame().menus().phase[0]->isEnabled());
    QVERIFY(run.frame().menus().phase[1]->isChecked());
    // The command for the pitch phase, if it comes anyway, stays in index creation.
    run.frame().SwitchWorkPhase(WorkPhase::PitchAdjust);
    QCOMPARE(run.state().phase, WorkPhase::IndexCreation);
}

void StartupTest::sideWithoutAudioFilesClosesProgram() {
    UiEnvironment env;
    CassetteRecord cassette;
    cassette.title = QStringLiteral("空");
    // Only side B has a file; side A, which is opened at load, is empty, so the load fails.
    cassette.sides[1].audioFiles = {QStringLiteral("b.wav")};
    QVERIFY(WriteCassette(env.work() + "/empty.cassette", cassette));
    RunningApp run(env.work() + "/empty.cassette");
    QVERIFY(run.waitClosed());
    QCOMPARE(env.messages.texts(), QStringList{kLoadFailure});
}

void StartupTest::secondInstanceIsRefusedWhileFirstEdits() {
    // Index creation keeps the index file open, which the second instance then cannot open.
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    RunningApp first(demo.path);
    QVERIFY(env.messages.shown.empty());
    QVERIFY(first.state().indexFile.isOpen());

    // Same cassette: the second instance shows the load failure and closes, while the first keeps
    // running with its graph.
    RunningApp second(demo.path);
    QVERIFY(second.waitClosed());
    QCOMPARE(env.messages.texts(), QStringList{kLoadFailure});
    QVERIFY(!first.closed());
    QVERIFY(first.state().graphReadable());
}

// B, another instance, sets COMMON PATH and a menu setting while A runs. A uses the new COMMON
// PATH for its restart reference and does not write its own stale values back.
void StartupTest::closeKeepsWhatAnotherInstanceSet() {
    UiEnvironment env;
    const DemoCassette& demo = env.demo();
    {
        // Present before A starts, so A reads them at start; B overwrites both while A runs.
        IniFile before(env.settingsFile());
        before.writeString("initialize", "commonpath", "Z:\\elsewhere");
        before.writeInt("visual", "eject", 0);
    }
    RunningApp a(demo.path);
    QVERIFY(a.state().graphReadable());
    IniFile b(env.settingsFile());
    // The work folder in stored form becomes B's COMMON PATH.
    const QString work = StoredPath(env.work());
    QVERIFY(b.writeString("initialize", "commonpath", work));
    QVERIFY(b.writeInt("visual", "eject", 1));
    QVERIFY(a.close());
    const IniFile ini(env.settingsFile());
    QCOMPARE(ini.readString("initialize", "commonpath"), work);
    QCOMPARE(ini.readInt("visual", "eject", -1), 1);
    // Relative to B's COMMON PATH, since the demo lies under the work folder. The restart switch
    // is never turned on, yet the command is still written on close.
    QCOMPARE(ini.readString("reproduction", "command"),
             QStringLiteral("tapes\\t1.cassette/ A00000000"));
}

// The reload of a phase change goes through a COMMON PATH-relative reference: made and resolved
// with the COMMON PATH another instance set meanwhile.
void StartupTest::phaseReloadFollowsCommonPathOfAnotherInstance() {
    UiEnvironment env(WorkPhase::PlaybackTest);
    const DemoCassette& demo = env.demo();
    RunningApp a(demo.path);
    QVERIFY(a.state().graphReadable());
    IniFile b(env.settingsFile());
    // Set after A started, so A must read it again for the phase change.
    QVERIFY(b.writeString("initialize", "commonpath", StoredPath(env.work())));
    a.frame().SwitchWorkPhase(WorkPhase::IndexCreation);
    QVERIFY(env.messages.shown.empty());
    QVERIFY(a.state().graphReadable());
    // The cassette reached through the relative reference is still the demo's stored path.
    QCOMPARE(a.state().cassettePath, demo.stored);
    QVERIFY(!a.waitClosed(200));
}

// An instance started for a cassette it cannot load (a broken link) leaves the settings of the
// instances that work alone, the reopen option above all.
void StartupTest::failedStartWritesNothingItDidNotChange() {
    UiEnvironment env;
    const DemoCassette& demo = env.demo();
    QDir().mkpath(env.dataFolder());
    IniFile file(env.settingsFile());
    // Defaults plus an active restart reference and a COMMON PATH; the file is compared byte for
    // byte after the failed start.
    Settings everything = DefaultSettings();
    everything.reproductionSwitch = 1;
    everything.reproductionCommand = Reference(demo.stored, ' ', 1, 0, 50'000'000);
    everything.commonPath = StoredPath(env.work());
    QVERIFY(SaveSettings(file, everything));
    const QByteArray before = ReadBytes(env.settingsFile());

    // gone.cassette is never made, so loading fails.
    RunningApp run(env.work() + "/gone.cassette");
    QVERIFY(run.waitClosed());
    QCOMPARE(env.messages.texts(), QStringList{kLoadFailure});
    QCOMPARE(ReadBytes(env.settingsFile()), before);
}

// The start's own restart command fails: it is switched off so that the next start does not
// fail the same way; the reference stays for the user to see.
void StartupTest::failedRestartCommandIsSwitchedOff() {
    UiEnvironment env;
    QDir().mkpath(env.dataFolder());
    IniFile file(env.settingsFile());
    // An absolute restart reference, in stored form, to a cassette that does not exist.
    const QString gone = StoredPath(env.work()) + "\\gone.cassette/ A00000000";
    file.writeInt("reproduction", "switch", 1);
    file.writeString("reproduction", "command", gone);
    // Started without an argument, so it follows the restart command.
    RunningApp run;
    QVERIFY(run.waitClosed());
    QCOMPARE(env.messages.texts(), QStringList{kLoadFailure});
    // Read after the program closed: the switch is 0 and the reference is unchanged.
    QCOMPARE(file.readInt("reproduction", "switch", -1), 0);
    QCOMPARE(file.readString("reproduction", "command"), gone);
}

// "t1.cassette" in the cassette's folder, without COMMON PATH: the next start, from another
// folder, reopens the same cassette.
void StartupTest::bareRelativePathBecomesAbsoluteRestartReference() {
    UiEnvironment env;
    const DemoCassette& demo = env.demo();
    // The current folder is the demo's, so the bare name resolves.
    QVERIFY(QDir::setCurrent(demo.folder));
    {
        RunningApp run(QStringLiteral("t1.cassette"));
        QVERIFY(env.messages.shown.empty());
        QVERIFY(run.state().graphReadable());
        run.frame().menus().restartSwitch->trigger();
        QVERIFY(run.close());
    }
    const IniFile ini(env.settingsFile());
    // Written in the cassette's stored absolute form, not as the bare name.
    QCOMPARE(ini.readString("reproduction", "command"), Reference(demo.stored, ' ', 0, 0, 0));
    // From another current folder, a relative reference would no longer find the cassette.
    QVERIFY(QDir::setCurrent(env.work()));
    RunningApp again;
    QVERIFY(env.messages.shown.empty());
    QVERIFY(again.state().graphReadable());
    QCOMPARE(again.controls().cassetteFileName->text(), QStringLiteral("t1.cassette"));
}

void StartupTest::terminationSignalClosesLikeTheCloseBox_data() {
    // Each row sends one of three termination signals to the real program.
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// The program itself, on the offscreen platform, in the pitch-adjust phase with a cassette whose
// audio file has no command file yet: the close writes the settings (the place to reopen) and
// then the work (the command file).
void StartupTest::terminationSignalClosesLikeTheCloseBox() {
    QFETCH(int, signal);
    UiEnvironment env;
    const DemoCassette& demo = env.demo();
    QVERIFY(!QFile::exists(demo.commandFile("a1")));
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The program path comes from the REELHOUSE_PROGRAM macro; the cassette is its only argument.
    program.start(QStringLiteral(REELHOUSE_PROGRAM), {demo.path});
    QVERIFY(program.waitForStarted());
    // Once a1.wav is held open the cassette has loaded; up to 30 s is allowed for that.
    QTRY_VERIFY_WITH_TIMEOUT(HoldsOpen(program.processId(), demo.folder + "/a1.wav"), 30000);

    QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
    // The program must end within the close bound that TerminationSignals sets, converted to
    // milliseconds.
    QVERIFY(program.waitForFinished(TerminationSignals::kCloseBoundSeconds * 1000));
    // A normal exit with code 0, as after the close box, rather than death by the signal.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const IniFile ini(env.settingsFile());
    QCOMPARE(ini.readString("reproduction", "command"), Reference(demo.stored, ' ', 0, 0, 0));
    // BEGINNING 0 and END at the 12 s of the file, in tenths.
    QCOMPARE(ReadBytes(demo.commandFile("a1")), CommandFileBytes(0, 120, {}));
}

// A message box waits for an answer nobody gives (the load failure of a link's cassette at
// start): the signal closes the box and then the program.
void StartupTest::terminationSignalAnswersAWaitingMessage() {
    UiEnvironment env;
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(REELHOUSE_PROGRAM), {env.work() + "/gone.cassette"});
    QVERIFY(program.waitForStarted());
    // Still running after 3 s: the program is waiting in the message box.
    QVERIFY(!program.waitForFinished(3000)); // the message box waits
    QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
    QVERIFY(program.waitForFinished(TerminationSignals::kCloseBoundSeconds * 1000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

// In the index-creation phase an item written into the list lives only in memory until the
// close saves the index file; the signal's close saves it, with the place to reopen.
void StartupTest::terminationSignalSavesAnUnsavedIndexItem() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    const QString artist = QStringLiteral("終了前の項目");
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Passed to the helper instance through its environment; the saved item must carry this
    // artist.
    environment.insert(QStringLiteral("UNSAVED_ITEM_ARTIST"), artist);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(UNSAVED_ITEM_INSTANCE), {demo.path});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(program.canReadLine(), 30000);
    // "ready" on standard output marks the point where the item is in the list but not yet saved.
    QCOMPARE(program.readLine().trimmed(), QByteArray("ready"));
    QCOMPARE(ReadBytes(demo.indexFile("a1.wav")), QByteArray()); // held open, still empty
    // No restart reference has been written yet.
    QVERIFY(IniFile(env.settingsFile()).readString("reproduction", "command").isEmpty());

    QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
    QVERIFY(program.waitForFinished(TerminationSignals::kCloseBoundSeconds * 1000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QFile index(demo.indexFile("a1.wav"));
    QVERIFY(index.open(QIODevice::ReadOnly));
    QList<IndexItem> items;
    // Parsed as index items rather than compared as bytes.
    QVERIFY(ReadIndexItems(index, items));
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].artist, artist);
    // 5 * kSecond, the place after the first skip forward.
    QCOMPARE(items[0].time, 5 * kSecond); // after the first skip forward
    const QString reopen = IniFile(env.settingsFile()).readString("reproduction", "command");
    // The reopen reference points at the demo cassette.
    QVERIFY(reopen.startsWith(demo.stored));
}

// The collection scripts/run opens: made by the demo generator, opened without a message.
void StartupTest::demoCollectionOpens() {
    UiEnvironment env(WorkPhase::PlaybackTest);
    const QString folder = env.work() + "/demo";
    QProcess generator;
    // The generator gets up to 60 s to build the collection.
    generator.start(QStringLiteral(DEMO_GENERATOR), {folder});
    QVERIFY(generator.waitForFinished(60000));
    QCOMPARE(generator.exitCode(), 0);
    RunningApp run(folder + "/demo.cassette");
    QVERIFY(env.messages.shown.empty());
    QVERIFY(run.state().graphReadable());
    QCOMPARE(run.controls().cassetteFileName->text(), QStringLiteral("demo.cassette"));
    QCOMPARE(run.controls().audioFiles->count(), 2);
    QVERIFY(run.controls().indexList->model()->rowCount() > 0);
    QVERIFY(!run.controls().cassetteTitle->text().isEmpty());
    // Side B holds one file, also indexed, and is opened without a message.
    run.controls().sideB->click();
    QVERIFY(env.messages.shown.empty());
    QCOMPARE(run.controls().audioFiles->count(), 1);
    QVERIFY(run.controls().indexList->model()->rowCount() > 0);
}

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
