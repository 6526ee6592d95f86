// The registration tool on temporary folders: a tool folder with spaces in its path holding the
// built plugins, and a private XDG_DATA_HOME whose plugin folder a fresh GStreamer process reads.
#include "CEnrollerDlg.h"
#include "Enrollment.h"
#include "ScriptedSeams.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace reelhouse;
using reelhouse::testing::ScriptedMessages;

namespace {

// gst-inspect-1.0's exit code for an element it does not know.
constexpr int kNotFound = 255;

// Paths of the built plugins, fixed at build time; each Folders copies them into its tool folder,
// and some tests compare installed copies against them byte for byte.
const QString kPanswapBuilt = QStringLiteral(REELHOUSE_PANSWAP_PLUGIN);
const QString kWavDestBuilt = QStringLiteral(REELHOUSE_WAVDEST_PLUGIN);

// Renders a recorded message as "caption | text | icon | buttons". The two arrays are indexed by
// the enums' integer values, so their order must follow the order of MessageIcon and
// MessageButtons.
QString describe(const reelhouse::testing::RecordedMessage& message) {
    const char* icons[] = {"information", "warning", "question", "error"};
    const char* buttons[] = {"ok", "ok-cancel", "yes-no", "yes-no-cancel"};
    return message.caption + QStringLiteral(" | ") + message.text + QStringLiteral(" | ") +
           QString::fromLatin1(icons[int(message.icon)]) + QStringLiteral(" | ") +
           QString::fromLatin1(buttons[int(message.buttons)]);
}

// One rendered string per shown message, in the order shown, so a QCOMPARE against a QStringList
// checks count, order and content at once.
QStringList shown(const ScriptedMessages& messages) {
    QStringList result;
    for (const auto& message : messages.shown)
        result << describe(message);
    return result;
}

// Builds the same four-part form as describe(), so an expected string and a recorded message
// compare equal only when caption, text, icon and buttons all match.
QString message(const QString& caption, const QString& text, const char* icon,
                const char* buttons = "ok") {
    return caption + QStringLiteral(" | ") + text + QStringLiteral(" | ") +
           QString::fromLatin1(icon) + QStringLiteral(" | ") + QString::fromLatin1(buttons);
}

// The first message of every registration run, asked with ok-cancel before anything else is
// checked or copied.
const QString kConfirmation =
    message(QStringLiteral("Panswap.soとWavDest.soをレジストリに登録します（インストール）"),
            QStringLiteral(
                "Panswap.soとWavDest.soをレジストリに登録します．登録解除（アンインストール）"
                "するまでは、Panswap.soとWavDest.soの場所を移動したり、削除したりしないでく"
                "ださい．（Panswap.soとWavDest.soを移動／削除すると登録解除できなくなります．）"),
            "information", "ok-cancel");
// The "neither" row of the missing-library data expects only this message, so WavDest.so is
// checked before Panswap.so.
const QString kWavDestMissing = message(
    QStringLiteral("エラー（WavDest.soが見つかりません）"),
    QStringLiteral("WavDest.soが見つかりません．このプログラムと同じ場所にWavDest.soが必要です．"),
    "warning");
const QString kPanswapMissing = message(
    QStringLiteral("エラー（Panswap.soが見つかりません）"),
    QStringLiteral("Panswap.soが見つかりません．このプログラムと同じ場所にPanswap.soが必要です．"),
    "warning");

// Caption "実行結果N/2" with information on success, warning on failure; for example result(2, t,
// false) gives "実行結果2/2 | t | warning | ok".
QString result(int step, const QString& text, bool succeeded) {
    return message(QStringLiteral("実行結果%1/2").arg(step), text,
                   succeeded ? "information" : "warning");
}

// A tool folder and a data home, both with spaces (and Japanese) in their paths.
struct Folders {
    // Must stay the first member: the members below are initialized in declaration order and all
    // build their paths from root.
    QTemporaryDir root;
    QString tool = root.filePath(QStringLiteral("tool folder/リールハウス ツール"));
    QString dataHome = root.filePath(QStringLiteral("data home"));
    // The XDG layout pluginFolderFollowsXdgDataHome checks: <data home>/gstreamer-1.0/plugins.
    QString plugins = dataHome + QStringLiteral("/gstreamer-1.0/plugins");
    // Kept outside the data home and handed to gst-inspect-1.0 as GST_REGISTRY, so a test can
    // delete it to force a fresh scan.
    QString registry = root.filePath(QStringLiteral("registry.bin"));

