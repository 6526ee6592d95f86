// The menu command インデックス → エラーチェック on the running program: the question in the
// index-creation phase, the check beside a main window that stays usable and keeps playing,
// its progress window and cancel button, the failure messages, and the log opened through the
// shell at the end.
#include "TestFiles.h"
#include "UiTestKit.h"
#include "errorcheck/CErrorCheckProgress.h"
#include "errorcheck/ErrorCheckCommand.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "racks/RackFiles.h"
#include "racks/RackStorage.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

const QString kSpace = QStringLiteral("　");
const QString kDemoTitle = QStringLiteral("デモ カセット");

IndexItem LinkingItem(MediaTime time, const QString& link) {
    IndexItem item;
    item.time = time;
    item.links = {link};
    return item;
}

// The main rack with cassettes in the first places of drawer 1, filed under their titles.
void FileInMainRack(const QString& dataFolder, const QList<SlotData>& places) {
    QDir().mkpath(dataFolder);
    RackData rack;
    for (qsizetype k = 0; k < places.size(); ++k)
        rack.drawers[0].places[k] = places[k];
    QFile file(RackFilePath(dataFolder));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(WriteRackData(file, rack));
}

// The log without its header (the header's date is the run's).
QString LogBody(const QString& logPath) {
    const QString text = FromCp932(ReadBytes(logPath));
    const qsizetype blank = text.indexOf("\r\n\r\n");
    return blank < 0 ? QString() : text.mid(blank + 4);
}

// Holds the worker before its first cassette until released.
struct HeldCheck {
    QSemaphore reached;
    QSemaphore release;
    explicit HeldCheck(ErrorCheckCommand& command) {
        command.setWorkerObserver([this](int checked, int, const QString&) {
            if (checked == 0) {
                reached.release();
                release.acquire();
            }
        });
    }
};

} // namespace

class ErrorCheckMenuTest : public QObject {
    Q_OBJECT

private slots:
    void askedFirstInTheIndexCreationPhase();
    void runsBesideAPlayingMainWindow();
    void cancelEndsWithoutSummaryKeepingRepairs();
    void failuresShowTheirMessageAndOpenNoLog();
};

