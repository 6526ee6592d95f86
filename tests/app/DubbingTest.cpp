// Dubbing on the running program: a cassette side recorded into a WAV file while it plays, from
// a test source standing in for the sound server's monitor, ending by itself at the end of
// playback, with and without the margins; the build failures and their messages; the shutdown
// request; a cancel or a close-down in the middle still leaving a complete file.
#include "AudioTestSupport.h"
#include "UiTestKit.h"
#include "app/CDubbing.h"
#include "platform/IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

struct WavFile {
    bool valid = false;
    quint16 formatTag = 0, channels = 0, bits = 0;
    quint32 rate = 0;
    QByteArray data;
    double seconds() const {
        const int frameBytes = channels * bits / 8;
        return frameBytes && rate ? double(data.size()) / frameBytes / rate : 0;
    }
};

// A RIFF WAV whose sizes agree with the file: "RIFF" size "WAVE", "fmt ", "data".
WavFile ReadWav(const QString& path) {
    WavFile wav;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return wav;
    const QByteArray bytes = file.readAll();
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    if (bytes.size() < 44 || bytes.left(4) != "RIFF" || bytes.mid(8, 4) != "WAVE" ||
        u32(4) != quint32(bytes.size() - 8))
        return wav;
    bool format = false;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = u32(at + 4);
        if (at + 8 + qsizetype(size) > bytes.size())
            return wav;
        if (id == "fmt ") {
            wav.formatTag = u16(at + 8);
            wav.channels = u16(at + 10);
            wav.rate = u32(at + 12);
            wav.bits = u16(at + 22);
            format = true;
        } else if (id == "data") {
            wav.data = bytes.mid(at + 8, size);
            wav.valid = format;
            return wav;
        }
        at += 8 + size + (size & 1);
    }
    return wav;
}

// The test source standing in for the monitor of the default output.
constexpr const char* kTestSource = "audiotestsrc is-live=true freq=440";

struct DubbingRun {
    bool margins = false;
    bool shutdown = false;
    bool direct = false;
    // Called while recording, instead of waiting for the end of playback (cancel, close).
    std::function<void(CDubbing&)> during;
    int duringAfterMs = 1500;
};

struct DubbingTimes {
    double ended = -1;  // the dialog closed, in seconds from the start
    double notice = -1; // the end-of-playback notice arrived (the wait cursor came up)
};

// Opens ファイル > ダビング(&D), ticks the boxes, chooses `output`, starts, and waits until the
// dialog has closed.
DubbingTimes Dub(UiEnvironment& env, RunningApp& run, const QString& output,
                 const DubbingRun& how) {
    DubbingTimes times;
    env.dialogs.paths.push_back(output);
    env.dialogs.dialogs.push_back([&](QDialog& d) {
        auto& dialog = static_cast<CDubbing&>(d);
        dialog.intervalBox()->setChecked(how.margins);
        dialog.shutdownBox()->setChecked(how.shutdown);
        dialog.directBox()->setChecked(how.direct);
        QSignalSpy finished(&dialog, &QDialog::finished);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(dialog.startButton(), Qt::LeftButton);
        if (!dialog.recording())
            return dialog.result();
        if (how.during) {
            run.settle(how.duringAfterMs);
            how.during(dialog);
        }
        while (finished.isEmpty() && clock.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            if (times.notice < 0 && QApplication::overrideCursor())
                times.notice = clock.elapsed() / 1000.0;
        }
        times.ended = clock.elapsed() / 1000.0;
        return dialog.result();
    });
    emit run.frame().menus().file->aboutToShow();
    if (!run.frame().menus().dubbing->isEnabled())
        return times;
    run.frame().menus().dubbing->trigger();
    run.settle(50); // the posted shutdown request
    return times;
}

// A PulseAudio server of the test's own, with a null sink as its default output, reached through
// its own socket; PULSE_SERVER points this process at it.
class PrivateSoundServer {
public:
    explicit PrivateSoundServer(const QString& folder) : runtime_(folder + "/pulse") {
        QDir().mkpath(runtime_);
        const QString socket = runtime_ + "/native";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", folder);
        environment.insert("PULSE_RUNTIME_PATH", runtime_);
        environment.remove("PULSE_SERVER");
        server_.setProcessEnvironment(environment);
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start("pulseaudio",
                      {"-n", "--daemonize=no", "--system=no", "--use-pid-file=no",
                       "--disable-shm=yes", "--exit-idle-time=-1", "-L",
                       "module-null-sink sink_name=reelhouse_null", "-L",
                       "module-native-protocol-unix auth-anonymous=1 socket=" + socket});
        if (!server_.waitForStarted(5000)) {
            failure_ = "pulseaudio cannot be started: " + server_.errorString();
            return;
        }
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(socket) && server_.state() == QProcess::Running &&
               clock.elapsed() < 10000)
            server_.waitForReadyRead(50);
        if (!QFile::exists(socket)) {
            failure_ = "the private sound server did not come up: " +
                       QString::fromLocal8Bit(server_.readAll());
            return;
        }
        server_.readAll();
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        address_ = std::make_unique<EnvironmentOverride>("PULSE_SERVER",
                                                         "unix:" + QFile::encodeName(socket));
    }
    ~PrivateSoundServer() {
        address_.reset();
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000))
                server_.kill();
            server_.waitForFinished(2000);
        }
    }
    QString failure() const { return failure_; }

