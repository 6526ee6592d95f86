// The deck window on the running program: opening with the shipped sets and the demo cassette,
// the phase switch in and out, the switches with their press and release actions, POWER and
// sleep, the index list following playback, and what the window shows (grab()).
#include "TestFiles.h"
#include "UiTestKit.h"
#include "audio/LevelMeter.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "racks/RackStorage.h"
#include "session/Transport.h"
#include "visual/CFace.h"
#include "visual/CSubclassSlider.h"
#include "visual/DeckIndexList.h"

#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QTest>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

// The shipped deck set is the "deck1" folder beside the test executable.
QString ShippedDeck() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/deck1");
}

// A copy of the shipped deck set whose map files have `replace` applied (each pair: a line as
// the set has it, the line it becomes), named in the settings as the deck folder.
QString CustomDeck(UiEnvironment& env, const QList<QPair<QByteArray, QByteArray>>& replace,
                   const QString& missingFile = QString()) {
    // Every file of the shipped set is copied except missingFile, so a test can leave out one
    // picture. Only map.txt and map2.txt are rewritten, and each pair replaces every occurrence of
    // its bytes. The folder is then stored in the settings, so the next RunningApp uses it.
    const QString folder = env.work() + QStringLiteral("/mydeck");
    QDir().mkpath(folder);
    for (const QString& name : QDir(ShippedDeck()).entryList(QDir::Files)) {
        if (name == missingFile)
            continue;
        QFile::copy(ShippedDeck() + '/' + name, folder + '/' + name);
    }
    for (const QString& name : {QStringLiteral("map.txt"), QStringLiteral("map2.txt")}) {
        QFile file(folder + '/' + name);
        file.open(QIODevice::ReadOnly);
        QByteArray text = file.readAll();
        file.close();
        for (const auto& [from, to] : replace)
            text.replace(from, to);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
    }
    QDir().mkpath(env.dataFolder());
    IniFile(env.settingsFile()).writeString("visual", "deckfolder", StoredPath(folder));
    return folder;
}

CFace& Deck(RunningApp& run) {
    // qFatal ends the run at once instead of letting the test dereference a null deck.
    CFace* deck = run.frame().deck();
    if (!deck)
        qFatal("no deck window");
    return *deck;
}

QPoint Centre(const QRect& rect) {
    return rect.center();
}

void Click(CFace& deck, const QPoint& at) {
    QTest::mousePress(&deck, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&deck, Qt::LeftButton, {}, at);
}

// The face with a picture drawn at a position, cut to the picture's rectangle.
QImage Expected(const CFace& deck, const MapPoint& at, const QImage& picture) {
    // The picture is drawn over the plain face, so its transparent parts show the face as the
    // window would. Both this image and Shown are converted to RGB32, so they compare by colour
    // only.
    QImage face = deck.deck().images.face.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&face);
    painter.drawImage(QPoint(at.x, at.y), picture);
    painter.end();
    return face.copy(QRect(QPoint(at.x, at.y), picture.size()))
        .convertToFormat(QImage::Format_RGB32);
}

QImage Shown(CFace& deck, const MapPoint& at, const QSize& size) {
    return deck.grab(QRect(QPoint(at.x, at.y), size))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Each pass lets the program run for 20 ms through settle. The function returns false once the
// limit, 5 s by default, is exceeded.
bool WaitFor(RunningApp& run, const std::function<bool()>& condition, int milliseconds = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        run.settle(20);
    }
    return true;
}

IndexItem Item(MediaTime time, const QString& artist, const QStringList& links = {}) {
    IndexItem item;
    item.time = time;
    item.artist = artist;
    item.links = links;
    return item;
}

void WriteIndex(const QString& nativePath, const QList<IndexItem>& items) {
    QFile file(nativePath);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(IndexFileBytes(items));
}

} // namespace

class DeckTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void opensOverTheMainFrameAndLeavesAgain();
    void savedVisualPhaseReopensTheDeck();
    void playSwitchHeldOrSpringingBack_data();
    void playSwitchHeldOrSpringingBack();
    void exitPitchIsInertOnMp3();
    void powerDarkensThenReleaseClosesTheProgram();
    void sleepLockTurnsOffOnlyOnALaterRelease();
    void sleepAfterPlaybackShutsDown();
    void ejectOpensTheRackTheSettingNamesShiftTheOther();
    void indexListFollowsPositionAndJumps();
    void linksMenuFollowsTheChosenLink();
    void sideDurationsComeFromCommandFilesElseTheFile();
    void listWidthsAreKeptForTheSameDeckFolderOnly();
    void missingDeckPictureReturnsToPlaybackTest();
    void vuMeterShowsThePictureForAPeak();
    void slidersHoverShowsAndLeavingHides();
};

