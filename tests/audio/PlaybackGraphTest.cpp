/*
 * Tests PlaybackGraph, which builds a GStreamer pipeline for a sound file and names its elements
 * after filters such as WaveParser, ParametricEq and Audio Renderer. The files are generated WAVs,
 * plus MP3, WavPack, AC3, Ogg and Matroska files transcoded when their encoders exist. The tests
 * check the element chain with and without the meter branch, where InfTee feeds an Audio Renderer
 * and a Sample Grabber. They also check the file kind, the meter flag for each WAV format, the
 * problems reported for hidden factories and missing files, the transport primitives, seek
 * flushes, the meter callback, and setting changes made while streaming. Problems come back in the
 * build result; the scripted message box must stay empty.
 */
#include "audio/PlaybackGraph.h"

#include "AudioTestSupport.h"
#include "ScriptedSeams.h"
#include "audio/GstSupport.h"
#include "audio/LevelMeter.h"
#include "platform/Paths.h"
#include "session/CassetteLoading.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace reelhouse {
// Gives the tests the playback graph's pipeline, both to walk its chain and to probe its elements.
_GstElement* PipelineOf(const PlaybackGraph& graph);
}

namespace {

// Reports a fixed 320×240 client area and records the last value passed to setVideoShown. An empty
// shown means the graph never called it, which is distinct from being told false.
class FakeVideoWindow : public VideoWindow {
public:
    // Id 0: there is no native window behind this fake.
    WId videoWindowId() override { return 0; }
    QSize videoClientSize() override { return {320, 240}; }
    void setVideoShown(bool shown) override { this->shown = shown; }
    std::optional<bool> shown;
};

class PlaybackGraphTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }

    QString Path(const QString& name) const { return dir.filePath(name); }

    // Writes a sine WAV in the given format and returns its full path.
    QString Wav(const QString& name, const WavFormat& wavFormat = {}) {
        WriteSineWav(Path(name), wavFormat);
        return Path(name);
    }

    // Encodes a 2 s stereo sine into another format; empty when the encoder is missing.
    QString Encoded(const QString& name, const QByteArray& middle) {
        // A default stereo WAV is written next to the target and piped through the given middle of
        // the launch line.
        const QString source = Wav(name + ".source.wav");
        return Transcode(source, middle, Path(name)) ? Path(name) : QString();
    }

    QString Mp3() { return Encoded("tape.mp3", "audioconvert ! lamemp3enc"); }
    QString WavPack() { return Encoded("tape.wv", "audioconvert ! wavpackenc"); }
    QString Ac3() {
        return Encoded("tape.ac3", "audioconvert ! audioresample ! audio/x-raw,rate=48000 ! "
                                   "avenc_ac3");
    }

    // A short video with sound in Matroska, with whichever video encoder exists.
    QString Video(const QString& name) {
        // Tries the video encoders in order and returns the first file that encodes; every attempt
        // also needs vorbisenc for the sound. The result is empty when no attempt succeeds.
        for (const char* encoder : {"x264enc", "vp8enc", "theoraenc"}) {
            if (!FactoryExists(encoder) || !FactoryExists("vorbisenc"))
                continue;
            // Two branches feed the named matroskamux, which takes both through its request pads;
            // 30 frames at 15/1 is 2 s of video.
            const QByteArray line =
                "videotestsrc num-buffers=30 ! video/x-raw,width=160,height=120,framerate=15/1 ! "
                "videoconvert ! " +
                QByteArray(encoder) + " ! matroskamux name=mux ! filesink location=\"" +
                QFile::encodeName(Path(name)) +
                "\" audiotestsrc num-buffers=90 ! audioconvert ! vorbisenc ! mux.";
            if (RunLaunchLine(line))
                return Path(name);
        }
        return {};
    }

    // Keeps the result's problem and the path so ProblemTexts can phrase that problem later;
    // returns only whether the graph is usable.
    bool Build(PlaybackGraph& graph, const QString& path, bool meterBranch = false,
               VideoWindow* window = nullptr) {
        GraphBuildContext context;
        context.meterBranch = meterBranch;
        context.videoWindow = window;
        const GraphBuildResult result = graph.BuildPlaybackGraph(path, context);
        problem = result.problem;
        builtPath = path;
        return result.usable;
    }

    // What the session tells the user of the last build's problem.
    QStringList ProblemTexts() const {
        // The wording depends on the kind of the stored path, which is why Build remembers the
        // path.
        const QString text = GraphProblemMessage(problem, AudioFileKindOf(StoredPath(builtPath)));
        // An empty text becomes an empty list, so a case with no message compares to {} directly.
        return text.isEmpty() ? QStringList() : QStringList{text};
    }

    // Walks the chain from the element named first; the video test starts at InfTee instead,
    // because the source there is named after the path.
    static QString Chain(const PlaybackGraph& graph, const char* first = "SourceAudio") {
        return ChainFrom(PipelineOf(graph), first);
    }

    QTemporaryDir dir;
    ScriptedMessages messages;
    GraphProblem problem = GraphProblem::None;
    QString builtPath;
};

