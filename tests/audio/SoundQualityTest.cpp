// Measurements on the output samples of real graphs: tape speed, equaliser, volume, balance and
// channel modes. The output is captured by an appsink named "capture" standing in for the sink.
#include "AudioTestSupport.h"
#include "ScriptedSeams.h"
#include "audio/PlaybackGraph.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace reelhouse {
// Gives the tests the GStreamer pipeline inside a PlaybackGraph, which FindCaptureSink then
// searches for the appsink named capture.
_GstElement* PipelineOf(const PlaybackGraph& graph);
}

namespace {

// Converts an amplitude ratio to decibels, e.g. 0.5 gives about -6.02 dB and 0.001 gives -60 dB; a
// ratio of 0 gives minus infinity, which passes every "at most" limit below.
double Db(double ratio) {
    return 20 * std::log10(ratio);
}

// Pitch is in thousandths of an octave: 1000 doubles the rate, 263 gives 2^0.263, about 1.2, and
// -300 gives about 0.81.
double PitchRate(int pitch) {
    return std::pow(2.0, pitch / 1000.0);
}

class SoundQualityTest : public ::testing::Test {
protected:
    // Runs once for the suite, before any graph is built.
    static void SetUpTestSuite() { EnsureApplication(); }

    // Each call writes a fresh numbered file (tone1.wav, tone2.wav and so on) in the fixture's
    // temporary directory, so several tones in one test never overwrite each other.
    QString Wav(const WavFormat& wavFormat) {
        const QString path = dir.filePath(QString("tone%1.wav").arg(++files));
        WriteSineWav(path, wavFormat);
        return path;
    }

    // Builds, runs and captures the whole output (the sink never holds the graph back).
    CapturedAudio PlayAll(PlaybackGraph& graph, const QString& path,
                          const std::function<void(PlaybackGraph&)>& before = {},
                          const GraphBuildContext& context = {}) {
        // The override lasts only for this call and is in place before the build, so the graph
        // built here gets the capture sink described by these arguments.
        EnvironmentOverride sink("REELHOUSE_AUDIO_SINK", CaptureSinkDescription(false, 0));
        CapturedAudio audio;
        // An unusable build returns an empty capture, which then fails the callers' frame-count
        // and spectrum checks instead of crashing here.
        if (!graph.BuildPlaybackGraph(path, context).usable)
            return audio;
        // The callback runs between the build and Run; the first test's comment notes that what
        // prerolled before such a setting still went through with the earlier value.
        if (before)
            before(graph);
        graph.Run();
        GstElement* capture = FindCaptureSink(PipelineOf(graph));
        // Pulls until PullInto reports nothing more within its 5000 wait, taking everything the
        // graph produced.
        while (PullInto(capture, audio, 5000)) {
        }
        // The element found in the pipeline is released here once the capture is complete.
        gst_object_unref(capture);
        return audio;
    }

    // Plays through a sink that holds the graph back, makes the change while it streams after
    // half a second of output and captures the rest; changedAt is a frame surely after it.
    CapturedAudio PlayWithChange(const QString& path,
                                 const std::function<void(PlaybackGraph&)>& change,
                                 std::size_t& changedAt) {
        // Unlike PlayAll, this passes 4 as the second argument; per the comment above, that sink
        // holds the graph back while it streams.
        EnvironmentOverride sink("REELHOUSE_AUDIO_SINK", CaptureSinkDescription(false, 4));
        PlaybackGraph graph;
        CapturedAudio audio;
        if (!graph.BuildPlaybackGraph(path, {}).usable || !graph.Run())
            return audio;
        GstElement* capture = FindCaptureSink(PipelineOf(graph));
        // 22050 frames is half a second at 44100 Hz; a pull brings a whole buffer, so the count
        // can end a little past it.
        while (audio.frames() < 22050 && PullInto(capture, audio, 5000)) {
        }
        // 4 * 8192 = 32768 frames, about 0.74 s; with 22050 frames pulled, changedAt is 54818, so
        // the window the tests measure from there starts well after the change.
        changedAt = audio.frames() + 4 * 8192; // past what the queues hold
        change(graph);
        while (PullInto(capture, audio, 5000)) {
        }
        gst_object_unref(capture);
        return audio;
    }