// initTestCase runs before every test function, so each RunningApp created later reads this audio
// source.
void DeckTest::initTestCase() {
    // A live test tone stands in for the sound card's input.
    qputenv("REELHOUSE_AUDIO_SOURCE",
            "audiotestsrc is-live=true wave=silence samplesperbuffer=441");
}

void DeckTest::opensOverTheMainFrameAndLeavesAgain() {
    UiEnvironment env;
    RunningApp run(env.demo().path);
    QVERIFY(!run.frame().deck());
    run.frame().menus().phase[int(WorkPhase::Visual)]->trigger();
    CFace& deck = Deck(run);
    QCOMPARE(run.state().phase, WorkPhase::Visual);
    QVERIFY(!run.frame().isVisible());
    QVERIFY(deck.isVisible());
    QCOMPARE(deck.size(), QImage(ShippedDeck() + "/face.png").size());
    QCOMPARE(deck.windowTitle(), QStringLiteral("リールハウス [ヴィジュアルフェーズ]"));
    // The graph of the visual phase meters what it plays; the cassette shows the default set.
    QVERIFY(run.state().graph.hasGrabber());
    QVERIFY(deck.cassette().loaded());
    // Without command files, the durations come from the demo's audio. Side A has two files
    // totalling 24 s, and side B has 12 s.
    QCOMPARE(deck.durations()[0].files.size(), 2);
    QCOMPARE(deck.durations()[0].total, 24 * kSecond);
    QCOMPARE(deck.durations()[1].total, 12 * kSecond);
    QVERIFY(env.messages.shown.empty());

    // EXIT TEST leaves for the playback-test phase.
    Click(deck, Centre(deck.ExitRect(kExitTest)));
    // The deck does not close at once on the click, so the test polls until the frame no longer
    // has it.
    QVERIFY(WaitFor(run, [&] { return !run.frame().deck(); }));
    QCOMPARE(run.state().phase, WorkPhase::PlaybackTest);
    QVERIFY(run.frame().isVisible());
    QVERIFY(!run.state().graph.hasGrabber());
}

void DeckTest::savedVisualPhaseReopensTheDeck() {
    // The environment starts with the visual phase saved, so the program opens straight into the
    // deck.
    UiEnvironment env(WorkPhase::Visual);
    {
        RunningApp run(env.demo().path);
        QCOMPARE(run.state().phase, WorkPhase::Visual);
        QVERIFY(run.frame().deck());
        QVERIFY(!run.frame().isVisible());
        // The caption's close button asks the program to close.
        Deck(run).close();
        QVERIFY(run.waitClosed());
    }
    IniFile ini(env.settingsFile());
    // On closing, the program saves the phase and the "level" setting, which reads 10 here; the
    // slider test shows the same key holding the sensitivity. The second run then reopens the deck
    // from the saved phase.
    QCOMPARE(ini.readInt("initialize", "workphase", -1), int(WorkPhase::Visual));
    QCOMPARE(ini.readInt("visual", "level", -1), 10);
    RunningApp again(env.demo().path);
    QVERIFY(again.frame().deck());
}

void DeckTest::playSwitchHeldOrSpringingBack_data() {
    QTest::addColumn<int>("swButton");
    QTest::newRow("held while playing") << 0;
    QTest::newRow("springs back") << 1;
}