TEST_F(PlaybackGraphTest, WavChainsOutsideAndInsideTheVisualPhase) {
    const QString path = Wav("side a.wav");
    PlaybackGraph graph;
    ASSERT_TRUE(Build(graph, path));
    // Without the meter branch, the chain runs straight from the source to the renderer.
    EXPECT_EQ(Chain(graph), "SourceAudio → WaveParser → ParametricEq → Panswap → Audio Renderer");
    // The list is not in chain order, and its argument is appended as the last line; an empty
    // argument leaves a trailing newline.
    EXPECT_EQ(graph.ListGraphFilterNames("end"),
              "Panswap\nWaveParser\nParametricEq\nSourceAudio\nAudio Renderer\nend");
    EXPECT_FALSE(graph.hasGrabber());
    EXPECT_EQ(graph.fileKind(), 0);
    EXPECT_TRUE(graph.channelFilterPresent());

    // Rebuilding the same object with the meter branch inserts InfTee, which splits the sound
    // between the renderer and the grabber.
    ASSERT_TRUE(Build(graph, path, true));
    EXPECT_EQ(Chain(graph), "SourceAudio → WaveParser → ParametricEq → Panswap → "
                            "InfTee → {Audio Renderer | Sample Grabber}");
    EXPECT_EQ(graph.ListGraphFilterNames(""), "Panswap\nInfTee\nWaveParser\nParametricEq\n"
                                              "SourceAudio\nSample Grabber\nAudio Renderer\n");
    EXPECT_TRUE(graph.hasGrabber());
    EXPECT_TRUE(graph.channelFilterPresent());
    EXPECT_TRUE(messages.shown.empty());
}

