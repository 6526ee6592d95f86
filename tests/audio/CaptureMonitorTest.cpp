/*
 * Tests the capture monitor graph, which meters a live audio input without playing it back. Each
 * test reads its input from a live sine test source set through the REELHOUSE_AUDIO_SOURCE
 * environment override. The first test builds the graph and checks that its only sink is a fake
 * sink. It then checks that the input's peaks reach the shared peak levels, and keep doing so
 * while a playback graph of another format exists. The second test checks that an unusable source
 * leaves no graph. The third switches the VU source between input, none and playback, and checks
 * which graph holds the meter callback after each switch.
 */
#include "AudioTestSupport.h"
#include "audio/CaptureMonitorGraph.h"
#include "audio/LevelMeter.h"
#include "audio/PlaybackGraph.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace reelhouse {
// Gives the tests the capture graph's GStreamer pipeline, which they search as a bin.
_GstElement* PipelineOf(const CaptureMonitorGraph& graph);
}

namespace {

// At volume 0.5 the peaks expected below are about 0.5 × 32767 = 16383.
constexpr const char* kTestInput =
    "audiotestsrc is-live=true wave=sine freq=440 volume=0.5 samplesperbuffer=441";

class CaptureMonitorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
    // Set for each test's lifetime, so every graph built in a test reads this source unless the
    // test overrides it.
    EnvironmentOverride input{"REELHOUSE_AUDIO_SOURCE", kTestInput};
};

// Every sink of the graph, with its factory's class.
QStringList SinkClasses(GstElement* pipeline) {
    QStringList classes;
    // The recursive iterator descends into nested bins, so sinks inside sub-bins are found too;
    // the bins themselves are filtered out below.
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    // The loop ends on any result other than OK, including a resync or an error, so a pipeline
    // that changes during the walk can yield a partial list.
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        GstElement* sink = GST_ELEMENT(g_value_get_object(&item));
        // Only leaf elements flagged as sinks count, each listed by its factory's class metadata;
        // the first test expects exactly one "Sink".
        if (!GST_IS_BIN(sink) && GST_OBJECT_FLAG_IS_SET(sink, GST_ELEMENT_FLAG_SINK))
            classes << gst_element_class_get_metadata(GST_ELEMENT_GET_CLASS(sink),
                                                      GST_ELEMENT_METADATA_KLASS);
        // Resetting drops the reference the iterator stored in item before the next fill.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return classes;
}

// The global meter format starts out as mono 8-bit here, so a stereo 16-bit result proves that
// Build for the input set it.
TEST_F(CaptureMonitorTest, MetersTheInputAndNeverPlaysItBack) {
    CaptureMonitorGraph capture;
    // bufferUnit is 100 on a new graph and 50 after building for the audio input.
    EXPECT_EQ(capture.bufferUnit, 100);
    SetCurrentMeterFormat({1, 8});
    ASSERT_TRUE(capture.Build(VuSource::AudioInput));
    EXPECT_EQ(capture.bufferUnit, 50);
    EXPECT_FALSE(capture.mixLevelFlag);
    EXPECT_EQ(CurrentMeterFormat(), (MeterFormat{2, 16}));
    EXPECT_TRUE(capture.callbackAttached());
    // Any audio output sink would add a second class to this list.
    EXPECT_EQ(SinkClasses(PipelineOf(capture)), QStringList{"Sink"}) << "a fake sink only";
    // gst_bin_get_by_name returns a new reference, which is why it is released.
    GstElement* source = gst_bin_get_by_name(GST_BIN(PipelineOf(capture)), "Source Audio");
    EXPECT_NE(source, nullptr);
    gst_object_unref(source);

    // Clearing first means the wait only succeeds on peaks written after Run.
    ThePeakLevels().clear();
    ASSERT_TRUE(capture.Run());
    ASSERT_TRUE(WaitUntil([] { return ThePeakLevels().left.load() > 0; }, 5000));
    // Both channels read about 16383, because the input is metered as stereo 16-bit.
    EXPECT_NEAR(ThePeakLevels().left.load(), 16383, 200);
    EXPECT_NEAR(ThePeakLevels().right.load(), 16383, 200);

    // A playback graph of another format does not change how the input is read.
    QTemporaryDir dir;
    // An 8-bit mono file, so its format differs from the input's.
    WavFormat wavFormat;
    wavFormat.bits = 8;
    wavFormat.channels = 1;
    wavFormat.seconds = 0.2;
    WriteSineWav(dir.filePath("mono8.wav"), wavFormat);
    PlaybackGraph playback;
    GraphBuildContext context;
    context.meterBranch = true;
    context.vuSource = VuSource::AudioInput;
    // With the VU source on the input, building the playback meter branch switches the global
    // format to the file's mono 8-bit but leaves the playback callback detached.
    ASSERT_TRUE(playback.BuildPlaybackGraph(dir.filePath("mono8.wav"), context).usable);
    EXPECT_EQ(CurrentMeterFormat(), (MeterFormat{1, 8}));
    EXPECT_FALSE(playback.meterCallbackAttached());
    ThePeakLevels().clear();
    ASSERT_TRUE(WaitUntil([] { return ThePeakLevels().left.load() > 0; }, 5000));
    // The capture graph still reports about 16383 although the global format now says mono 8-bit,
    // so it reads the input in its own format.
    EXPECT_NEAR(ThePeakLevels().left.load(), 16383, 200);
    capture.Release();
    // The second release must be harmless.
    capture.Release();
    EXPECT_FALSE(capture.built());
    // The meter format is global, so later tests need the stereo 16-bit default back.
    SetCurrentMeterFormat({2, 16});
}