void DeckTest::playSwitchHeldOrSpringingBack() {
    QFETCH(int, swButton);
    UiEnvironment env(WorkPhase::Visual);
    env.useRealTimeSink();
    // The shipped map has "sw button=0", as the check below confirms for that row. Only the
    // springing-back case needs a changed copy.
    if (swButton == 1)
        CustomDeck(env, {{"sw button=0", "sw button=1"}});
    RunningApp run(env.demo().path);
    CFace& deck = Deck(run);
    const DeckMap& map = deck.deck().map;
    QCOMPARE(map.swButton, swButton);
    const QRect play = deck.SwitchRect(kPlay);
    const auto& pictures = deck.deck().images.switches[kPlay];
    // Playback starts on the press, not the release, and PLAY shows its pressed picture 1. On
    // release it stays pressed with sw button 0 and returns to picture 0 with sw button 1.
    QTest::mousePress(&deck, Qt::LeftButton, {}, Centre(play));
    QCOMPARE(run.state().graph.QueryTransportState(), TransportState::Playing);
    QCOMPARE(Shown(deck, map.switches[kPlay], play.size()),
             Expected(deck, map.switches[kPlay], pictures[1]));
    QTest::mouseRelease(&deck, Qt::LeftButton, {}, Centre(play));
    QCOMPARE(Shown(deck, map.switches[kPlay], play.size()),
             Expected(deck, map.switches[kPlay], pictures[swButton == 0 ? 1 : 0]));
    // The reels turn while the tape plays.
    QVERIFY(WaitFor(run, [&] {
        const ReelAnimation& a = deck.animation();
        return a.angle[0] != 0.0f || a.frame[0] != 0 || a.frame[1] != 0;
    }));
    // STOP stops it; PLAY is up again.
    Click(deck, Centre(deck.SwitchRect(kStop)));
    QCOMPARE(run.state().graph.QueryTransportState(), TransportState::Stopped);
    QCOMPARE(Shown(deck, map.switches[kPlay], play.size()),
             Expected(deck, map.switches[kPlay], pictures[0]));
}

void DeckTest::exitPitchIsInertOnMp3() {
    UiEnvironment env(WorkPhase::Visual);
    const QString folder = env.work() + QStringLiteral("/mp3");
    QDir().mkpath(folder);
    // The test is skipped instead of failed when no MP3 encoder is available.
    if (!WriteMp3File(folder + "/a.mp3", 3))
        QSKIP("no MP3 encoder");
    CassetteRecord cassette;
    cassette.sides[0].audioFiles = {QStringLiteral("a.mp3")};
    WriteCassette(folder + "/m.cassette", cassette);
    RunningApp run(folder + "/m.cassette");
    CFace& deck = Deck(run);
    QVERIFY(run.state().noPitch);
    // For an MP3 the state has noPitch set, and a click on EXIT PITCH leaves the phase and the
    // deck as they are.
    Click(deck, Centre(deck.ExitRect(kExitPitch)));
    run.settle(100);
    QCOMPARE(run.state().phase, WorkPhase::Visual);
    QVERIFY(run.frame().deck());
    // EXIT INDEX still leaves.
    Click(Deck(run), Centre(Deck(run).ExitRect(kExitIndex)));
    QVERIFY(WaitFor(run, [&] { return !run.frame().deck(); }));
    QCOMPARE(run.state().phase, WorkPhase::IndexCreation);
}

void DeckTest::powerDarkensThenReleaseClosesTheProgram() {
    UiEnvironment env(WorkPhase::Visual);
    env.useRealTimeSink();
    RunningApp run(env.demo().path);
    CFace& deck = Deck(run);
    // Playback is running when POWER is pressed. The check that follows shows the press alone
    // stops it and turns the power off.
    run.app().transport().Play();
    const QRect power = deck.ExitRect(kExitPower);
    QTest::mousePress(&deck, Qt::LeftButton, {}, Centre(power));
    QVERIFY(deck.powerOff());
    QCOMPARE(run.state().graph.QueryTransportState(), TransportState::Stopped);
    // The dark see-through lamp shows through the tape window.
    auto tapeWindow = [&](bool powerOff) {
        TapeWindowState state;
        state.packRadius = deck.animation().packRadius;
        state.frame = deck.animation().frame;
        state.angle = deck.animation().angle;
        state.powerOff = powerOff;
        return ComposeTapeWindow(deck.deck(), deck.cassette(), state);
    };
    const TapeWindowPicture dark = tapeWindow(true);
    QVERIFY(!dark.image.isNull());
    const QImage shown = deck.grab(QRect(dark.at, dark.image.size()))
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, dark.image.convertToFormat(QImage::Format_RGB32));
    QVERIFY(shown != tapeWindow(false).image.convertToFormat(QImage::Format_RGB32));
    // One timer tick with the power off shows the VU meter's off picture.
    deck.Tick();
    QCOMPARE(deck.shownVu()[0], kVuImageOff);
    // Released anywhere, POWER closes the program through its close path.
    QTest::mouseRelease(&deck, Qt::LeftButton, {}, QPoint(1, 1));
    QVERIFY(run.waitClosed());
    IniFile ini(env.settingsFile());
    // Closing by POWER saves the visual phase and stores the deck folder in use as "last".
    QCOMPARE(ini.readInt("initialize", "workphase", -1), int(WorkPhase::Visual));
    QCOMPARE(ini.readString("visual", "last", QString()), run.app().settings().deckFolder);
}