// With a cassette loaded in the index-creation phase the question comes first: Yes ends the
// command; No runs the check, which skips the index file the main window holds without a line.
void ErrorCheckMenuTest::askedFirstInTheIndexCreationPhase() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    QVERIFY(WriteBytes(demo.indexFile("a1.wav"),
                       IndexFileBytes({LinkingItem(kSecond, "missing1.txt")})));
    QVERIFY(WriteBytes(demo.indexFile("a2.wav"),
                       IndexFileBytes({LinkingItem(kSecond, "missing2.txt")})));
    FileInMainRack(env.dataFolder(), {{0, demo.stored, kDemoTitle}});
    RunningApp run(demo.path);
    QCOMPARE(run.state().phase, WorkPhase::IndexCreation);
    const QString logPath = env.dataFolder() + "/checkindexes.txt";
    ErrorCheckCommand& command = run.frame().errorCheck();
    QSignalSpy finished(&command, &ErrorCheckCommand::finished);

    env.messages.answerNext(MessageAnswer::Yes);
    run.frame().menus().errorCheck->trigger();
    QCOMPARE(env.messages.shown.size(), size_t(1));
    QCOMPARE(env.messages.shown[0].text, kErrorCheckPhaseQuestion);
    QCOMPARE(env.messages.shown[0].caption, QStringLiteral("リールハウス"));
    QCOMPARE(env.messages.shown[0].icon, MessageIcon::Warning);
    QCOMPARE(env.messages.shown[0].buttons, MessageButtons::YesNo);
    QVERIFY(!command.running());
    QVERIFY(!QFile::exists(logPath));

    env.messages.answerNext(MessageAnswer::No);
    run.frame().menus().errorCheck->trigger();
    QVERIFY(finished.wait(20'000));
    QCOMPARE(env.messages.texts(),
             QStringList({kErrorCheckPhaseQuestion, kErrorCheckPhaseQuestion}));
    QCOMPARE(env.shell.opened, QStringList{QDir::toNativeSeparators(logPath)});
    const QString location = "\"メイン カセットラック\" 1番目の引き出し 1番目のカセット : ";
    QCOMPARE(LogBody(logPath), "[リンク先ファイル（カセットファイル以外）見つからず] " + location +
                                   demo.stored + kSpace + "A面" + kSpace +
                                   "2番目のオーディオファイル" + kSpace +
                                   "インデックス項目のTIME : 0:00:01.0" + kSpace +
                                   "リンクコマンド : missing2.txt\r\n"
                                   "\r\n**************************************\r\n\r\n"
                                   "ラック登録カセットファイルの消失：0件\r\n"
                                   "ラック登録ファイル（カセットファイル以外）の消失：0件\r\n"
                                   "登録カセット名を最新の情報に更新：0件\r\n"
                                   "オーディオファイルの消失：0件\r\n"
                                   "リンク先カセットファイルの消失：0件\r\n"
                                   "リンク先ファイル（カセットファイル以外）の消失：1件\r\n"
                                   "リンクデータ異常：0件\r\n"
                                   "リンク先カセットのインデックスファイルの消失：0件\r\n"
                                   "リンク先カセットの目的インデックスの消失：0件\r\n"
                                   "リンクデータを最新の情報に更新：0件\r\n"
                                   "パスを絶対パスから相対パスに変更：0件\r\n");
    // The held file is still the main window's.
    LockedFile probe;
    QVERIFY(!probe.open(demo.indexFile("a1.wav"), OpenMode::EditKeep));
}

// Outside the index-creation phase there is no question. While the check runs, its window
// shows the count and the title, the main window takes input and keeps playing, and the entry
// is not offered again; at the end the log opens.
void ErrorCheckMenuTest::runsBesideAPlayingMainWindow() {
    UiEnvironment env(WorkPhase::PlaybackTest);
    env.useRealTimeSink();
    const DemoCassette& demo = env.demo();
    FileInMainRack(env.dataFolder(), {{0, demo.stored, kDemoTitle}});
    RunningApp run(demo.path);
    run.frame().pressPlay();
    QTRY_COMPARE(run.state().graph.QueryTransportState(), TransportState::Playing);
    ErrorCheckCommand& command = run.frame().errorCheck();
    QSignalSpy finished(&command, &ErrorCheckCommand::finished);
    HeldCheck held(command);
    MainFrameMenus& m = run.frame().menus();

    m.errorCheck->trigger();
    QVERIFY(held.reached.tryAcquire(1, 20'000));
    QVERIFY(env.messages.shown.empty());
    QVERIFY(command.running());
    CErrorCheckProgress* progress = command.progress();
    QTRY_COMPARE(progress->countLabel()->text(), QStringLiteral("チェックしたカセット：0 / 1"));
    QCOMPARE(progress->titleLabel()->text(), "チェック中：" + kDemoTitle);
    QVERIFY(progress->isVisible());
    QVERIFY(!progress->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(run.frame().isEnabled());
    emit m.index->aboutToShow();
    QVERIFY(!m.errorCheck->isEnabled());
    QVERIFY(!command.run(false, env.dataFolder(), {}));
    const MediaTime position = run.state().graph.CurrentPosition();
    QTRY_VERIFY(run.state().graph.CurrentPosition() > position + kSecond / 5);
    QCOMPARE(run.state().graph.QueryTransportState(), TransportState::Playing);

    held.release.release();
    QVERIFY(finished.wait(20'000));
    QVERIFY(!progress->isVisible());
    QVERIFY(env.messages.shown.empty());
    QCOMPARE(env.shell.opened,
             QStringList{QDir::toNativeSeparators(env.dataFolder() + "/checkindexes.txt")});
    QCOMPARE(command.lastResult().end, ErrorCheckEnd::Completed);
    emit m.index->aboutToShow();
    QVERIFY(m.errorCheck->isEnabled());
}

// The cancel button stops the check after the cassette under check: no message, no log
// opened, the log without a summary, and the repairs of the places gone through written.
void ErrorCheckMenuTest::cancelEndsWithoutSummaryKeepingRepairs() {
    UiEnvironment env;
    const DemoCassette& demo = env.demo();
    const DemoCassette other = MakeDemoCassette(env.work() + "/tapes", "t2");
    QDir().mkpath(env.dataFolder());
    QVERIFY(IniFile(env.settingsFile())
                .writeString("initialize", "commonpath", StoredPath(env.work() + "/tapes")));
    FileInMainRack(env.dataFolder(), {{0, demo.stored, kDemoTitle}, {0, other.stored, kDemoTitle}});
    RunningApp run;
    ErrorCheckCommand& command = run.frame().errorCheck();
    QSignalSpy finished(&command, &ErrorCheckCommand::finished);
    HeldCheck held(command);

    run.frame().menus().errorCheck->trigger();
    QVERIFY(held.reached.tryAcquire(1, 20'000));
    QTest::mouseClick(command.progress()->cancelButton(), Qt::LeftButton);
    QVERIFY(!command.progress()->cancelButton()->isEnabled());
    held.release.release();
    QVERIFY(finished.wait(20'000));
    QCOMPARE(command.lastResult().end, ErrorCheckEnd::Cancelled);
    QVERIFY(env.messages.shown.empty());
    QVERIFY(env.shell.opened.isEmpty());
    QCOMPARE(LogBody(env.dataFolder() + "/checkindexes.txt"),
             QStringLiteral("[パスを絶対パスから相対パスに変更した] \"メイン カセットラック\" "
                            "1番目の引き出し1番目のカセット : t1.cassette\r\n"));
    RackData rack;
    QCOMPARE(ReadRackFile(RackFilePath(env.dataFolder()), rack), RackFileStatus::Done);
    QCOMPARE(rack.drawers[0].places[0].path, QStringLiteral("t1.cassette"));
    QCOMPARE(rack.drawers[0].places[1].path, other.stored);
}

// A check that cannot start or stops shows its message with a warning icon and opens no log.
void ErrorCheckMenuTest::failuresShowTheirMessageAndOpenNoLog() {
    struct Case {
        const char* name;
        QString message;
    };
    for (const Case& c :
         {Case{"read error", kReadErrorMessage}, Case{"log not created", kLogNotCreatedMessage}}) {
        UiEnvironment env;
        const DemoCassette& demo = env.demo();
        FileInMainRack(env.dataFolder(), {{0, demo.stored, kDemoTitle}});
        if (c.message == kReadErrorMessage)
            QVERIFY(WriteBytes(demo.indexFile("a2.wav"), QByteArray("\x01\xff\xff\xff\xff", 5)));
        else
            QVERIFY(QDir().mkpath(env.dataFolder() + "/checkindexes.txt"));
        RunningApp run;
        ErrorCheckCommand& command = run.frame().errorCheck();
        QSignalSpy finished(&command, &ErrorCheckCommand::finished);
        run.frame().menus().errorCheck->trigger();
        QVERIFY2(finished.wait(20'000), c.name);
        QCOMPARE(env.messages.texts(), QStringList{c.message});
        QCOMPARE(env.messages.shown[0].icon, MessageIcon::Warning);
        QVERIFY2(env.shell.opened.isEmpty(), c.name);
        QVERIFY(!command.progress()->isVisible());
    }
}

QTEST_MAIN(ErrorCheckMenuTest)
#include "ErrorCheckMenuTest.moc"