private:
    QString runtime_;
    QProcess server_;
    QString failure_;
    std::unique_ptr<EnvironmentOverride> address_;
};

} // namespace

namespace reelhouse {
_GstElement* PipelineOf(const DubbingGraph& graph);
}

class DubbingTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void dialogTextsAndSettings();
    void sideRecordedUntilItEndsByItself();
    void buildFailuresAreToldAndTheFileStaysDeleted();
    void stoppedInTheMiddleLeavesACompleteFile();
    void directRecordingHoldsThePlayedSamples();
    void directRecordingConvertsToTheFirstFilesFormat();
    void disabledWithoutAudioFile();
    void realSoundServerMonitorIsRecorded();

private:
    std::unique_ptr<EnvironmentOverride> source_;
};

void DubbingTest::init() {
    source_.reset();
    source_ = std::make_unique<EnvironmentOverride>("REELHOUSE_AUDIO_SOURCE", kTestSource);
}

void DubbingTest::dialogTextsAndSettings() {
    UiEnvironment env;
    RunningApp run(env.demo().path);
    IniFile ini(env.settingsFile());
    ini.writeInt("dubbing", "levelmax", 0);
    ini.writeInt("dubbing", "interval", 1);
    CDubbing dialog(run.app());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("注文の多いダビング屋さん"));
    QVERIFY(!dialog.levelMaxBox()->isChecked());
    QVERIFY(dialog.intervalBox()->isChecked());
    QVERIFY(!dialog.directBox()->isChecked());
    QVERIFY(!dialog.shutdownBox()->isChecked());
    QCOMPARE(dialog.levelMaxBox()->text(), QStringLiteral("録音レベルを最大にする"));
    QCOMPARE(dialog.intervalBox()->text(), QStringLiteral("再生の前後に1秒の余白を設ける"));
    QCOMPARE(dialog.shutdownBox()->text(),
             QStringLiteral("ダビング終了後にコンピュータをシャットダウンする"));
    QCOMPARE(dialog.directBox()->text(),
             QStringLiteral("再生音を直接録音する（サウンドサーバーを経由しない）"));
    QCOMPARE(dialog.startButton()->text(),
             QStringLiteral("書き出すファイルの場所と名前を\n指定してからダビング開始"));
    QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("キャンセル"));
    QVERIFY(dialog.findChild<QLabel*>()->text().startsWith(
        QStringLiteral("再生したままをファイル化します．再生中にPCで他の音が鳴るとそれも録音しま"
                       "す．")));
    QCOMPARE(dialog.findChild<QLabel*>()->text(), kDubbingExplanation);

    // The save dialog cancelled: nothing recorded, the boxes stored all the same.
    dialog.levelMaxBox()->setChecked(true);
    dialog.directBox()->setChecked(true);
    env.dialogs.paths.push_back(std::nullopt);
    dialog.StartDubbing();
    QVERIFY(!dialog.recording());
    QCOMPARE(env.dialogs.titles.size(), 1);
    QCOMPARE(ini.readInt("dubbing", "levelmax", -1), 1);
    QCOMPARE(ini.readInt("dubbing", "interval", -1), 1);
    QCOMPARE(ini.readInt("dubbing", "direct", -1), 1);
    // Escape stores them too and closes.
    dialog.intervalBox()->setChecked(false);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(ini.readInt("dubbing", "interval", -1), 0);
}

