// The gap of silence when playback advances from one audio file of a side to the next, through
// the program's own session: CassetteSession with its Transport and CassetteLoader, on views that
// cost what the phase view's model costs. At the end of stream of file N the transport does all
// it does then (stops file N at its BEGINNING, saves the work of the phase, reads file N+1's
// command and index files, builds its graph, refills the views, sets BEGINNING and END) and
// plays on. The gap is the time from the end of the last sample of file N to the first sample of
// file N+1, both taken where the sink (fakesink sync=true, on the pipeline clock) renders them:
// the end of stream's way to the UI thread and the whole advance, not the output device's own
// latency.
//
// Cases: each file's index holds 0 or 100,000 items (the items of a long-kept collection, about
// 54 MB); the playback-test phase, which only reads, and the index-creation phase, where the
// current file's index is written at the advance (the benchmark marks it changed after each
// load, as an edit would). Each iteration is one advance; the counters give the median and the
// worst gap of the advances. Run: <build>/bin/file_gap
#include "AudioTestSupport.h"
#include "SessionBench.h"
#include "cassette/CassettePaths.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <mutex>
#include <vector>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

constexpr double kFileSeconds = 2.0;
constexpr int kAdvances = 9;

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// When each sink rendered its first sample and when its last rendered one ends. Sinks are told
// apart by a serial number put on each the first time it renders (a released sink's address
// may come back for the next graph's).
class Renders {
public:
    struct Sink {
        std::int64_t first = -1;
        std::int64_t lastEnd = -1;
    };

    void rendered(GObject* sink, GstBuffer* buffer) {
        const std::int64_t now = Now();
        std::lock_guard lock(mutex_);
        int serial = GPOINTER_TO_INT(g_object_get_qdata(sink, Quark()));
        if (serial == 0) {
            serial = ++serials_;
            g_object_set_qdata(sink, Quark(), GINT_TO_POINTER(serial));
            sinks_[serial].first = now;
        }
        const GstClockTime duration = GST_BUFFER_DURATION(buffer);
        sinks_[serial].lastEnd =
            now + (GST_CLOCK_TIME_IS_VALID(duration) ? std::int64_t(duration) : 0);
    }
    int latest() {
        std::lock_guard lock(mutex_);
        return serials_;
    }
    Sink sink(int serial) {
        std::lock_guard lock(mutex_);
        return sinks_[serial];
    }

private:
    static GQuark Quark() { return g_quark_from_static_string("file-gap-serial"); }
    std::mutex mutex_;
    int serials_ = 0;
    std::map<int, Sink> sinks_;
};

Renders& TheRenders() {
    static Renders renders;
    return renders;
}

gboolean OnHandoff(GSignalInvocationHint*, guint, const GValue* params, gpointer) {
    TheRenders().rendered(G_OBJECT(g_value_get_object(&params[0])),
                          GST_BUFFER(g_value_get_boxed(&params[1])));
    return TRUE; // stays hooked
}

// Every fakesink's handoff, whichever graph it belongs to.
void WatchEveryFakesink() {
    GstElement* probe = gst_element_factory_make("fakesink", nullptr);
    const guint handoff = g_signal_lookup("handoff", G_OBJECT_TYPE(probe));
    g_signal_add_emission_hook(handoff, 0, OnHandoff, nullptr, nullptr);
    gst_object_unref(probe);
}

// A cassette whose side A holds advances + 1 WAV files, each with an index of `items` items.
struct SideOnDisk {
    QTemporaryDir dir;
    QString cassetteStored;
    bool ok = false;

    SideOnDisk(int files, int items) {
        WavFormat wavFormat;
        wavFormat.seconds = kFileSeconds;
        CassetteRecord cassette;
        cassette.title = QStringLiteral("file gap");
        const QString cassetteNative = dir.filePath(QStringLiteral("gap.cassette"));
        cassetteStored = StoredPath(cassetteNative);
        QString firstIndex;
        for (int i = 0; i < files; ++i) {
            const QString name = QStringLiteral("%1.wav").arg(i, 2, 10, QLatin1Char('0'));
            WriteSineWav(dir.filePath(name), wavFormat);
            cassette.sides[0].audioFiles << name;
            if (items == 0)
                continue;
            const QString index = NativePath(IndexFilePath(cassetteStored, name));
            // Copies, not links: the index-creation phase rewrites each file at its advance.
            if (firstIndex.isEmpty()) {
                if (bench::WriteCollectionIndex(index, items) < 0)
                    return;
                firstIndex = index;
            } else if (!QFile::copy(firstIndex, index)) {
                return;
            }
        }
        QFile file(cassetteNative);
        ok = file.open(QIODevice::WriteOnly) && WriteCassetteFile(file, cassette);
    }
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void FileToFileGap(benchmark::State& state, WorkPhase phase, int items) {
    SideOnDisk side(kAdvances + 1, items);
    if (!side.ok) {
        state.SkipWithError("the cassette could not be written");
        return;
    }
    bench::CountingViews views;
    CassetteSession session(views.views());
    LoadedState& loaded = session.state();
    views.indexSource = &loaded.index;
    loaded.phase = phase;
    const bool editing = phase == WorkPhase::IndexCreation;
    if (!session.loader().LoadCassette(side.cassetteStored, true) || views.indexRowCount != items) {
        state.SkipWithError("the cassette does not load");
        return;
    }
    Renders& renders = TheRenders();
    const int before = renders.latest();
    loaded.indexModified = editing;
    session.transport().Play();
    if (!WaitUntil([&] { return renders.latest() > before; }, 10000)) {
        state.SkipWithError("the first file does not play");
        return;
    }
    std::vector<double> gaps;
    for (auto _ : state) {
        const int current = renders.latest();
        const int file = loaded.currentAudioFile;
        if (!WaitUntil([&] { return renders.latest() > current; }, 30000) ||
            loaded.currentAudioFile != file + 1 || views.indexRowCount != items) {
            state.SkipWithError("the next file did not play");
            return;
        }
        loaded.indexModified = editing;
        const double gap = (renders.sink(current + 1).first - renders.sink(current).lastEnd) / 1e9;
        gaps.push_back(gap);
        state.SetIterationTime(std::max(gap, 0.0));
    }
    session.transport().Stop();
    if (gaps.empty())
        return;
    state.counters["median_ms"] = Median(gaps) * 1000;
    state.counters["worst_ms"] = *std::max_element(gaps.begin(), gaps.end()) * 1000;
    state.counters["best_ms"] = *std::min_element(gaps.begin(), gaps.end()) * 1000;
}

void Register() {
    for (const auto& [phase, phaseName] : {std::pair{WorkPhase::PlaybackTest, "playback test"},
                                           {WorkPhase::IndexCreation, "index creation"}})
        for (const int items : {0, 100'000})
            benchmark::RegisterBenchmark(
                (std::string("WAV, ") + phaseName + ", " + std::to_string(items) + " items")
                    .c_str(),
                FileToFileGap, phase, items)
                ->UseManualTime()
                ->Iterations(kAdvances)
                ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
    UseBuildPlugins();
    qputenv("REELHOUSE_AUDIO_SINK", "fakesink sync=true signal-handoffs=true");
    QCoreApplication app(argc, argv);
    QTemporaryDir appData;
    qputenv("AppData", appData.path().toUtf8());
    gst_init(nullptr, nullptr);
    WatchEveryFakesink();
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