void DeckTest::sleepLockTurnsOffOnlyOnALaterRelease() {
    UiEnvironment env(WorkPhase::Visual);
    CustomDeck(env, {{"2psw sleep lock=0", "2psw sleep lock=1"}});
    RunningApp run(env.demo().path);
    CFace& deck = Deck(run);
    QCOMPARE(deck.deck().map.sleepLock, 1);
    // The sleep area is pressed 5 pixels inside its top-left corner.
    const QPoint sleep(deck.deck().map.sleep.x + 5, deck.deck().map.sleep.y + 5);
    QTest::mousePress(&deck, Qt::LeftButton, {}, sleep);
    QVERIFY(deck.sleepOn());
    // With the sleep lock on, a press turns sleep on and its own release leaves it on. Only the
    // release of a second press on the switch turns it off.
    QTest::mouseRelease(&deck, Qt::LeftButton, {}, sleep);
    QVERIFY(deck.sleepOn());
    QTest::mousePress(&deck, Qt::LeftButton, {}, sleep);
    QVERIFY(deck.sleepOn());
    QTest::mouseRelease(&deck, Qt::LeftButton, {}, sleep);
    QVERIFY(!deck.sleepOn());
    // Released elsewhere, the second click leaves it on.
    Click(deck, sleep);
    QTest::mousePress(&deck, Qt::LeftButton, {}, sleep);
    QTest::mouseRelease(&deck, Qt::LeftButton, {}, QPoint(1, 1));
    QVERIFY(deck.sleepOn());
}

void DeckTest::sleepAfterPlaybackShutsDown() {
    UiEnvironment env(WorkPhase::Visual);
    RunningApp run(env.demo().path);
    CFace& deck = Deck(run);
    Click(deck, QPoint(deck.deck().map.sleep.x + 5, deck.deck().map.sleep.y + 5));
    QVERIFY(deck.sleepOn());
    // Side B's one file, played to its end in reverse mode A / B: playback ends.
    Click(deck,
          Centre(QRect(QPoint(deck.deck().map.sideEnter[1].x1, deck.deck().map.sideEnter[1].y1),
                       QPoint(deck.deck().map.sideEnter[1].x2, deck.deck().map.sideEnter[1].y2))));
    QCOMPARE(run.state().currentSide, 1);
    Click(deck, Centre(deck.SwitchRect(kPlay)));
    // The file plays to its end in real time, so the wait is 20 s. With sleep on, the end of
    // playback brings exactly one power request from the environment.
    QVERIFY(WaitFor(
        run, [&] { return env.power.requests == 1; }, 20000));
    QCOMPARE(run.state().graph.QueryTransportState(), TransportState::Stopped);
}

