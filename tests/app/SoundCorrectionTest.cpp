// Sound correction on the running program: the menu's refusals, the dialog's sliders reaching
// the playing graph (the gain of a tone at the band's centre, measured on the output), OK
// keeping and Cancel restoring the settings and the sound.
#include "AudioTestSupport.h"
#include "UiTestKit.h"
#include "app/CEqualization.h"
#include "platform/IniFile.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <cmath>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace reelhouse {
// Declared here so the test can reach the GStreamer pipeline behind a PlaybackGraph and look up
// the capture sink inside it.
_GstElement* PipelineOf(const PlaybackGraph& graph);
}

namespace {

// The tone of WriteWavFile and its place on the centre slider: 2^(878136 / 100000) = 440 Hz.
constexpr double kToneHz = 440.0;
constexpr int kToneCenter = 878136;
// Sample rate of the written WAV tone. At 8000 frames a second, pullTo(2 * kRate) waits for two
// seconds of output.
constexpr int kRate = 8000;

// Amplitude ratio to decibels: a ratio of about 3.98 gives 12 dB, and a ratio of 1 gives 0 dB.
double Db(double ratio) {
    return 20 * std::log10(ratio);
}

// A cassette whose side A holds one file of the given name (written as a WAV tone, or by
// `write` when given).
QString OneFileCassette(const QString& folder, const QString& audioName, int seconds,
                        const std::function<bool(const QString&)>& write = {}) {
    QDir().mkpath(folder);
    const QString audio = folder + '/' + audioName;
    // A case's own writer takes the place of the mono WAV tone. If either fails, the function
    // returns an empty path, and callers treat that as a case to leave out.
    const bool written = write ? write(audio) : WriteWavFile(audio, seconds, kRate, 1);
    if (!written)
        return QString();
    CassetteRecord cassette;
    // Only side A (index 0) gets a file. The name is stored bare, so the audio must sit in the
    // same folder as c.cassette.
    cassette.sides[0].audioFiles = {audioName};
    const QString path = folder + QStringLiteral("/c.cassette");
    WriteCassette(path, cassette);
    return path;
}

// An AC3 file made with GStreamer's encoder; false when it is missing.
bool WriteAc3File(const QString& path) {
    // Checked first, so a missing encoder gives false before any launch line is run.
    if (!FactoryExists("avenc_ac3"))
        return false;
    return RunLaunchLine("audiotestsrc num-buffers=50 ! audioconvert ! audioresample ! "
                         "audio/x-raw,rate=48000,channels=2 ! avenc_ac3 ! filesink location=\"" +
                         path.toUtf8() + "\"");
}

// Amplitude of the tone in a stretch of the captured output.
double ToneAmplitude(const CapturedAudio& audio, std::size_t from, std::size_t count) {
    // FitSine takes the frequency in cycles per sample, so 440 Hz at an 8000 Hz output is 0.055.
    // Only channel 0 is measured.
    return FitSine(audio.channel(0, from, count), kToneHz / audio.rate).amplitude;
}

} // namespace

class SoundCorrectionTest : public QObject {
    Q_OBJECT

private slots:
    void refusedWithoutCassetteForAc3AndOtherKinds();
    void slidersReachThePlayingGraphAndCancelRestores();
    void okKeepsTheSettingsForTheSettingsFile();
    void dialogShowsItsControls();
};

void SoundCorrectionTest::refusedWithoutCassetteForAc3AndOtherKinds() {
    // Each case pairs a file kind with the message the menu command must show, or with an empty
    // message when the dialog must open instead.
    struct Case {
        const char* audioName; // none: no cassette
        QString message;       // empty: the dialog opens
        std::function<bool(const QString&)> write;
    };
    const std::vector<Case> cases = {
        {nullptr, kSoundCorrectionNoCassette, {}},
        {"a.ac3", kSoundCorrectionAc3, WriteAc3File},
        // Any other extension is played by automatic rendering (a WAV inside).
        {"a.ogg", kSoundCorrectionOther, {}},
        {"a.wav", QString(), {}},
        {"a.mp3", QString(), [](const QString& path) { return WriteMp3File(path, 1); }},
    };
    for (const Case& c : cases) {
        // A fresh environment per case keeps the messages and dialog handlers of one case away
        // from the next.
        UiEnvironment env;
        QString cassette;
        if (c.audioName) {
            cassette = OneFileCassette(env.work() + "/tapes", c.audioName, 1, c.write);
            // An empty path means no encoder exists for that kind. The case is skipped with a
            // warning rather than failing the test.
            if (cassette.isEmpty()) {
                qWarning("no encoder for %s: case left out", c.audioName);
                continue;
            }
        }
        RunningApp run(cassette);
        // Cases with a cassette must have a loaded graph first, so a refusal can only come from
        // the file kind and not from a failed load.
        QVERIFY2(!c.audioName || run.state().graphReadable(), c.audioName);
        bool opened = false;
        // The handler answers any dialog at once with Rejected. The flag opened records whether
        // that dialog was the sound-correction one.
        env.dialogs.dialogs.push_back([&](QDialog& dialog) {
            opened = qobject_cast<CEqualization*>(&dialog) != nullptr;
            return int(QDialog::Rejected);
        });
        // Emitting aboutToShow lets the frame refresh its menu states as when the user opens the
        // menu. The item stays enabled in every case; refusals arrive as messages.
        emit run.frame().menus().defaults->aboutToShow();
        QVERIFY(run.frame().menus().soundCorrection->isEnabled());
        run.frame().menus().soundCorrection->trigger();
        if (c.message.isEmpty()) {
            QVERIFY2(opened, c.audioName);
            QVERIFY(env.messages.shown.empty());
        } else {
            QVERIFY(!opened);
            QCOMPARE(env.messages.texts(), QStringList{c.message});
            // Each refusal is a single message with the information icon.
            QCOMPARE(env.messages.shown.front().icon, MessageIcon::Information);
        }
    }
}