// Kinds 1, 2 and 3 are AC3, MP3 and WavPack. Only the AC3 chain has Panswap, the channel filter,
// and neither of the others has ParametricEq.
TEST_F(PlaybackGraphTest, ChainsOfTheOtherKinds) {
    struct Case {
        QString path;
        QString chain;
        int kind;
    };
    std::vector<Case> cases;
    // A missing encoder drops its case with a gtest-style note instead of skipping the whole test.
    if (const QString ac3 = Ac3(); !ac3.isEmpty())
        cases.push_back({ac3, "SourceAudio → AC3Filter → Panswap → Audio Renderer", 1});
    else
        std::cout << "[ SKIPPED  ] AC3: no avenc_ac3 encoder\n";
    if (const QString mp3 = Mp3(); !mp3.isEmpty())
        cases.push_back(
            {mp3, "SourceAudio → MP3Parser → mpg123 → ParametricEq → Audio Renderer", 2});
    else
        std::cout << "[ SKIPPED  ] MP3: no lamemp3enc encoder\n";
    if (const QString wv = WavPack(); !wv.isEmpty())
        cases.push_back({wv,
                         "SourceAudio → WavPack Audio Splitter → WavPack Audio Decoder → "
                         "ParametricEq → Audio Renderer",
                         3});
    else
        std::cout << "[ SKIPPED  ] WV: no wavpackenc encoder\n";
    for (const Case& c : cases) {
        PlaybackGraph graph;
        ASSERT_TRUE(Build(graph, c.path)) << c.path.toStdString();
        EXPECT_EQ(Chain(graph), c.chain);
        EXPECT_EQ(graph.fileKind(), c.kind);
        EXPECT_EQ(graph.channelFilterPresent(), c.kind == 1);
        // Known as soon as the graph is built (the transport sets END from it), and where the
        // file really ends, but for the MP3 encoder's delay and padding that the decoder trims.
        const MediaTime duration = graph.Duration();
        // Media time counts 100 ns units, so 2e7 is the 2 s source, give or take 0.15 s.
        EXPECT_NEAR(double(duration), 2e7, 0.15e7) << c.path.toStdString();
        int ends = 0;
        // Connected before Run, so the end of stream cannot be missed.
        QObject::connect(&graph, &PlaybackGraph::endOfStream, [&] { ++ends; });
        ASSERT_TRUE(graph.Run());
        ASSERT_TRUE(WaitUntil([&] { return ends == 1; }, 10000));
        // At the end of stream, the position lies within 0.1 s of the duration reported at build
        // time.
        EXPECT_NEAR(double(graph.CurrentPosition()), double(duration), 1e6) << c.path.toStdString();
        ASSERT_TRUE(Build(graph, c.path, true));
        EXPECT_TRUE(Chain(graph).endsWith("InfTee → {Audio Renderer | Sample Grabber}"))
            << Chain(graph).toStdString();
        // GStreamer's WavPack encoder writes 32-bit samples only, which the meter cannot read.
        EXPECT_EQ(graph.pcmMeterFlag(), c.kind != 3) << "16-bit stereo reaches the grabber";
    }
    EXPECT_TRUE(messages.shown.empty());
}

// The meter flag holds only for 8- or 16-bit mono or stereo. 24-bit samples and six channels build
// fine but leave the meter callback detached.
TEST_F(PlaybackGraphTest, WavFormatsAndTheMeterFlag) {
    struct Case {
        int bits;
        int channels;
        bool pcm;
    } cases[] = {{8, 1, true},   {8, 2, true},   {16, 1, true}, {16, 2, true},
                 {24, 2, false}, {16, 6, false}, {24, 1, false}};
    for (const Case& c : cases) {
        WavFormat wavFormat;
        wavFormat.bits = c.bits;
        wavFormat.channels = c.channels;
        wavFormat.seconds = 0.5;
        // The upper-case .WAV extension is still taken as a WAV file.
        const QString path = Wav(QString("f%1x%2.WAV").arg(c.bits).arg(c.channels), wavFormat);
        PlaybackGraph graph;
        ASSERT_TRUE(Build(graph, path, true)) << c.bits << "x" << c.channels;
        EXPECT_EQ(graph.pcmMeterFlag(), c.pcm) << c.bits << "x" << c.channels;
        // The meter format takes the file's channel count even when the file cannot be metered.
        EXPECT_EQ(CurrentMeterFormat().channels, c.channels);
        EXPECT_EQ(graph.meterCallbackAttached(), c.pcm);
        // 0.5 s is 5e6 units; the tolerance is 0.1 ms.
        EXPECT_NEAR(double(graph.Duration()), 5e6, 1e3);
        ASSERT_TRUE(graph.Run());
        // Plays each file almost to its end at 0.49 s before the next case.
        ASSERT_TRUE(WaitUntil([&] { return graph.CurrentPosition() >= 4'900'000; }, 10000));
    }
    // Restores the global default that these builds changed.
    SetCurrentMeterFormat({2, 16});
}