void DeckTest::ejectOpensTheRackTheSettingNamesShiftTheOther() {
    UiEnvironment env(WorkPhase::Visual);
    RunningApp run(env.demo().path);
    CFace& deck = Deck(run);
    int mainRackRequests = 0;
    // The main rack request is counted through the frame's rack action. The action is enabled
    // first, because a disabled QAction does not emit triggered.
    QObject::connect(run.frame().menus().rackChoose, &QAction::triggered,
                     [&] { ++mainRackRequests; });
    run.frame().menus().rackChoose->setEnabled(true);
    const QPoint eject = Centre(deck.SwitchRect(kEject));
    // eject = 0: the main rack.
    Click(deck, eject);
    run.settle(50);
    QCOMPARE(mainRackRequests, 1);
    // With Shift: the minirack menu, here without miniracks.
    QString menuText;
    // The popup menu's exec blocks inside Click, so a timer armed beforehand reads the menu and
    // closes it while it is open.
    QTimer::singleShot(100, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menuText = menu->objectName() + '|' + menu->actions().value(0)->text();
            menu->close();
        }
    });
    // Shift is faked through the environment's key state and cleared straight after the click.
    env.keys.shift = true;
    Click(deck, eject);
    env.keys.shift = false;
    run.settle(50);
    QCOMPARE(mainRackRequests, 1);
    QCOMPARE(menuText,
             QStringLiteral("visual_minirack|まだミニラックがひとつもありません．他のフェーズへ行き"
                            "メニューの[ミニラックの新規作成]でミニラックを作ってください．"));

    // eject = 1: the minirack menu lists the miniracks; choosing one opens it to choose from.
    QVERIFY(CreateMinirackFiles(env.dataFolder(), QStringLiteral("棚"), 5) ==
            MinirackCreation::Created);
    run.app().settings().eject = 1;
    QStringList chosen;
    // The rack dialog is answered by a queued handler that records its object name and rejects it.
    // After that, the deck must be enabled again, and the main rack must not have been requested.
    env.dialogs.dialogs.push_back([&](QDialog& window) {
        chosen << window.objectName();
        return int(QDialog::Rejected);
    });
    QTimer::singleShot(100, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menu->actions().value(0)->trigger();
            menu->close();
        }
    });
    Click(deck, eject);
    QCOMPARE(chosen, QStringList{QStringLiteral("CMinirack")});
    QVERIFY(deck.isEnabled());
    QCOMPARE(mainRackRequests, 1);
}

void DeckTest::indexListFollowsPositionAndJumps() {
    UiEnvironment env(WorkPhase::Visual);
    const DemoCassette& demo = env.demo();
    // File a1 has items at 2 s and at 6 s, the second with a link, and a2 has one item at 1 s. The
    // list therefore has three rows, and the third is the a2 row with artist "three".
    WriteIndex(demo.indexFile("a1.wav"),
               {Item(2 * kSecond, "one"), Item(6 * kSecond, "two", {"x.txt"})});
    WriteIndex(demo.indexFile("a2.wav"), {Item(1 * kSecond, "three")});
    RunningApp run(demo.path);
    CFace& deck = Deck(run);
    DeckIndexList* list = deck.indexList();
    QVERIFY(list);
    QCOMPARE(list->rows().size(), 3);
    QCOMPARE(list->list().topLevelItem(2)->text(0), QStringLiteral("three"));
    Transport& transport = run.app().transport();

    // Between two items of the current file: the earlier one; exactly on one: that one.
    transport.SeekToTenths(40);
    QCOMPARE(list->listItem(), 0);
    QCOMPARE(list->list().selectedRow(), 0);
    QVERIFY(!list->linksAvailable());
    transport.SeekToTenths(60);
    QCOMPARE(list->listItem(), 1);
    QVERIFY(list->linksAvailable());
    // Before the first item: nothing selected.
    transport.SeekToTenths(10);
    QCOMPARE(list->list().selectedRow(), -1);
    QVERIFY(!list->linksAvailable());

    // The timer's follow step moves the selection on as the position goes.
    transport.SeekToTenths(40);
    // Seeking the graph directly, not through the transport, moves only the position. The row
    // changes from 0 to 1 only because Tick runs the follow step.
    run.state().graph.Seek(7 * kSecond);
    deck.Tick();
    QCOMPARE(list->list().selectedRow(), 1);
    QCOMPARE(list->listItem(), 1);

    // Shown by a right click; a click on a row of the next file jumps there and plays.
    QTest::mouseClick(&deck, Qt::RightButton, {}, QPoint(10, 10));
    QVERIFY(list->shown());
    QCOMPARE(deck.windowTitle(), deck.deck().map.windowCaption[1]);
    // Selecting the a2 row switches to audio file 1 and seeks to the row's 1 s.
    list->list().setCurrentItem(list->list().topLevelItem(2));
    QCOMPARE(run.state().currentAudioFile, 1);
    QCOMPARE(run.state().graph.CurrentPosition(), 1 * kSecond);
    QCOMPARE(list->listItem(), 2);
    QVERIFY(WaitFor(
        run, [&] { return run.state().graph.QueryTransportState() == TransportState::Playing; }));
    // The timer leaves the meters and the reels alone while the list is shown.
    const ReelAnimation before = deck.animation();
    const std::array<int, 2> shownVu = deck.shownVu();
    // Even with a high peak written, three ticks change neither the reels nor the shown VU
    // pictures while the list is open.
    ThePeakLevels().left = 30000;
    for (int tick = 0; tick < 3; ++tick)
        deck.Tick();
    QCOMPARE(deck.animation().angle, before.angle);
    QCOMPARE(deck.animation().frame, before.frame);
    QCOMPARE(deck.shownVu(), shownVu);
    // Clicking the selected row again jumps to its time again and plays.
    transport.Stop();
    // Playback is stopped and the graph moved to 8 s before the click. Only a new jump would bring
    // the position back to 1 s and start playing.
    run.state().graph.Seek(8 * kSecond);
    QTreeWidget& rows = list->list();
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {},
                      rows.visualItemRect(rows.topLevelItem(2)).center());
    QCOMPARE(run.state().graph.CurrentPosition(), 1 * kSecond);
    QVERIFY(WaitFor(
        run, [&] { return run.state().graph.QueryTransportState() == TransportState::Playing; }));
    // A right click on the list hides it.
    QTest::mouseClick(list->list().viewport(), Qt::RightButton, {}, QPoint(10, 10));
    QVERIFY(!list->shown());
    QCOMPARE(deck.windowTitle(), deck.deck().map.windowCaption[0]);
}