// The gain slider moved to +12 dB at the tone's frequency while the file plays: the output
// rises by 12 dB; Cancel brings back the settings and the tone's level.
void SoundCorrectionTest::slidersReachThePlayingGraphAndCancelRestores() {
    UiEnvironment env;
    QDir().mkpath(env.dataFolder());
    IniFile ini(env.settingsFile());
    // Written before start so the program begins from known settings. 1296578 is 2^12.96578, about
    // 8000 Hz, far from the 440 Hz tone, and gain 0 leaves the tone unchanged.
    ini.writeInt("equalization", "center", 1296578);
    ini.writeInt("equalization", "gain", 0);
    ini.writeInt("equalization", "bandwidth", 36);
    // Output goes to a capture sink that the test reads from.
    EnvironmentOverride sink("REELHOUSE_AUDIO_SINK", CaptureSinkDescription(false, 4));
    // Thirty seconds outlasts every pull: 2 s, then about 4.1 s plus 3 s, then about 4.1 s plus 2
    // s, about 15 s in all.
    const QString cassette = OneFileCassette(env.work() + "/tapes", "a.wav", 30);
    RunningApp run(cassette);
    QVERIFY(run.state().graphReadable());
    const EqualizerSettings before = run.state().settings.equalizer;

    CapturedAudio audio;
    std::size_t changedAt = 0, restoredAt = 0;
    QString status;
    EqualizerSettings during;
    env.dialogs.dialogs.push_back([&](QDialog& d) {
        auto& dialog = static_cast<CEqualization&>(d);
        // Play is started from inside the dialog so the slider moves act on a running graph.
        QTest::mouseClick(dialog.playButton(), Qt::LeftButton);
        GstElement* capture = FindCaptureSink(PipelineOf(run.state().graph));
        auto pullTo = [&](std::size_t frames) {
            // A false from PullInto ends the wait instead of looping. processEvents lets the
            // program's own timers and signals run while the handler holds the modal dialog.
            while (audio.frames() < frames && PullInto(capture, audio, 5000))
                QCoreApplication::processEvents();
        };
        pullTo(2 * kRate);
        dialog.centerSlider()->setValue(kToneCenter);
        dialog.bandwidthSlider()->setValue(12);
        // With the centre on the tone and gain at +12, the tone should come out 12 dB louder.
        dialog.gainSlider()->setValue(12);
        // Read right after the last slider move; "OK" is EqualizerResultText(2).
        status = dialog.statusLabel()->text();
        during = run.state().settings.equalizer;
        // 4 × 8192 = 32768 frames, about 4.1 s at 8000 Hz. They are skipped so the measured
        // stretch starts only after audio queued before the change has drained.
        changedAt = audio.frames() + 4 * 8192; // past what the queues hold
        pullTo(changedAt + 3 * kRate);
        // Escape cancels the dialog, which must put back the settings and the sound while playback
        // goes on.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        restoredAt = audio.frames() + 4 * 8192;
        pullTo(restoredAt + 2 * kRate);
        QTest::mouseClick(dialog.stopButton(), Qt::LeftButton);
        gst_object_unref(capture);
        // After Escape this is Rejected. trigger() below returns only once this handler has
        // returned.
        return dialog.result();
    });
    run.frame().menus().soundCorrection->trigger();
    QCOMPARE(status, QStringLiteral("OK"));
    QCOMPARE(during.center, kToneCenter);
    QCOMPARE(during.gain, 12);
    QCOMPARE(during.bandwidth, 12);
    QCOMPARE(run.state().graph.QueryTransportState(), TransportState::Stopped);
    // Confirms the pulls did not stop early on a PullInto failure, so every window measured below
    // holds captured audio.
    QVERIFY(audio.frames() >= restoredAt + 2 * kRate);
    // Samples from second 1 to second 2, before any slider moves; the first second is not used.
    const double early = ToneAmplitude(audio, kRate, kRate);
    const double raised = ToneAmplitude(audio, changedAt, 2 * kRate);
    const double restored = ToneAmplitude(audio, restoredAt, kRate);
    // The raised level must be 12 dB above early within 0.5 dB; the restored level must be within
    // 0.1 dB of early.
    QVERIFY2(std::abs(Db(raised / early) - 12) < 0.5,
             qPrintable(QString::number(Db(raised / early))));
    QVERIFY2(std::abs(Db(restored / early)) < 0.1,
             qPrintable(QString::number(Db(restored / early))));

    const EqualizerSettings after = run.state().settings.equalizer;
    QCOMPARE(after.center, before.center);
    QCOMPARE(after.gain, before.gain);
    QCOMPARE(after.bandwidth, before.bandwidth);
}