    // The flags let a test leave either library out of the tool folder; the results of the copies
    // are not checked here.
    Folders(bool withWavDest = true, bool withPanswap = true) {
        QDir().mkpath(tool);
        if (withWavDest)
            QFile::copy(kWavDestBuilt, tool + QStringLiteral("/WavDest.so"));
        if (withPanswap)
            QFile::copy(kPanswapBuilt, tool + QStringLiteral("/Panswap.so"));
    }
    // Binds the tool folder and the private plugin folder; tests pass a runtime library name that
    // cannot be found to reach the no-GStreamer path.
    Enrollment enrollment(const QString& runtime = kGStreamerRuntime) const {
        return Enrollment(tool, plugins, runtime);
    }
    // Only existence is checked, so a directory in the way, as in
    // aFailedFirstLibraryDoesNotStopTheSecond, also counts as installed.
    bool installed(const QString& name) const { return QFileInfo::exists(plugins + "/" + name); }

    // gst-inspect-1.0 run as a user's own GStreamer program: no plugin path of the tests, the
    // default system path, this data home, the given registry cache.
    int inspect(const QString& element) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removing these leaves only the default system path and the user folder under
        // XDG_DATA_HOME, so a plugin is found only if the tool installed it there.
        for (const char* name : {"GST_PLUGIN_PATH", "GST_PLUGIN_PATH_1_0", "GST_PLUGIN_SYSTEM_PATH",
                                 "GST_PLUGIN_SYSTEM_PATH_1_0"})
            environment.remove(QString::fromLatin1(name));
        // GStreamer derives its user plugin folder from XDG_DATA_HOME, which makes it read exactly
        // folders.plugins.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        environment.insert(QStringLiteral("GST_REGISTRY"), registry);
#ifdef REELHOUSE_SANITIZER_RUNTIME
        // The plugins of a sanitizer build need its runtime loaded first.
        environment.insert(QStringLiteral("LD_PRELOAD"),
                           QStringLiteral(REELHOUSE_SANITIZER_RUNTIME));
        // Leak and ODR reports are switched off in the child, so a sanitizer report cannot turn
        // into an exit code the tests misread.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           QStringLiteral("detect_leaks=0:detect_odr_violation=0"));
#endif
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(REELHOUSE_GST_INSPECT), {element});
        // A hang past two minutes, or a crash, gives -1, which matches neither 0 nor kNotFound, so
        // the caller's comparison fails.
        if (!process.waitForFinished(120000))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

} // namespace

// Each test builds its own temporary Folders, and ScriptedMessages records the tool's messages and
// supplies scripted answers.
class EnrollerTest : public QObject {
    Q_OBJECT

private slots:
    // The inspect call before registering builds a registry cache without the plugins, so the
    // later calls show that an existing cache picks up the new files.
    void registrationInstallsBothAndAFreshGStreamerFindsThem() {
        Folders folders;
        QCOMPARE(folders.inspect(QStringLiteral("panswap")), kNotFound); // the cache now exists
        ScriptedMessages messages;
        RunRegistration(folders.enrollment());
        QCOMPARE(shown(messages),
                 QStringList(
                     {kConfirmation,
                      result(1, QStringLiteral("WavDest.soをレジストリに登録しました．"), true),
                      result(2, QStringLiteral("Panswap.soをレジストリに登録しました．"), true)}));
        QVERIFY(folders.installed(QStringLiteral("WavDest.so")));
        QVERIFY(folders.installed(QStringLiteral("Panswap.so")));
        // The existing registry cache notices the new plugins by itself...
        QCOMPARE(folders.inspect(QStringLiteral("panswap")), 0);
        QCOMPARE(folders.inspect(QStringLiteral("wavdest")), 0);
        // ...and so does a fresh one.
        QFile::remove(folders.registry);
        QCOMPARE(folders.inspect(QStringLiteral("wavdest")), 0);
        QCOMPARE(folders.inspect(QStringLiteral("panswap")), 0);
    }

    void unregistrationRemovesBoth() {
        Folders folders;
        ScriptedMessages messages;
        RunRegistration(folders.enrollment());
        QCOMPARE(folders.inspect(QStringLiteral("panswap")), 0);
        // Cleared so that the comparison below holds only the unregistration's messages, which
        // have no confirmation.
        messages.shown.clear();

        RunUnregistration(folders.enrollment());
        QCOMPARE(shown(messages),
                 QStringList({result(1, QStringLiteral("WavDest.soを登録解除しました．"), true),
                              result(2, QStringLiteral("Panswap.soを登録解除しました．"), true)}));
        QVERIFY(!folders.installed(QStringLiteral("WavDest.so")));
        QVERIFY(!folders.installed(QStringLiteral("Panswap.so")));
        QCOMPARE(folders.inspect(QStringLiteral("panswap")), kNotFound);
        QCOMPARE(folders.inspect(QStringLiteral("wavdest")), kNotFound);
    }

