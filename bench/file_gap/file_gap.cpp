// The gap of silence when playback advances from one audio file of a side to the next. At the
// end of stream of file N the graph does what the transport does then: stop file N at its
// beginning, build, preroll and seek the graph of file N+1 to its beginning, and run it. The gap
// is the time from the end of the last sample of file N to the first sample of file N+1, both
// taken where the sink (fakesink sync=true, on the pipeline clock) renders them. It covers
// the end-of-stream signal's way to the UI thread and the whole rebuild, not the output
// device's own latency. Each iteration is one advance; the manual time is its gap (limit 100 ms).
#include "AudioTestSupport.h"
#include "audio/PlaybackGraph.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace reelhouse {
_GstElement* PipelineOf(const PlaybackGraph& graph);
}

namespace {

constexpr double kFileSeconds = 1.5;

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// When the sink of one graph rendered its first sample and when its last rendered one ends.
struct RenderTimes {
    std::atomic<std::int64_t> first{-1};
    std::atomic<std::int64_t> lastEnd{-1};
};

void OnHandoff(GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
    auto* times = static_cast<RenderTimes*>(data);
    const std::int64_t now = Now();
    std::int64_t none = -1;
    times->first.compare_exchange_strong(none, now);
    const GstClockTime duration = GST_BUFFER_DURATION(buffer);
    times->lastEnd.store(now + (GST_CLOCK_TIME_IS_VALID(duration) ? std::int64_t(duration) : 0));
}

void Watch(PlaybackGraph& graph, RenderTimes& times) {
    GstElement* sink = gst_bin_get_by_name(GST_BIN(PipelineOf(graph)), "gapsink");
    g_signal_connect(sink, "handoff", G_CALLBACK(OnHandoff), &times);
    gst_object_unref(sink);
}

// The files of one side: every file alike, kFileSeconds of a stereo sine, in the kind's format.
QStringList MakeSide(const QTemporaryDir& dir, const char* extension, const QByteArray& encoder,
                     int files) {
    WavFormat wavFormat;
    wavFormat.seconds = kFileSeconds;
    const QString wav = dir.filePath("source.wav");
    WriteSineWav(wav, wavFormat);
    QStringList side;
    for (int i = 0; i < files; ++i) {
        const QString path = dir.filePath(QString("%1.%2").arg(i).arg(extension));
        if (encoder.isEmpty() ? !QFile::copy(wav, path) : !Transcode(wav, encoder, path))
            return {};
        side << path;
    }
    return side;
}

void FileToFileGap(benchmark::State& state, const char* extension, const QByteArray& encoder,
                   WorkPhase phase) {
    const int advances = int(state.max_iterations);
    QTemporaryDir dir;
    const QStringList side = MakeSide(dir, extension, encoder, advances + 1);
    if (side.isEmpty()) {
        state.SkipWithError("the kind's encoder is missing");
        return;
    }
    GraphBuildContext context;
    context.meterBranch = phase == WorkPhase::Visual;
    PlaybackGraph graph;
    RenderTimes times[2];
    int current = 0;
    if (!graph.BuildPlaybackGraph(side[0], context).usable) {
        state.SkipWithError("the first file does not build");
        return;
    }
    Watch(graph, times[0]);
    graph.Seek(0);
    graph.Run();
    // Where the time goes, summed over the advances (ns): the end of stream reaching the UI
    // thread, stopping file N at its beginning, building and prerolling file N+1, seeking it to
    // its beginning, and its first sample after Run.
    std::int64_t signal = 0, stop = 0, build = 0, seek = 0, start = 0;
    std::int64_t replayed = 0; // of file N's beginning, played after its end of stream
    double worst = 0;
    for (auto _ : state) {
        QEventLoop loop;
        const int next = current + 1;
        RenderTimes& before = times[current % 2];
        RenderTimes& after = times[next % 2];
        after.first = after.lastEnd = -1;
        bool built = false;
        std::int64_t endedAt = 0, runAt = 0;
        const QMetaObject::Connection advance =
            QObject::connect(&graph, &PlaybackGraph::endOfStream, &loop, [&] {
                std::int64_t at = Now();
                // A last buffer rendered late ends late; the end of stream came when it was due.
                endedAt = std::min<std::int64_t>(before.lastEnd, at);
                signal += at - endedAt;
                before.first = -1;
                graph.Seek(0); // stop at the beginning, as the transport does
                graph.Stop();
                if (before.first >= 0)
                    replayed += std::min<std::int64_t>(before.lastEnd, Now()) - before.first;
                stop += Now() - at;
                at = Now();
                built = graph.BuildPlaybackGraph(side[next], context).usable;
                build += Now() - at;
                if (built) {
                    Watch(graph, after);
                    at = Now();
                    graph.Seek(0);
                    runAt = Now();
                    seek += runAt - at;
                    graph.Run();
                }
                loop.quit();
            });
        loop.exec();
        QObject::disconnect(advance);
        if (!built) {
            state.SkipWithError("the next file does not build");
            return;
        }
        while (after.first.load() < 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        start += after.first - runAt;
        const double gap = (after.first - endedAt) / 1e9;
        worst = std::max(worst, gap);
        state.SetIterationTime(gap);
        current = next;
    }
    graph.ReleasePlaybackGraph();
    state.counters["worst_ms"] = worst * 1000;
    const auto average = [&](std::int64_t sum) { return sum / 1e6 / advances; };
    state.counters["signal_ms"] = average(signal);
    state.counters["stop_ms"] = average(stop);
    state.counters["build_ms"] = average(build);
    state.counters["seek_ms"] = average(seek);
    state.counters["start_ms"] = average(start);
    // Stopping at the beginning seeks while the graph still runs: how long file N's beginning
    // plays again before it stops.
    state.counters["replayed_ms"] = average(replayed);
}

void Register(const char* name, const char* extension, const QByteArray& encoder) {
    for (const auto& [phase, phaseName] :
         {std::pair{WorkPhase::PitchAdjust, "pitch adjustment"}, {WorkPhase::Visual, "visual"}})
        benchmark::RegisterBenchmark((std::string(name) + ", " + phaseName).c_str(), FileToFileGap,
                                     extension, encoder, phase)
            ->UseManualTime()
            ->Iterations(6)
            ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
    UseBuildPlugins();
    qputenv("REELHOUSE_AUDIO_SINK", "fakesink sync=true signal-handoffs=true name=gapsink");
    QCoreApplication app(argc, argv);
    Register("WAV", "wav", {});
    Register("MP3", "mp3", "audioconvert ! lamemp3enc");
    Register("WV", "wv", "audioconvert ! wavpackenc");
    Register("AC3", "ac3", "audioconvert ! audioresample ! audio/x-raw,rate=48000 ! avenc_ac3");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