TEST_F(PlaybackGraphTest, MissingComponentsAreNamedWithTheirMessages) {
    const QString wav = Wav("tape.wav");
    const QString mp3 = Mp3(), wv = WavPack(), ac3 = Ac3();
    struct Case {
        QString path;
        QStringList hidden;
        QStringList messages;
        bool usable;
        QString listed; // a name the filter list must show when usable
    };
    // Hiding panswap, a52dec or mpg123audiodec leaves a usable graph that lists a fallback
    // element. Of these three, only hiding mpg123audiodec also yields a message. Every other case
    // is unusable and has its own text.
    const std::vector<Case> cases = {
        {wav, {"wavparse"}, {"WaveParser filterが登録されていません．"}, false, {}},
        {wav, {"panswap"}, {}, true, "ParametricEq"}, // no channel modes, and no word of it
        {ac3, {"a52dec"}, {}, true, "ffdshow Audio Decoder"},
        {ac3,
         {"a52dec", "avdec_ac3"},
         {"AC3Filterもffdshow Audio Decoderも登録されていません．wavではなくac3を読み込むならば、"
          "AC3Filterまたはffdshowのどちらかが必要です．"},
         false,
         {}},
        {mp3,
         {"mpegaudioparse"},
         {"MP3Parser filter (mpg123dsf) もffdshow Audio Decoderも登録されていません．wavではなく"
          "mp3を読み込むならば、mpg123dsfまたはffdshowのどちらかが必要です．"},
         false,
         {}},
        {mp3,
         {"mpg123audiodec"},
         {"mpg123 filter (mpg123dsf) が登録されていません．"},
         true,
         "libav MP3 (MPEG audio layer 3) decoder"},
        {wv,
         {"wavpackparse"},
         {"WavPack Audio Splitterが登録されていません．wavではなくwv(WavPack)を読み込むならば、"
          "WavPack Audio SplitterとWavPack Audio Decoderが必要です．"},
         false,
         {}},
        {wv,
         {"wavpackdec", "avdec_wavpack"},
         {"WavPack Audio Decoderが登録されていません．"},
         false,
         {}},
    };
    for (const Case& c : cases) {
        // An empty path means the encoder for that kind was missing.
        if (c.path.isEmpty())
            continue; // its encoder is missing (said above)
        messages.shown.clear();
        // The factories stay hidden only for this iteration.
        HiddenFactories hidden(c.hidden);
        PlaybackGraph graph;
        EXPECT_EQ(Build(graph, c.path), c.usable) << c.hidden.join(",").toStdString();
        EXPECT_EQ(ProblemTexts(), c.messages) << c.hidden.join(",").toStdString();
        EXPECT_TRUE(messages.shown.empty()) << "the graph itself shows nothing";
        if (c.usable) {
            EXPECT_TRUE(graph.ListGraphFilterNames("").split('\n').contains(c.listed))
                << graph.ListGraphFilterNames("").toStdString();
        }
        if (c.listed == "ffdshow Audio Decoder") {
            // The fallback decoder sits directly after the source.
            EXPECT_EQ(Chain(graph).section(" → ", 1, 1), "ffdshow Audio Decoder");
        }
        if (c.hidden.contains("panswap")) {
            EXPECT_EQ(Chain(graph), "SourceAudio → WaveParser → ParametricEq → Audio Renderer");
            EXPECT_FALSE(graph.channelFilterPresent());
            graph.SetChannelMode(1); // does nothing
        }
    }
}

// Each kind has its own missing-file text, chosen by the extension; gone.Mp3 and gone.WV show that
// letter case does not matter.
TEST_F(PlaybackGraphTest, MissingFileIsNamedWithTheKindsSourceMessage) {
    const std::pair<const char*, const char*> cases[] = {
        {"gone.wav", "目的のwavファイルが存在しないなどの理由で読み込めません．"},
        {"gone.ac3", "ファイルが読み込めません。目的のac3ファイルが存在しないか、AC3File source "
                     "filterがインストールされていないか、インストールされていてもac3ファイルのパ"
                     "スに日本語が混ざっていることが考えられます．"},
        {"gone.Mp3", "目的のmp3ファイルが存在しないなどの理由で読み込めません．"},
        {"gone.WV", "目的のwvファイルが存在しないなどの理由で読み込めないか、または、読み込んだwv"
                    "ファイルに合うsource filterが見つからず拒まれました．"},
    };
    for (const auto& [name, text] : cases) {
        messages.shown.clear();
        PlaybackGraph graph;
        EXPECT_FALSE(Build(graph, Path(name)));
        EXPECT_EQ(problem, GraphProblem::SourceMissing);
        EXPECT_EQ(ProblemTexts(), QStringList{QString::fromUtf8(text)}) << name;
        EXPECT_TRUE(messages.shown.empty());
        // A failed build leaves no transport state.
        EXPECT_EQ(graph.QueryTransportState(), TransportState::None);
    }
}