    // An unrelated file already sits at Panswap.so; registration must overwrite it with the built
    // copy and leave no extra file behind.
    void registeringAgainReplacesTheInstalledCopies() {
        Folders folders;
        QDir().mkpath(folders.plugins);
        QFile stale(folders.plugins + QStringLiteral("/Panswap.so"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("an older build");
        stale.close();
        ScriptedMessages messages;
        RunRegistration(folders.enrollment());
        // Three messages means the confirmation and both success results; the stale file did not
        // cause a failure.
        QCOMPARE(messages.shown.size(), size_t(3));
        QFile installed(folders.plugins + QStringLiteral("/Panswap.so"));
        QFile built(kPanswapBuilt);
        QVERIFY(installed.open(QIODevice::ReadOnly) && built.open(QIODevice::ReadOnly));
        QCOMPARE(installed.readAll(), built.readAll());
        // entryList sorts by name by default, so the expected list is exactly the two libraries,
        // with no temporary or backup file.
        QCOMPARE(QDir(folders.plugins).entryList(QDir::Files | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("Panswap.so"), QStringLiteral("WavDest.so")}));
    }

    void missingLibraryIsReportedBeforeAnythingStarts_data() {
        QTest::addColumn<bool>("withWavDest");
        QTest::addColumn<bool>("withPanswap");
        QTest::addColumn<QString>("report");
        // Each row's report is the first missing library; registration stops at it and never
        // reaches the second check.
        QTest::newRow("only Panswap") << false << true << kWavDestMissing;
        QTest::newRow("neither") << false << false << kWavDestMissing;
        QTest::newRow("only WavDest") << true << false << kPanswapMissing;
    }
    void missingLibraryIsReportedBeforeAnythingStarts() {
        QFETCH(bool, withWavDest);
        QFETCH(bool, withPanswap);
        QFETCH(QString, report);
        Folders folders(withWavDest, withPanswap);
        ScriptedMessages messages;
        RunRegistration(folders.enrollment());
        QCOMPARE(shown(messages), QStringList({kConfirmation, report}));
        // Nothing was started: not even the plugin folder was created.
        QVERIFY(!QFileInfo::exists(folders.plugins));

        // Unregistration checks the same before removing anything already installed.
        QDir().mkpath(folders.plugins);
        // Copies made by hand, so the checks at the end show that unregistration removed nothing
        // when a library was missing.
        QFile::copy(kWavDestBuilt, folders.plugins + QStringLiteral("/WavDest.so"));
        QFile::copy(kPanswapBuilt, folders.plugins + QStringLiteral("/Panswap.so"));
        messages.shown.clear();
        RunUnregistration(folders.enrollment());
        QCOMPARE(shown(messages), QStringList({report}));
        QVERIFY(folders.installed(QStringLiteral("WavDest.so")));
        QVERIFY(folders.installed(QStringLiteral("Panswap.so")));
    }

    void cancelInTheConfirmationStartsNothing() {
        Folders folders;
        ScriptedMessages messages;
        // Scripts the answer to the next question, which is the confirmation.
        messages.answerNext(MessageAnswer::Cancel);
        RunRegistration(folders.enrollment());
        QCOMPARE(shown(messages), QStringList({kConfirmation}));
        QVERIFY(!QFileInfo::exists(folders.plugins));
    }

    void withoutGStreamerRegistrationStopsButUnregistrationRuns() {
        Folders folders;
        // A library name that no system provides, so the runtime check fails the same way on every
        // machine.
        const QString missing = QStringLiteral("libreelhouse-absent-runtime.so.0");
        ScriptedMessages messages;
        RunRegistration(folders.enrollment(missing));
        QCOMPARE(shown(messages),
                 QStringList({message(
                     QStringLiteral(
                         "エラー（コンピュータにlibreelhouse-absent-runtime.so.0がありません）"),
                     QStringLiteral(
                         "このコンピュータにはlibreelhouse-absent-runtime.so.0がありません．\n"
                         "Panswap.soとWavDest.soを使うには、GStreamer 1.0のランタイムが必要で"
                         "す．\nディストリビューションのGStreamer 1.0のパッケージ（Debianで"
                         "はlibgstreamer1.0-0）を\nインストールしてから、もう一度実行してく"
                         "ださい．"),
                     "warning")}));
        QVERIFY(!QFileInfo::exists(folders.plugins));

        messages.shown.clear();
        RunUnregistration(folders.enrollment(missing));
        // Two messages are the two step results, so unregistration does not depend on the runtime
        // check.
        QCOMPARE(messages.shown.size(), size_t(2));
        // The default runtime must be present for the other tests to mean anything.
        QVERIFY(folders.enrollment().runtimeAvailable());
    }

    void aFailedFirstLibraryDoesNotStopTheSecond() {
        Folders folders;
        // A folder in the way of WavDest.so: it can be neither replaced by a file nor removed.
        QVERIFY(QDir().mkpath(folders.plugins + QStringLiteral("/WavDest.so/content")));
        ScriptedMessages messages;
        RunRegistration(folders.enrollment());
        QCOMPARE(shown(messages),
                 QStringList(
                     {kConfirmation,
                      result(1, QStringLiteral("WavDest.soの登録に失敗しました．"), false),
                      result(2, QStringLiteral("Panswap.soをレジストリに登録しました．"), true)}));
        messages.shown.clear();
        RunUnregistration(folders.enrollment());
        QCOMPARE(
            shown(messages),
            QStringList({result(1, QStringLiteral("WavDest.soの登録解除に失敗しました．"), false),
                         result(2, QStringLiteral("Panswap.soを登録解除しました．"), true)}));
        // The second library was removed even though the first step failed.
        QVERIFY(!folders.installed(QStringLiteral("Panswap.so")));
    }

    void pluginFolderFollowsXdgDataHome() {
        // isNull tells an unset variable from one set to empty, so the original state can be
        // restored.
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", "/srv/some data");
        QCOMPARE(UserPluginFolder(), QStringLiteral("/srv/some data/gstreamer-1.0/plugins"));
        // An empty value falls back to ~/.local/share, the same as an unset one.
        qputenv("XDG_DATA_HOME", "");
        QCOMPARE(UserPluginFolder(),
                 QDir::homePath() + QStringLiteral("/.local/share/gstreamer-1.0/plugins"));
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(UserPluginFolder(),
                 QDir::homePath() + QStringLiteral("/.local/share/gstreamer-1.0/plugins"));
        if (!saved.isNull())
            qputenv("XDG_DATA_HOME", saved);
    }

    void dialogShowsItsTextsAndButtons() {
        Folders folders;
        CEnrollerDlg dialog(folders.enrollment());
        QCOMPARE(dialog.windowTitle(),
                 QStringLiteral("ダビング、モノラル化、左右交換を使うための設定"));
        // The dialog's first QLabel is taken as its explanation text.
        QLabel* label = dialog.findChild<QLabel*>();
        QVERIFY(label);
        QCOMPARE(label->text(),
                 QStringLiteral("これは同梱のPanswap.soとWavDest.soをレジストリに登録し、登録解除"
                                "するためのプログラムです．\nこのプログラムと同じ場所にPanswap.so"
                                "とWavDest.soが必要です．\n\n実行する処理を選んでください．"));
        QCOMPARE(dialog.registerButton()->text(),
                 QStringLiteral("Panswap.soとWavDest.soをレジストリに登録（インストール）"));
        QCOMPARE(dialog.unregisterButton()->text(),
                 QStringLiteral("Panswap.soとWavDest.soを登録解除（アンインストール）"));
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("キャンセル"));
    }