// Side A of two 2-second files, reverse mode "A / B": the recording runs from the start until
// 0.5 s after the end of playback, or with margins 1 s before it and 1.5 s after it. The
// shutdown request comes only when ticked, after the file is complete.
void DubbingTest::sideRecordedUntilItEndsByItself() {
    struct Case {
        bool margins;
        bool shutdown;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        UiEnvironment env;
        env.useRealTimeSink();
        const DemoCassette demo = MakeDemoCassette(env.work() + "/tapes", "t1", 2);
        RunningApp run(demo.path);
        const QString output = env.work() + "/dub.wav";
        DubbingRun how;
        how.margins = c.margins;
        how.shutdown = c.shutdown;
        const DubbingTimes times = Dub(env, run, output, how);
        QVERIFY2(times.notice > 0, "the end of playback reached the dialog");
        // Playing the side took its length, the advance to the second file and the lead margin.
        const double lead = c.margins ? 1.0 : 0.0, tail = c.margins ? 1.5 : 0.5;
        QVERIFY2(times.notice >= lead + 3.95 && times.notice < lead + 6.0,
                 qPrintable(QString::number(times.notice)));
        QVERIFY(run.app().dubbingDialog() == nullptr);
        const WavFile wav = ReadWav(output);
        QVERIFY(wav.valid);
        QCOMPARE(wav.formatTag, quint16(1));
        QCOMPARE(wav.channels, quint16(2));
        QCOMPARE(wav.bits, quint16(16));
        QCOMPARE(wav.rate, 44100u);
        // From the start until the tail after the notice.
        const double expected = times.notice + tail;
        qInfo("%.3f s recorded, %.3f s expected", wav.seconds(), expected);
        QVERIFY2(
            std::abs(wav.seconds() - expected) <= 0.15,
            qPrintable(
                QStringLiteral("%1 s recorded, %2 s expected").arg(wav.seconds()).arg(expected)));
        // The side ended as the reverse mode says: rewound to its first file, stopped.
        QCOMPARE(run.state().currentAudioFile, 0);
        QCOMPARE(run.state().graph.QueryTransportState(), TransportState::Stopped);
        QCOMPARE(env.power.requests, c.shutdown ? 1 : 0);
    }
}

void DubbingTest::buildFailuresAreToldAndTheFileStaysDeleted() {
    struct Case {
        const char* source; // REELHOUSE_AUDIO_SOURCE
        QStringList hidden; // factories taken away
        DubbingBuildError error;
    };
    const std::vector<Case> cases = {
        {"nosuchsourceelement", {}, DubbingBuildError::CaptureDevice},
        {kTestSource, {"wavdest"}, DubbingBuildError::Writer},
        {"videotestsrc is-live=true", {}, DubbingBuildError::Connection},
    };
    for (const Case& c : cases) {
        UiEnvironment env;
        RunningApp run(env.demo().path);
        EnvironmentOverride source("REELHOUSE_AUDIO_SOURCE", c.source);
        HiddenFactories hidden(c.hidden);
        const QString output = env.work() + "/old.wav";
        QFile old(output);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older recording");
        old.close();
        bool stayedOpen = false;
        env.dialogs.paths.push_back(output);
        env.dialogs.dialogs.push_back([&](QDialog& d) {
            auto& dialog = static_cast<CDubbing&>(d);
            QTest::mouseClick(dialog.startButton(), Qt::LeftButton);
            stayedOpen = !dialog.recording() && dialog.result() == 0 &&
                         dialog.startButton()->isEnabled() && run.app().dubbingDialog() == nullptr;
            return int(QDialog::Rejected);
        });
        emit run.frame().menus().file->aboutToShow();
        run.frame().menus().dubbing->trigger();
        QVERIFY2(stayedOpen, qPrintable(env.messages.texts().join("/")));
        QCOMPARE(env.messages.texts(), QStringList{DubbingBuildMessage(c.error)});
        QCOMPARE(env.messages.shown.front().icon, MessageIcon::Warning);
        QVERIFY2(!QFile::exists(output), c.source);
        QCOMPARE(run.state().graph.QueryTransportState(), TransportState::Stopped);
    }
    // The four texts, the first of which GStreamer gives no way to provoke.
    QCOMPARE(DubbingBuildMessage(DubbingBuildError::Graph),
             QStringLiteral("ダビングの準備に失敗しました．\n（DirectShow Graph構築の失敗）"));
    QCOMPARE(DubbingBuildMessage(DubbingBuildError::CaptureDevice),
             QStringLiteral(
                 "ダビングの準備に失敗しました．\n（オーディオキャプチャデバイス取得の失敗）"));
    QCOMPARE(DubbingBuildMessage(DubbingBuildError::Writer),
             QStringLiteral("ダビングの準備に失敗しました．\n（WavDestなどのfilter追加の失敗）"));
    QCOMPARE(DubbingBuildMessage(DubbingBuildError::Connection),
             QStringLiteral("ダビングの準備に失敗しました．\n（filter接続の失敗）"));
}