TEST_F(PlaybackGraphTest, BrokenFileFailsSilently) {
    QFile broken(Path("noise.wav"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // 5000 bytes that form no WAV header.
    broken.write(QByteArray(5000, 'x'));
    broken.close();
    PlaybackGraph graph;
    EXPECT_FALSE(Build(graph, broken.fileName()));
    // The build fails, but with no problem, so nothing would be shown to the user.
    EXPECT_EQ(problem, GraphProblem::None);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(graph.QueryTransportState(), TransportState::None);
    EXPECT_EQ(graph.CurrentPosition(), 0);
    // Releasing after a failed build must be allowed.
    graph.ReleasePlaybackGraph();
}

TEST_F(PlaybackGraphTest, VideoAndOtherFilesRenderAutomatically) {
    const QString video = Video("clip.mkv");
    if (video.isEmpty())
        GTEST_SKIP() << "no video or vorbis encoder to make a test video";
    FakeVideoWindow window;
    PlaybackGraph graph;
    ASSERT_TRUE(Build(graph, video, false, &window));
    // Kind 4 is the file that gets rendered automatically; the window is told to show and the
    // video rectangle fills its 320×240 client area.
    EXPECT_EQ(graph.fileKind(), 4);
    EXPECT_EQ(window.shown, std::optional<bool>(true));
    EXPECT_TRUE(graph.hasVideoRenderer());
    EXPECT_EQ(graph.videoRectangle(), QRect(0, 0, 320, 240));
    QStringList names = graph.ListGraphFilterNames("").split('\n', Qt::SkipEmptyParts);
    names.sort();
    EXPECT_EQ(names, (QStringList{"Audio Renderer", "VMR9"}))
        << "the source named after the path is left out";

    // The meter branch adds InfTee and Sample Grabber to the list.
    ASSERT_TRUE(Build(graph, video, true, &window));
    names = graph.ListGraphFilterNames("").split('\n', Qt::SkipEmptyParts);
    names.sort();
    EXPECT_EQ(names, (QStringList{"Audio Renderer", "InfTee", "Sample Grabber", "VMR9"}));
    EXPECT_TRUE(Chain(graph, "InfTee").startsWith("InfTee → {Audio Renderer | Sample Grabber}"));

    // The same sound with an audio extension keeps the window hidden.
    const QString ogg = Encoded("music.ogg", "audioconvert ! vorbisenc ! oggmux");
    if (!ogg.isEmpty()) {
        ASSERT_TRUE(Build(graph, ogg, false, &window));
        // With only sound in the file, the window is told to hide and the list holds the renderer
        // alone.
        EXPECT_EQ(window.shown, std::optional<bool>(false));
        EXPECT_FALSE(graph.hasVideoRenderer());
        EXPECT_EQ(graph.ListGraphFilterNames(""), "Audio Renderer\n");
    }
    // A file without extension is kind 4 too.
    QFile::copy(video, Path("noextension"));
    ASSERT_TRUE(Build(graph, Path("noextension"), false, &window));
    EXPECT_EQ(graph.fileKind(), 4);
    // Kind 4 like the .mkv, yet here the window is told to hide.
    EXPECT_EQ(window.shown, std::optional<bool>(false));
}

TEST_F(PlaybackGraphTest, TransportPrimitives) {
    WavFormat wavFormat;
    wavFormat.seconds = 3;
    const QString path = Wav("three.wav", wavFormat);
    PlaybackGraph graph;
    EXPECT_EQ(graph.QueryTransportState(), TransportState::None);
    ASSERT_TRUE(Build(graph, path));
    EXPECT_TRUE(graph.usable());
    EXPECT_EQ(graph.QueryTransportState(), TransportState::Stopped);
    EXPECT_EQ(graph.CurrentPosition(), 0);
    EXPECT_NEAR(double(graph.Duration()), 3e7, 1e3);

    // Seeking to 1.5 s while stopped moves the position at once.
    ASSERT_TRUE(graph.Seek(15'000'000));
    EXPECT_NEAR(double(graph.CurrentPosition()), 15e6, 1e3);
    ASSERT_TRUE(graph.Pause());
    EXPECT_EQ(graph.QueryTransportState(), TransportState::Paused);
    ASSERT_TRUE(graph.Run());
    EXPECT_EQ(graph.QueryTransportState(), TransportState::Playing);

    int ends = 0;
    QObject::connect(&graph, &PlaybackGraph::endOfStream, [&] { ++ends; });
    ASSERT_TRUE(WaitUntil([&] { return ends == 1; }, 10000));
    // The end of stream arrives within 0.01 s of 3 s.
    EXPECT_NEAR(double(graph.CurrentPosition()), 3e7, 1e5);
    ASSERT_TRUE(graph.Stop());
    EXPECT_EQ(graph.QueryTransportState(), TransportState::Stopped);
    ASSERT_TRUE(graph.Seek(0));
    EXPECT_EQ(graph.CurrentPosition(), 0);

    // An end of stream still queued when the graph is released is never delivered.
    ASSERT_TRUE(graph.Run());
    // At 2.99 s the end of stream is close, so it may already be queued when the graph is
    // released.
    ASSERT_TRUE(WaitUntil([&] { return graph.CurrentPosition() >= 29'900'000; }, 10000));
    const int before = ends;
    graph.ReleasePlaybackGraph();
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(ends, before);

    EXPECT_FALSE(graph.usable());
    EXPECT_EQ(graph.QueryTransportState(), TransportState::None);
    EXPECT_EQ(graph.fileKind(), 0) << "kept until the next build";
    // A released graph lists only the given last line.
    EXPECT_EQ(graph.ListGraphFilterNames("x"), "x");
    EXPECT_FALSE(graph.Run());
    EXPECT_FALSE(graph.Seek(0));
    EXPECT_EQ(graph.Duration(), 0);
    graph.ReleasePlaybackGraph(); // twice is harmless
}

// Counts the flushes that pass the tape-speed stage, each one a seek that prerolled again.
class FlushCounter {
public:
    // Looks up the "Tape Speed" element, keeps a reference to its sink pad until destruction, and
    // probes that pad for flush events.
    explicit FlushCounter(GstElement* pipeline) {
        GstElement* speed = gst_bin_get_by_name(GST_BIN(pipeline), "Tape Speed");
        pad_ = gst_element_get_static_pad(speed, "sink");
        gst_object_unref(speed);
        // The probe can run outside the test's thread, which is why the counter is atomic.
        gst_pad_add_probe(pad_, GST_PAD_PROBE_TYPE_EVENT_FLUSH, &FlushCounter::Count, this,
                          nullptr);
    }
    ~FlushCounter() { gst_object_unref(pad_); }
    int flushes() const { return flushes_.load(); }

private:
    static GstPadProbeReturn Count(GstPad*, GstPadProbeInfo* info, gpointer self) {
        // Only FLUSH_START is counted, so each start–stop pair counts once.
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_FLUSH_START)
            ++static_cast<FlushCounter*>(self)->flushes_;
        return GST_PAD_PROBE_OK;
    }
    GstPad* pad_ = nullptr;
    std::atomic<int> flushes_{0};
};

TEST_F(PlaybackGraphTest, SeekingWhereTheStandingGraphIsAlreadyPrerolledFlushesNothing) {
    WavFormat wavFormat;
    wavFormat.seconds = 3;
    PlaybackGraph graph;
    ASSERT_TRUE(Build(graph, Wav("three.wav", wavFormat)));
    FlushCounter counter(PipelineOf(graph));

    // A new graph is already prerolled at 0, so seeking there needs no flush.
    ASSERT_TRUE(graph.Seek(0)) << "where a new graph stands";
    EXPECT_EQ(counter.flushes(), 0);
    ASSERT_TRUE(graph.Seek(15'000'000));
    EXPECT_EQ(counter.flushes(), 1);
    // Seeking again to where the graph already stands flushes nothing.
    ASSERT_TRUE(graph.Seek(15'000'000));
    EXPECT_EQ(counter.flushes(), 1);
    EXPECT_NEAR(double(graph.CurrentPosition()), 15e6, 1e3);

    // A changed setting must reach the buffer waiting at the sink: that preroll always runs.
    ASSERT_TRUE(graph.SetVolume(-600));
    EXPECT_EQ(counter.flushes(), 2);

    // After playing, the same place is a new place again.
    ASSERT_TRUE(graph.Seek(0));
    ASSERT_TRUE(graph.Run());
    ASSERT_TRUE(WaitUntil([&] { return graph.CurrentPosition() > 2'000'000; }, 10000));
    ASSERT_TRUE(graph.Stop());
    const int beforeReturn = counter.flushes();
    ASSERT_TRUE(graph.Seek(0));
    // After playing and stopping, returning to 0 flushes once.
    EXPECT_EQ(counter.flushes(), beforeReturn + 1);
    EXPECT_EQ(graph.CurrentPosition(), 0);
}

TEST_F(PlaybackGraphTest, MeterReadsThePlayedAudio) {
    WavFormat wavFormat;
    // Tone on the left only; frequency 0 leaves the right channel silent.
    wavFormat.frequencies = {1000, 0};
    wavFormat.amplitude = 0.25;
    const QString path = Wav("left.wav", wavFormat);
    PlaybackGraph graph;
    ASSERT_TRUE(Build(graph, path, true));
    ASSERT_TRUE(graph.meterCallbackAttached());
    ThePeakLevels().clear();
    ASSERT_TRUE(graph.Run());
    ASSERT_TRUE(WaitUntil([&] { return ThePeakLevels().left.load() > 0; }, 10000));
    // 0.25 × 32767 ≈ 8192.
    EXPECT_NEAR(ThePeakLevels().left.load(), 8192, 40);
    EXPECT_EQ(ThePeakLevels().right.load(), 0);

    graph.SetMeterCallback(false);
    EXPECT_FALSE(graph.meterCallbackAttached());
    // Detached, the peaks no longer change.
    ASSERT_TRUE(graph.Seek(0));
    ThePeakLevels().clear();
    ASSERT_TRUE(graph.Run());
    // 200 ms of playing with the callback detached must leave the cleared peaks at 0.
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(ThePeakLevels().left.load(), 0);
}

TEST_F(PlaybackGraphTest, MeterAndChannelModeWhilePlaying) {
    // Run under ThreadSanitizer: the UI thread reads peaks, switches the meter and the channel
    // mode while the streaming threads write them.
    WavFormat wavFormat;
    wavFormat.seconds = 1;
    const QString path = Wav("busy.wav", wavFormat);
    EnvironmentOverride sink("REELHOUSE_AUDIO_SINK", "fakesink sync=true");
    PlaybackGraph graph;
    ASSERT_TRUE(Build(graph, path, true));
    ASSERT_TRUE(graph.Run());
    long sum = 0;
    // 60 rounds of about 10 ms, each setting a different mix of callback, channel mode, volume and
    // rate.
    for (int i = 0; i < 60; ++i) {
        // The callback is detached on every third round.
        graph.SetMeterCallback(i % 3 != 0);
        graph.SetChannelMode(i % 4);
        graph.SetVolume(-(i % 5) * 100);
        graph.SetRate(1.0 + (i % 2) * 0.1);
        sum += ThePeakLevels().left.load() + ThePeakLevels().right.load();
        WaitUntil([] { return false; }, 10);
    }
    // A positive sum shows the meter was fed during the rounds when it was attached.
    EXPECT_GT(sum, 0);
    // Releases while streaming is still running.
    graph.ReleasePlaybackGraph();
}

} // namespace