void DeckTest::linksMenuFollowsTheChosenLink() {
    UiEnvironment env(WorkPhase::Visual);
    const DemoCassette& demo = env.demo();
    // The link is a cassette link. The menu shows it as its artist and title, as the first menu
    // text below confirms, and its second entry is the file link to the note.
    const QString cassetteLink =
        QStringLiteral("other.cassette/ A0000000A 歌手 / 曲名 / STEREO GOOD ");
    const QString note = env.work() + QStringLiteral("/a.txt");
    QVERIFY(WriteBytes(note, "note"));
    WriteIndex(demo.indexFile("a1.wav"),
               {Item(2 * kSecond, "one", {cassetteLink, StoredPath(note)})});
    RunningApp run(demo.path);
    CFace& deck = Deck(run);
    // 3 s lies after the 2 s item, which carries both links, so links are available. The settle
    // gives the deck time to paint the links switch before it is grabbed.
    run.app().transport().SeekToTenths(30);
    QVERIFY(deck.linksAvailable());
    run.settle(20);
    // The links switch shows links.
    const DeckMap& map = deck.deck().map;
    const QImage& lit = deck.deck().images.links[1];
    QCOMPARE(Shown(deck, map.links, lit.size()), Expected(deck, map.links, lit));
    QStringList texts;
    QTimer::singleShot(100, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                texts << action->text();
            // Triggering the second entry follows the file link, which the environment's shell
            // records as the note's path.
            menu->actions().value(1)->trigger();
            menu->close();
        }
    });
    Click(deck, QPoint(map.links.x + 5, map.links.y + 5));
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts[0], QStringLiteral("歌手 / 曲名"));
    // The file link opens with the desktop's program.
    QCOMPARE(env.shell.opened, QStringList{note});
}

void DeckTest::sideDurationsComeFromCommandFilesElseTheFile() {
    UiEnvironment env(WorkPhase::Visual);
    const DemoCassette& demo = env.demo();
    QFile commands(demo.commandFile("a1.wav"));
    QVERIFY(commands.open(QIODevice::WriteOnly));
    // With this command file, a1 counts as 8 s. File a2 still takes its 12 s from the audio, so
    // side A totals 20 s and side B is unchanged.
    commands.write(CommandFileBytes(20, 100, {}));
    commands.close();
    RunningApp run(demo.path);
    const std::array<SideDurations, 2>& durations = Deck(run).durations();
    QCOMPARE(durations[0].files, (QList<MediaTime>{8 * kSecond, 12 * kSecond}));
    QCOMPARE(durations[0].total, 20 * kSecond);
    QCOMPARE(durations[1].files, QList<MediaTime>{12 * kSecond});
}