    void eachButtonRunsItsActionAndClosesTheDialog_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("dialogResult");
        QTest::addColumn<int>("messagesShown");
        QTest::addColumn<bool>("installedAfter");
        // Register: confirmation plus two results, and both libraries are present afterwards.
        QTest::newRow("register") << "register" << int(QDialog::Accepted) << 3 << true;
        QTest::newRow("unregister") << "unregister" << int(QDialog::Accepted) << 2 << false;
        // Cancel rejects the dialog, shows nothing, and leaves the Panswap.so installed during
        // setup.
        QTest::newRow("cancel") << "cancel" << int(QDialog::Rejected) << 0 << true;
    }
    void eachButtonRunsItsActionAndClosesTheDialog() {
        QFETCH(QString, button);
        QFETCH(int, dialogResult);
        QFETCH(int, messagesShown);
        QFETCH(bool, installedAfter);
        Folders folders;
        // Only Panswap.so is installed beforehand, so unregister can show removal and cancel can
        // show it kept.
        QVERIFY(folders.enrollment().install(FilterLibrary::Panswap));
        ScriptedMessages messages;
        CEnrollerDlg dialog(folders.enrollment());
        dialog.show();
        QPushButton* clicked = button == "register"     ? dialog.registerButton()
                               : button == "unregister" ? dialog.unregisterButton()
                                                        : dialog.cancelButton();
        QTest::mouseClick(clicked, Qt::LeftButton);
        // Every button closes the dialog; the result then tells accept from reject.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), dialogResult);
        QCOMPARE(int(messages.shown.size()), messagesShown);
        QCOMPARE(folders.installed(QStringLiteral("Panswap.so")), installedAfter);
        // WavDest.so was never installed during setup, so only register leaves it present.
        QCOMPARE(folders.installed(QStringLiteral("WavDest.so")), button == "register");
    }
};

// Creates the QApplication the dialog tests need and runs every private slot.
QTEST_MAIN(EnrollerTest)
#include "EnrollerTest.moc"