// キャンセル, and the program closing, 1.5 s into the recording: the file is complete, holds
// what was recorded until then, and nothing asks for a shutdown.
void DubbingTest::stoppedInTheMiddleLeavesACompleteFile() {
    for (const bool closeProgram : {false, true}) {
        UiEnvironment env;
        env.useRealTimeSink();
        RunningApp run(env.demo().path);
        const QString output = env.work() + "/dub.wav";
        DubbingRun how;
        how.shutdown = true;
        how.during = [&](CDubbing& dialog) {
            QVERIFY(dialog.recording());
            QVERIFY(!dialog.startButton()->isEnabled());
            if (closeProgram) {
                run.frame().close();
                QVERIFY(!dialog.recording());
                dialog.done(QDialog::Rejected);
            } else {
                QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
            }
        };
        QVERIFY(Dub(env, run, output, how).ended > 0);
        QCOMPARE(run.closed(), closeProgram);
        const WavFile wav = ReadWav(output);
        QVERIFY(wav.valid);
        QVERIFY2(std::abs(wav.seconds() - 1.5) <= 0.3, qPrintable(QString::number(wav.seconds())));
        QVERIFY(run.state().graph.QueryTransportState() != TransportState::Playing);
        QCOMPARE(env.power.requests, 0);
        QVERIFY(run.app().dubbingDialog() == nullptr);
    }
}