    // Holds the generated WAV files; QTemporaryDir removes them when the fixture is destroyed.
    QTemporaryDir dir;
    ScriptedMessages messages;
    int files = 0;
};

TEST_F(SoundQualityTest, PitchRaisesTheToneLikeAFasterTape) {
    WavFormat wavFormat;
    wavFormat.seconds = 3;
    PlaybackGraph graph;
    const CapturedAudio audio = PlayAll(
        graph, Wav(wavFormat), [](PlaybackGraph& g) { ASSERT_TRUE(g.SetRate(PitchRate(263))); });
    ASSERT_EQ(audio.rate, 44100);
    // What prerolled before the rate was set went through at rate 1.
    EXPECT_NEAR(double(audio.frames()), 3 * 44100 / PitchRate(263), 2048);
    const Spectrum s = AnalyseSpectrum(audio.channel(0, 8192), audio.rate);
    // The 1000 Hz tone read about 1.2 times as fast should peak at 1200 Hz, and every other
    // component must stay 60 dB down.
    EXPECT_NEAR(s.peakHz, 1200.0, 1.0);
    EXPECT_LE(s.worstOtherDb, -60.0);
    ASSERT_FALSE(audio.segments.empty());
    // Each segment pairs a frame with the applied rate; the last one must carry the rate that was
    // set.
    EXPECT_NEAR(audio.segments.back().second, PitchRate(263), 1e-9) << "applied rate";
}

TEST_F(SoundQualityTest, PitchChangeWhilePlayingLeavesNoBreak) {
    WavFormat wavFormat;
    wavFormat.seconds = 4;
    const QString path = Wav(wavFormat);
    // Covers speeding up from 1, slowing back to 1, and a jump between two rates other than 1.
    for (auto [from, to] : {std::pair{0, 263}, std::pair{263, 0}, std::pair{-300, 500}}) {
        EnvironmentOverride sink("REELHOUSE_AUDIO_SINK", CaptureSinkDescription(false, 4));
        PlaybackGraph graph;
        ASSERT_TRUE(graph.BuildPlaybackGraph(path, {}).usable);
        // The starting rate is set before Run, so the whole first second already plays at it.
        graph.SetRate(PitchRate(from));
        ASSERT_TRUE(graph.Run());
        GstElement* capture = FindCaptureSink(PipelineOf(graph));
        CapturedAudio audio;
        // One second of output at the old rate before changing it while the graph streams.
        while (audio.frames() < 44100 && PullInto(capture, audio, 5000)) {
        }
        graph.SetRate(PitchRate(to)); // live: the graph is streaming, held by the sink's queue
        while (PullInto(capture, audio, 5000)) {
        }
        gst_object_unref(capture);
        // The change shows as a new segment with the new applied rate; around it the output must
        // be the old tone up to the change and the new tone after it, with nothing else.
        ASSERT_GE(audio.segments.size(), 2u);
        EXPECT_NEAR(audio.segments.back().second, PitchRate(to), 1e-9);
        const std::size_t change = audio.segments.back().first;
        // The fit before the change needs 4000 whole frames ahead of it.
        ASSERT_GT(change, 4000u);
        // Frequencies in cycles per frame, e.g. 1000 * 1.2 / 44100, about 0.0272 for pitch 263.
        const double f1 = 1000 * PitchRate(from) / 44100, f2 = 1000 * PitchRate(to) / 44100;
        const SineFit before = FitSine(audio.channel(0, change - 4000, 4000), f1);
        const SineFit after = FitSine(audio.channel(0, change, 4000), f2);
        // The largest residual must be 60 dB below the fitted amplitude, i.e. under a thousandth
        // of it on both sides of the change.
        EXPECT_LE(Db(before.maxResidual / before.amplitude), -60) << from << " -> " << to;
        EXPECT_LE(Db(after.maxResidual / after.amplitude), -60) << from << " -> " << to;
        // The level must not move by more than 0.05 dB across the change.
        EXPECT_NEAR(Db(after.amplitude / before.amplitude), 0, 0.05);
        // Continuity: the old tone carried one frame on meets the new one at the change.
        const double w1 = 2 * std::numbers::pi * f1;
        // The phase of the old tone advanced by 4000 frames from the start of its window is where
        // it would be at the change frame.
        const double lastPhase = before.phase + w1 * 4000;
        // Compares the two sines' unit values at the change frame; -60 dB means a step of at most
        // 0.001.
        const double jump = std::abs(std::sin(lastPhase) - std::sin(after.phase));
        EXPECT_LE(Db(jump), -60) << from << " -> " << to;
    }
}

TEST_F(SoundQualityTest, PositionStaysInFileTimeAtAnotherRate) {
    WavFormat wavFormat;
    wavFormat.seconds = 14;
    wavFormat.channels = 1;
    const QString path = Wav(wavFormat);
    // A synchronised fakesink plays in real time, so wall-clock time measures how far the file has
    // advanced.
    EnvironmentOverride sink("REELHOUSE_AUDIO_SINK", "fakesink sync=true");
    PlaybackGraph graph;
    ASSERT_TRUE(graph.BuildPlaybackGraph(path, {}).usable);
    ASSERT_TRUE(graph.SetRate(1.2));
    QElapsedTimer clock;
    ASSERT_TRUE(graph.Run());
    clock.start();
    // Waits about 10 seconds of wall-clock time, giving up after 11.
    WaitUntil([&] { return clock.elapsed() >= 10000; }, 11000);
    const MediaTime position = graph.CurrentPosition();
    // File seconds are wall seconds times the rate, e.g. 10.0 s at 1.2 gives 12.0 s.
    const double expected = clock.elapsed() / 1000.0 * 1.2;
    // MediaTime counts 1e7 units per second, as the 14e7 duration of the 14 s file shows; the
    // position must match the measured time within 50 ms.
    EXPECT_NEAR(position / 1e7, expected, 0.05);
    EXPECT_NEAR(position / 1e7, 12.0, 0.1);
    EXPECT_NEAR(double(graph.Duration()), 14e7, 1e3) << "the duration is the file's";
}

TEST_F(SoundQualityTest, EqualiserResponseAtItsCentre) {
    for (double hz : {80.0, 1000.0, 8000.0}) {
        WavFormat wavFormat;
        wavFormat.seconds = 1.5;
        wavFormat.channels = 1;
        // A low level keeps the +15 dB case in range: 0.05 times 10^(15/20) is about 0.28.
        wavFormat.amplitude = 0.05;
        wavFormat.frequencies = {hz};
        const QString path = Wav(wavFormat);
        for (int gain : {-15, -6, 6, 15}) {
            GraphBuildContext context;
            // The centre is 100000 times log2 of the frequency, so 1000 Hz gives 996578 and 80 Hz
            // gives 632193.
            context.equalizer.center = int(std::lround(100000 * std::log2(hz)));
            context.equalizer.bandwidth = 36;
            context.equalizer.gain = gain;
            PlaybackGraph graph;
            const CapturedAudio audio = PlayAll(graph, path, {}, context);
            ASSERT_GT(audio.frames(), 44100u) << hz << " Hz " << gain << " dB";
            // Fits the second half-second (frames 22050 to 44100), after the first half-second has
            // settled.
            const SineFit fit = FitSine(audio.channel(0, 22050, 22050), hz / 44100);
            // At its centre the band must change the level by its gain within 0.5 dB, e.g. +6 dB
            // turns 0.05 into about 0.1.
            EXPECT_NEAR(Db(fit.amplitude / 0.05), gain, 0.5) << hz << " Hz " << gain << " dB";
        }
    }
}

TEST_F(SoundQualityTest, EqualiserChangesLive) {
    WavFormat wavFormat;
    wavFormat.seconds = 2;
    wavFormat.channels = 1;
    wavFormat.amplitude = 0.05;
    std::size_t changedAt = 0;
    const CapturedAudio audio = PlayWithChange(
        Wav(wavFormat),
        [](PlaybackGraph& g) {
            // 996578 is the 1000 Hz centre as computed in the previous test, and the +12 dB
            // expected below is the boost this change must produce.
            EXPECT_EQ(g.ApplyEqualizer({996578, 12, 12}), 2);
        },
        changedAt);
    ASSERT_GT(audio.frames(), changedAt + 8820);
    // The early window, 0.1 s to 0.2 s into the output, comes well before the change made at half
    // a second.
    const SineFit early = FitSine(audio.channel(0, 4410, 4410), 1000.0 / 44100);
    const SineFit late = FitSine(audio.channel(0, changedAt, 8820), 1000.0 / 44100);
    EXPECT_NEAR(Db(late.amplitude / early.amplitude), 12, 0.5);
}

TEST_F(SoundQualityTest, VolumeAndBalanceInHundredthsOfDecibels) {
    WavFormat wavFormat;
    wavFormat.seconds = 1;
    wavFormat.amplitude = 0.5;
    const QString path = Wav(wavFormat);
    struct Case {
        int volume;
        int balance;
        double leftDb;
        double rightDb;
    } cases[] = {{0, 0, 0, 0},       {-2000, 0, -20, -20}, {0, 600, -6, 0},
                 {0, -1200, 0, -12}, {-600, 600, -12, -6}, {0, 10000, -400, 0}};
    for (const Case& c : cases) {
        PlaybackGraph graph;
        const CapturedAudio audio = PlayAll(graph, path, [&](PlaybackGraph& g) {
            g.SetVolume(c.volume);
            g.SetBalance(c.balance);
        });
        // The tone's amplitude of 0.5 is the 0 dB reference in the float output.
        const double reference = 0.5 * 32768 / 32768; // F32 output in full-scale units
        for (int ch : {0, 1}) {
            const SineFit fit = FitSine(audio.channel(ch, 4410, 22050), 1000.0 / 44100);
            const double expected = ch == 0 ? c.leftDb : c.rightDb;
            // Expected levels under -200 dB mark a muted side, checked as an amplitude under 1e-6
            // since its decibel value is not finite.
            if (expected < -200)
                EXPECT_LT(fit.amplitude, 1e-6);
            else
                EXPECT_NEAR(Db(fit.amplitude / reference), expected, 0.05)
                    << c.volume << "/" << c.balance << " channel " << ch;
        }
    }
    PlaybackGraph graph;
    const CapturedAudio silent =
        PlayAll(graph, path, [](PlaybackGraph& g) { g.SetVolume(-10000); });
    double loudest = 0;
    for (float s : silent.samples)
        loudest = std::max(loudest, double(std::abs(s)));
    EXPECT_EQ(loudest, 0.0) << "-10000 is silence";
}

TEST_F(SoundQualityTest, VolumeChangeIsHeardWithinOneTick) {
    WavFormat wavFormat;
    wavFormat.seconds = 3;
    wavFormat.channels = 1;
    const QString path = Wav(wavFormat);
    EnvironmentOverride sink("REELHOUSE_AUDIO_SINK", CaptureSinkDescription(true, 0));
    PlaybackGraph graph;
    ASSERT_TRUE(graph.BuildPlaybackGraph(path, {}).usable);
    ASSERT_TRUE(graph.Run());
    MediaTime commandTime = 0;
    // The transport's tick applies a command when it finds the position at or past its time.
    ASSERT_TRUE(WaitUntil(
        [&] {
            commandTime = graph.CurrentPosition();
            // Waits until the file position reaches 1.2 s (12'000'000 units of 100 ns) and keeps
            // that position as the command time.
            return commandTime >= 12'000'000;
        },
        10000));
    graph.SetVolume(-2000);
    // Lets the file play on to 2.0 s so the quieter part is captured, then stops and drains with a
    // short wait.
    WaitUntil([&] { return graph.CurrentPosition() >= 20'000'000; }, 10000);
    graph.Stop();
    GstElement* capture = FindCaptureSink(PipelineOf(graph));
    CapturedAudio audio;
    while (PullInto(capture, audio, 200)) {
    }
    gst_object_unref(capture);
    // The file time of the first 10-ms window that is quieter by 15 dB or more.
    GstClockTime quietFrom = GST_CLOCK_TIME_NONE;
    // streamTimes pairs each buffer's first frame with its stream time in nanoseconds; the loop
    // ends at the first quiet window found.
    for (std::size_t b = 0; b < audio.streamTimes.size() && quietFrom == GST_CLOCK_TIME_NONE; ++b) {
        const auto [frame, time] = audio.streamTimes[b];
        // A buffer ends where the next begins, or at the end of the capture for the last one.
        const std::size_t end =
            b + 1 < audio.streamTimes.size() ? audio.streamTimes[b + 1].first : audio.frames();
        // 441 frames is 10 ms at 44100 Hz; a partial window at a buffer's end is skipped.
        for (std::size_t at = frame; at + 441 <= end; at += 441) {
            double peak = 0;
            for (double v : audio.channel(0, at, 441))
                peak = std::max(peak, std::abs(v));
            // 15 dB below the 0.5 tone is about 0.089; the -20 dB volume brings the peak to 0.05,
            // under it.
            if (peak < 0.5 * std::pow(10, -15 / 20.0)) {
                // Adds the window's offset in the buffer as nanoseconds, e.g. 441 frames after the
                // buffer start adds 10 ms.
                quietFrom = time + (at - frame) * GST_SECOND / 44100;
                break;
            }
        }
    }
    ASSERT_NE(quietFrom, GST_CLOCK_TIME_NONE) << "the volume never changed";
    // Dividing nanoseconds by 100 gives MediaTime units; e.g. quiet at 1.25 s with the command at
    // 1.2 s is 0.05 s late.
    const double lateBy = (double(quietFrom) / 100 - double(commandTime)) / 1e7;
    EXPECT_LE(lateBy, 0.1) << "later than one tick";
    // Allows the quiet to start up to 0.05 s before the command time.
    EXPECT_GE(lateBy, -0.05);
}

TEST_F(SoundQualityTest, ChannelModesInBothWavChains) {
    WavFormat wavFormat;
    wavFormat.seconds = 1;
    // The left channel carries the 1000 Hz tone and the right one no tone, as mode 0's expected
    // right level of 0 shows.
    wavFormat.frequencies = {1000, 0};
    const QString path = Wav(wavFormat);
    struct Case {
        int mode;
        double left; // amplitude as a fraction of the left input
        double right;
    } cases[] = {{0, 1, 0}, {1, 0.5, 0.5}, {2, 0, 1}, {3, 0.5, 0.5}, {7, 1, 0}};
    // Outside the visual phase, and through the whole chain with the tee and the meter.
    for (const bool meterBranch : {false, true}) {
        GraphBuildContext context;
        // Runs each mode once without and once with the meter branch.
        context.meterBranch = meterBranch;
        for (const Case& c : cases) {
            PlaybackGraph graph;
            const CapturedAudio audio = PlayAll(
                graph, path, [&](PlaybackGraph& g) { g.SetChannelMode(c.mode); }, context);
            ASSERT_TRUE(graph.channelFilterPresent());
            const SineFit left = FitSine(audio.channel(0, 4410, 22050), 1000.0 / 44100);
            const SineFit right = FitSine(audio.channel(1, 4410, 22050), 1000.0 / 44100);
            // 0.5 is the input tone's amplitude; the fraction in each case scales it.
            EXPECT_NEAR(left.amplitude, 0.5 * c.left, 0.001)
                << "mode " << c.mode << " meter branch " << meterBranch;
            EXPECT_NEAR(right.amplitude, 0.5 * c.right, 0.001)
                << "mode " << c.mode << " meter branch " << meterBranch;
        }
    }
}

TEST_F(SoundQualityTest, ChannelModeChangesWhilePlaying) {
    WavFormat wavFormat;
    wavFormat.seconds = 2;
    wavFormat.frequencies = {1000, 0};
    // This sink holds the graph back, so the mode change happens while it streams.
    EnvironmentOverride sink("REELHOUSE_AUDIO_SINK", CaptureSinkDescription(false, 4));
    PlaybackGraph graph;
    ASSERT_TRUE(graph.BuildPlaybackGraph(Wav(wavFormat), {}).usable);
    ASSERT_TRUE(graph.Run());
    GstElement* capture = FindCaptureSink(PipelineOf(graph));
    CapturedAudio audio;
    while (audio.frames() < 22050 && PullInto(capture, audio, 5000)) {
    }
    // Same margin as PlayWithChange: about 0.74 s of output past the point of the change.
    const std::size_t changedAt = audio.frames() + 4 * 8192; // past what the queues hold
    graph.SetChannelMode(2);                                 // CHANGE
    while (PullInto(capture, audio, 5000)) {
    }
    gst_object_unref(capture);
    ASSERT_GT(audio.frames(), changedAt + 8820);
    const double f = 1000.0 / 44100;
    // Before the change the tone is on the left only; after mode 2 it must be on the right only.
    EXPECT_NEAR(FitSine(audio.channel(0, 4410, 4410), f).amplitude, 0.5, 0.001);
    EXPECT_NEAR(FitSine(audio.channel(1, 4410, 4410), f).amplitude, 0.0, 0.001);
    EXPECT_NEAR(FitSine(audio.channel(0, changedAt, 8820), f).amplitude, 0.0, 0.001);
    EXPECT_NEAR(FitSine(audio.channel(1, changedAt, 8820), f).amplitude, 0.5, 0.001);
}

} // namespace