void SoundCorrectionTest::okKeepsTheSettingsForTheSettingsFile() {
    UiEnvironment env;
    RunningApp run(env.demo().path);
    env.dialogs.dialogs.push_back([&](QDialog& d) {
        auto& dialog = static_cast<CEqualization&>(d);
        // Every slider goes to an end (lowest centre, lowest gain, narrowest bandwidth), so the
        // stored values differ from the defaults.
        dialog.centerSlider()->setValue(kCenterMinimum);
        dialog.gainSlider()->setValue(-15);
        dialog.bandwidthSlider()->setValue(1);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        return dialog.result();
    });
    run.frame().menus().soundCorrection->trigger();
    const EqualizerSettings kept = run.state().settings.equalizer;
    QCOMPARE(kept.center, kCenterMinimum);
    QCOMPARE(kept.gain, -15);
    QCOMPARE(kept.bandwidth, 1);
    // Closing writes the settings file. The reads below default to 0, so a missing key fails the
    // compares for gain and centre.
    QVERIFY(run.close());
    IniFile ini(env.settingsFile());
    QCOMPARE(ini.readInt("equalization", "center", 0), kCenterMinimum);
    QCOMPARE(ini.readInt("equalization", "gain", 0), -15);
    QCOMPARE(ini.readInt("equalization", "bandwidth", 0), 1);
}

void SoundCorrectionTest::dialogShowsItsControls() {
    UiEnvironment env;
    RunningApp run(env.demo().path);
    CEqualization dialog(run.state().settings.equalizer, run.state().graph, run.app().transport());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("音質補正"));
    QCOMPARE(dialog.centerSlider()->minimum(), 632193);
    QCOMPARE(dialog.centerSlider()->maximum(), 1396570);
    // The default centre from the settings, 2^12.96578 ≈ 8000 Hz.
    QCOMPARE(dialog.centerSlider()->value(), 1296578);
    QCOMPARE(dialog.gainSlider()->minimum(), -15);
    QCOMPARE(dialog.gainSlider()->maximum(), 15);
    // A tick every 15 steps marks -15, 0 and +15, where the "-", "0" and "+" labels stand.
    QCOMPARE(dialog.gainSlider()->tickInterval(), 15);
    QVERIFY(dialog.gainSlider()->tickPosition() != QSlider::NoTicks);
    QCOMPARE(dialog.bandwidthSlider()->minimum(), 1);
    QCOMPARE(dialog.bandwidthSlider()->maximum(), 36);
    QStringList captions;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        captions << label->text();
    // Each caption is looked up among all QLabel texts, so label order and layout do not matter.
    for (const char* caption :
         {"中心周波数", "80Hz", "16kHz", "ゲイン", "-", "0", "+", "帯域幅", "min", "3oct"})
        QVERIFY2(captions.contains(QString::fromUtf8(caption)), caption);
    QVERIFY(captions.contains(QStringLiteral(
        "カセットデッキからのアナログ出力の音と、それをデジタル化したWAVファイルを再生した時の音の"
        "差"
        "異を補正します．\nスライダーつまみを動かしてから微妙に時間をおいて結果が出るのでご注意くだ"
        "さい．")));
    // Empty until a slider moves.
    QCOMPARE(dialog.statusLabel()->text(), QString());
    QCOMPARE(EqualizerResultText(0), QStringLiteral("×"));
    QCOMPARE(EqualizerResultText(1), QStringLiteral("FALSE"));
    QCOMPARE(EqualizerResultText(2), QStringLiteral("OK"));
    // A graph without the equaliser (released here): the setting changes, the label says so.
    run.state().graph.ReleasePlaybackGraph();
    // After the release the move still reaches the settings, but the label reports ×, which is
    // EqualizerResultText(0).
    dialog.gainSlider()->setValue(3);
    QCOMPARE(dialog.statusLabel()->text(), QStringLiteral("×"));
    QCOMPARE(run.state().settings.equalizer.gain, 3);
}

QTEST_MAIN(SoundCorrectionTest)
#include "SoundCorrectionTest.moc"