TEST_F(CaptureMonitorTest, NoInputMeansNoGraph) {
    // Declared after the fixture's override, so this element name replaces the test source for
    // this test.
    EnvironmentOverride broken("REELHOUSE_AUDIO_SOURCE", "nosuchsourceelement");
    CaptureMonitorGraph capture;
    EXPECT_FALSE(capture.Build(VuSource::AudioInput));
    EXPECT_FALSE(capture.built());
    EXPECT_FALSE(capture.callbackAttached());
    // Without a built graph, Run refuses.
    EXPECT_FALSE(capture.Run());
}

TEST_F(CaptureMonitorTest, SwitchingTheVuSource) {
    QTemporaryDir dir;
    WavFormat wavFormat;
    wavFormat.seconds = 2;
    WriteSineWav(dir.filePath("tone.wav"), wavFormat);
    // With sync=true the fake sink plays in real time, so playback keeps feeding peaks through the
    // steps instead of ending at once.
    EnvironmentOverride sink("REELHOUSE_AUDIO_SINK", "fakesink sync=true");
    PlaybackGraph playback;
    GraphBuildContext context;
    context.meterBranch = true;
    ASSERT_TRUE(playback.BuildPlaybackGraph(dir.filePath("tone.wav"), context).usable);
    CaptureMonitorGraph capture;
    // Built for the playback source, the capture graph exists but does not meter.
    ASSERT_TRUE(capture.Build(VuSource::Playback));
    EXPECT_FALSE(capture.callbackAttached());
    ASSERT_TRUE(capture.Run());
    ASSERT_TRUE(playback.Run());

    // Each step names the source to switch to and which graph must hold the meter callback
    // afterwards; no step attaches both.
    struct Step {
        VuSource source;
        bool playbackAttached;
        bool captureAttached;
    } steps[] = {{VuSource::AudioInput, false, true},
                 {VuSource::None, false, false},
                 {VuSource::Playback, true, false},
                 {VuSource::AudioInput, false, true}};
    for (const Step& step : steps) {
        // A nonzero marker that the switch must clear.
        ThePeakLevels().left.store(12345);
        QElapsedTimer timer;
        timer.start();
        SwitchVuSource(step.source, &playback, &capture);
        // Each switch takes at least 50 ms.
        EXPECT_GE(timer.elapsed(), 50);
        EXPECT_EQ(playback.meterCallbackAttached(), step.playbackAttached);
        EXPECT_EQ(capture.callbackAttached(), step.captureAttached);
        if (step.source == VuSource::None) {
            // 100 ms of events give a stray callback time to write.
            WaitUntil([] { return false; }, 100);
            EXPECT_EQ(ThePeakLevels().left.load(), 0) << "cleared and nothing feeds it";
        } else {
            // The switch cleared the 12345 marker, so a positive peak here comes from the newly
            // attached callback.
            EXPECT_TRUE(WaitUntil([] { return ThePeakLevels().left.load() > 0; }, 5000));
        }
    }
    // Without either graph the switch only clears the peaks.
    ThePeakLevels().left.store(7);
    SwitchVuSource(VuSource::Playback, nullptr, nullptr);
    EXPECT_EQ(ThePeakLevels().left.load(), 0);
}

} // namespace