// The played samples themselves: side A's two files, a VOLUME command in the first, played
// through a sink that appends every buffer it renders to a file. The WAV holds exactly those
// bytes, after the lead margin's digital silence and before the tail's.
void DubbingTest::directRecordingHoldsThePlayedSamples() {
    for (const bool margins : {false, true}) {
        UiEnvironment env;
        const DemoCassette demo = MakeDemoCassette(env.work() + "/tapes", "t1", 2);
        {
            QFile commands(demo.commandFile("a1.wav"));
            QVERIFY(commands.open(QIODevice::WriteOnly));
            commands.write(CommandFileBytes(-1, -1, {{CommandFunction::Volume, 8'000'000, -1500}}));
        }
        // Every graph of the side writes to this one descriptor (a filesink would empty its file
        // at each flushing seek).
        QFile playedFile(env.work() + "/played.raw");
        QVERIFY(playedFile.open(QIODevice::ReadWrite | QIODevice::Append));
        EnvironmentOverride sink("REELHOUSE_AUDIO_SINK",
                                 "fdsink sync=true fd=" + QByteArray::number(playedFile.handle()));
        // Whatever the capture source would hear must not be what is recorded.
        EnvironmentOverride source("REELHOUSE_AUDIO_SOURCE", "nosuchsourceelement");
        RunningApp run(demo.path);
        QCOMPARE(run.state().commands.size(), 1);
        const QString output = env.work() + "/dub.wav";
        DubbingRun how;
        how.margins = margins;
        how.direct = true;
        const DubbingTimes times = Dub(env, run, output, how);
        QVERIFY2(times.notice > 0, "the end of playback reached the dialog");
        QVERIFY(env.messages.shown.empty());

        playedFile.seek(0);
        const QByteArray playedBytes = playedFile.readAll();
        constexpr int kFrameBytes = 4, kRate = 8000; // the side's format: 16 bits, stereo
        QCOMPARE(playedBytes.size(), 2 * 2 * kRate * kFrameBytes);
        const WavFile wav = ReadWav(output);
        QVERIFY(wav.valid);
        QCOMPARE(wav.rate, quint32(kRate));
        QCOMPARE(wav.channels, quint16(2));
        QCOMPARE(wav.bits, quint16(16));
        const int lead = margins ? kRate * kFrameBytes : 0;
        const int tail = (margins ? 3 : 1) * kRate / 2 * kFrameBytes;
        QCOMPARE(wav.data.size(), lead + playedBytes.size() + tail);
        QVERIFY(wav.data.left(lead).count('\0') == lead);
        QVERIFY(wav.data.mid(lead, playedBytes.size()) == playedBytes);
        QVERIFY(wav.data.right(tail).count('\0') == tail);
        // The command changed the level heard from 0.8 s on (at this rate the parser's buffers
        // last half a second), and the recording with it, until the second file.
        auto peak = [&](int from, int count) {
            int most = 0;
            for (int at = from; at < from + count; at += 2)
                most = std::max(
                    most, std::abs(int(qFromLittleEndian<qint16>(playedBytes.constData() + at))));
            return most;
        };
        const int before = peak(0, kRate / 2 * kFrameBytes);
        const int after = peak(kRate * 3 / 2 * kFrameBytes, kRate / 2 * kFrameBytes);
        QVERIFY2(after < before * 0.4 && after > before * 0.3,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
    }
}

// The side's second file has another rate and one channel: the recording stays in the first
// file's format and lasts as long as the side.
void DubbingTest::directRecordingConvertsToTheFirstFilesFormat() {
    UiEnvironment env;
    env.useRealTimeSink();
    const DemoCassette demo = MakeDemoCassette(env.work() + "/tapes", "t1", 2);
    QVERIFY(WriteWavFile(demo.folder + "/a2.wav", 2, 22050, 1));
    RunningApp run(demo.path);
    const QString output = env.work() + "/dub.wav";
    DubbingRun how;
    how.direct = true;
    QVERIFY(Dub(env, run, output, how).notice > 0);
    const WavFile wav = ReadWav(output);
    QVERIFY(wav.valid);
    QCOMPARE(wav.rate, 8000u);
    QCOMPARE(wav.channels, quint16(2));
    QVERIFY2(std::abs(wav.seconds() - 4.5) < 0.01, qPrintable(QString::number(wav.seconds())));
}

void DubbingTest::disabledWithoutAudioFile() {
    UiEnvironment env;
    RunningApp run;
    emit run.frame().menus().file->aboutToShow();
    QVERIFY(!run.frame().menus().dubbing->isEnabled());
    run.frame().DropFiles({env.demo().path});
    emit run.frame().menus().file->aboutToShow();
    QVERIFY(run.frame().menus().dubbing->isEnabled());
}

QTEST_MAIN(DubbingTest)
#include "DubbingTest.moc"

// Against a real sound server: the side plays through PulseAudio into a null sink, and the
// default capture source records that sink's monitor at full recording level.
void DubbingTest::realSoundServerMonitorIsRecorded() {
    UiEnvironment env;
    PrivateSoundServer server(env.work());
    if (!server.failure().isEmpty())
        QSKIP(qPrintable("no private PulseAudio server in this sandbox: " + server.failure()));
    source_.reset(); // the default source: the monitor of the default output
    EnvironmentOverride unset("REELHOUSE_AUDIO_SOURCE", QByteArray());
    EnvironmentOverride sink("REELHOUSE_AUDIO_SINK", "pulsesink");
    QCOMPARE(DefaultDubbingSourceDescription(),
             QByteArray("pulsesrc device=\"reelhouse_null.monitor\""));
    const DemoCassette demo = MakeDemoCassette(env.work() + "/tapes", "t1", 2);
    RunningApp run(demo.path);
    QVERIFY(!run.state().graph.audioOutputMissing());
    const QString output = env.work() + "/dub.wav";
    double sourceVolume = -1;
    DubbingRun how;
    how.duringAfterMs = 300;
    how.during = [&](CDubbing& dialog) {
        GstElement* source =
            gst_bin_get_by_name(GST_BIN(PipelineOf(dialog.graph())), "Source Audio");
        if (source && GST_IS_BIN(source)) {
            GstIterator* it = gst_bin_iterate_recurse(GST_BIN(source));
            GValue item = G_VALUE_INIT;
            while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
                GObject* element = G_OBJECT(g_value_get_object(&item));
                if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "volume"))
                    g_object_get(element, "volume", &sourceVolume, nullptr);
                g_value_reset(&item);
            }
            g_value_unset(&item);
            gst_iterator_free(it);
        }
        if (source)
            gst_object_unref(source);
    };
    IniFile(env.settingsFile()).writeInt("dubbing", "levelmax", 1);
    const DubbingTimes times = Dub(env, run, output, how);
    QVERIFY2(times.notice > 0, qPrintable(env.messages.texts().join('/')));
    QCOMPARE(sourceVolume, 1.0);
    const WavFile wav = ReadWav(output);
    QVERIFY(wav.valid);
    QCOMPARE(wav.rate, 44100u);
    QVERIFY2(wav.seconds() > 4.0, qPrintable(QString::number(wav.seconds())));
    // The tone of the side (440 Hz at the reset volume of -6 dB), in the loudest quarter second
    // (the sound server adds its own latency before the first).
    const int frames = int(wav.data.size() / 4), window = 44100 / 4;
    double loudest = 0;
    for (int from = 0; from + window <= frames; from += window) {
        std::vector<double> left;
        for (int frame = from; frame < from + window; ++frame)
            left.push_back(qFromLittleEndian<qint16>(wav.data.constData() + frame * 4) / 32768.0);
        loudest = std::max(loudest, FitSine(left, 440.0 / 44100).amplitude);
    }
    QVERIFY2(std::abs(loudest - 8000.0 / 32768 / 2) < 0.01, qPrintable(QString::number(loudest)));
}