void DeckTest::listWidthsAreKeptForTheSameDeckFolderOnly() {
    UiEnvironment env(WorkPhase::Visual);
    const QString folder = CustomDeck(env, {});
    // These are the default column widths of the index list.
    const std::array<int, 5> layout{150, 220, 90, 90, 380};
    {
        RunningApp run(env.demo().path);
        CRNOPListCtrl& list = Deck(run).indexList()->list();
        for (int column = 0; column < 5; ++column)
            QCOMPARE(list.columnWidth(column), layout[size_t(column)]);
        // Column 1 is changed and the program closed, which saves the width as "column1" and the
        // deck folder as "last".
        list.setColumnWidth(1, 123);
        QVERIFY(run.close());
    }
    IniFile ini(env.settingsFile());
    QCOMPARE(ini.readInt("visual", "column1", -1), 123);
    QCOMPARE(ini.readString("visual", "last", QString()), StoredPath(folder));
    {
        RunningApp run(env.demo().path);
        QCOMPARE(Deck(run).indexList()->list().columnWidth(1), 123);
        QVERIFY(run.close());
    }
    // The same folder written in other letter cases is another folder here.
    ini.writeString("visual", "last", StoredPath(folder).toUpper());
    RunningApp run(env.demo().path);
    QCOMPARE(Deck(run).indexList()->list().columnWidth(1), layout[1]);
}

void DeckTest::missingDeckPictureReturnsToPlaybackTest() {
    UiEnvironment env;
    // Without reel7.png the deck cannot load. Asking for the visual phase ends back in the
    // playback-test phase with one message that names the file.
    CustomDeck(env, {}, QStringLiteral("reel7.png"));
    RunningApp run(env.demo().path);
    run.frame().menus().phase[int(WorkPhase::Visual)]->trigger();
    QVERIFY(WaitFor(
        run, [&] { return run.state().phase == WorkPhase::PlaybackTest && !run.frame().deck(); }));
    QVERIFY(run.frame().isVisible());
    QCOMPARE(env.messages.texts(),
             QStringList{QStringLiteral(
                 "ヴィジュアル用ファイルの中に読み込めないもの(reel7.png)がありました．ヴィジュアル"
                 "フェーズへ移行できません．\n\n[初期値]－[ヴィジュアルフェーズ]－[デッキヴィジュ"
                 "アルデータの場所]は正しいか、その中にreel7.pngがあるかを確認してください．")});
}

void DeckTest::vuMeterShowsThePictureForAPeak() {
    UiEnvironment env(WorkPhase::Visual);
    RunningApp run(env.demo().path);
    CFace& deck = Deck(run);
    const DeckMap& map = deck.deck().map;
    // The VU source switch to "off": nothing writes the peaks but this test.
    const MapRect& off = map.vusrcEnter[2];
    // The centre of the third VU-source rectangle sets the source to None.
    Click(deck, QPoint((off.x1 + off.x2) / 2, (off.y1 + off.y2) / 2));
    QCOMPARE(run.state().settings.vuSource, VuSource::None);
    for (const auto& [peak, picture] :
         {std::pair{0, 0}, std::pair{13 * 1725, 13}, std::pair{32767, 18}, std::pair{40000, 19}}) {
        ThePeakLevels().left = peak;
        ThePeakLevels().right = 0;
        deck.Tick();
        QCOMPARE(deck.shownVu()[0], picture);
        const QImage& vu = deck.deck().images.vu[size_t(picture)];
        QCOMPARE(Shown(deck, map.vuLeft, vu.size()), Expected(deck, map.vuLeft, vu));
    }
}

void DeckTest::slidersHoverShowsAndLeavingHides() {
    UiEnvironment env(WorkPhase::Visual);
    RunningApp run(env.demo().path);
    CFace& deck = Deck(run);
    const DeckMap& map = deck.deck().map;
    CSubclassSlider* slider = deck.slider();
    QVERIFY(slider->isHidden());
    // Moving into the slider's enter rectangle shows the slider, and its value becomes the deck's
    // sensitivity.
    QTest::mouseMove(&deck, QPoint(map.sliderEnter.x1 + 2, map.sliderEnter.y1 + 2));
    QVERIFY(slider->isVisible());
    slider->setValue(40);
    QCOMPARE(deck.sensitivity(), 40);
    // Out of the leave area (strictly inside counts as inside).
    QMouseEvent away(
        QEvent::MouseMove,
        QPointF(map.sliderLeave.x1 - map.slider.x1, map.sliderLeave.y1 - map.slider.y1), QPointF(),
        Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &away);
    QVERIFY(slider->isHidden());
    Deck(run).close();
    QVERIFY(run.waitClosed());
    // Closing saves the sensitivity, 40, as the "level" setting.
    QCOMPARE(IniFile(env.settingsFile()).readInt("visual", "level", -1), 40);
}

QTEST_MAIN(DeckTest)
#include "DeckTest.moc"
