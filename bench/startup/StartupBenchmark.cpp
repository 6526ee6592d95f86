// From process start to a window on the screen: Reelhouse opening the demo cassette against a
// minimal Qt Widgets program showing one empty window.
//
// The two programs run in turns, in alternating order, in the same environment (platform
// plugin, fonts configuration, GStreamer registry), after warm-up runs that fill the page cache,
// the font caches and the plugin registry. Each round times both, so a machine that is busier
// in one moment than the next slows both alike; the figures are medians over the rounds, with
// the quartiles for the spread, and the bar is the ratio of the two medians (at most 2).
//
// The windows go where a user's would: to the display of the session (DISPLAY or
// WAYLAND_DISPLAY), or on a machine without one to a private X server (Xvfb) started for the
// run. Only where neither is there, or when QT_QPA_PLATFORM names a platform, do they go
// elsewhere (offscreen by default); the label of the result names the platform used.
//
// BM_StartupWithLongIndex starts Reelhouse on the demo cassette twice over: once with the first
// audio file's index empty, once with it holding 100,000 items of a long-kept collection. It
// compares the first paints (the bar: at most 1.5 times the empty index's) and the memory the
// long index costs: the resident memory at the first paint above the empty index's, against the
// index file's size (the bar: at most 1.5 times). The peak resident memory is given beside it.
#include "CollectionIndex.h"
#include "cassette/CassettePaths.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <vector>

namespace {

constexpr int kWarmUpRuns = 2;
constexpr int kRounds = 25;

QTemporaryDir& Scratch() {
    static QTemporaryDir dir;
    return dir;
}

// A private X server for a machine without a display; stopped when the benchmark ends.
class PrivateXServer {
public:
    // Starts Xvfb and waits for it to name its display; false when there is no Xvfb or it
    // did not come up.
    bool start() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty())
            return false;
        // -displayfd 1: the server picks a free display and writes its number to stdout once
        // it accepts connections.
        server_.start(program,
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server_.waitForStarted(10000))
            return false;
        while (!server_.canReadLine())
            if (!server_.waitForReadyRead(10000))
                return false;
        display_ = ':' + QString::fromLatin1(server_.readLine()).trimmed();
        return true;
    }
    ~PrivateXServer() {
        server_.terminate();
        server_.waitForFinished(5000);
    }
    QString display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

// Where the windows go, as environment variables for both programs, and its name for the
// result's label.
struct WindowPlatform {
    QString name;
    QList<QPair<QString, QString>> variables;
};

WindowPlatform ChooseWindowPlatform(PrivateXServer& server) {
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    if (system.contains(QStringLiteral("QT_QPA_PLATFORM")))
        return {system.value(QStringLiteral("QT_QPA_PLATFORM")), {}};
    if (system.contains(QStringLiteral("WAYLAND_DISPLAY")))
        return {QStringLiteral("the session's Wayland display"), {}};
    if (system.contains(QStringLiteral("DISPLAY")))
        return {QStringLiteral("the session's X display ") +
                    system.value(QStringLiteral("DISPLAY")),
                {}};
    if (server.start())
        return {QStringLiteral("xcb on a private Xvfb ") + server.display(),
                {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                 {QStringLiteral("DISPLAY"), server.display()}}};
    return {QStringLiteral("offscreen (no display, no Xvfb)"),
            {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}}};
}

// Chosen once in main(), before the first run.
WindowPlatform gPlatform;

QProcessEnvironment Environment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : gPlatform.variables)
        environment.insert(name, value);
    environment.insert(QStringLiteral("AppData"), Scratch().path() + QStringLiteral("/appdata"));
    environment.insert(QStringLiteral("GST_REGISTRY"), Scratch().path() + "/registry.bin");
    // The program's own elements (Panswap in every WAV graph) lie beside it, as scripts/run
    // sets them up.
    environment.insert(QStringLiteral("GST_PLUGIN_PATH"), QStringLiteral(BENCH_PLUGIN_PATH));
    environment.insert(QStringLiteral("REELHOUSE_AUDIO_SINK"), QStringLiteral("fakesink"));
    return environment;
}

QString DemoCassette() {
    static const QString path = [] {
        const QString folder = Scratch().path() + QStringLiteral("/demo");
        QProcess::execute(QStringLiteral(DEMO_GENERATOR), {folder});
        return folder + QStringLiteral("/demo.cassette");
    }();
    return path;
}

qint64 Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Program {
    QString path;
    QStringList arguments;
};

// What a program wrote on its first paint: the milliseconds from its start (-1 when it
// failed), its resident memory then and its peak so far (kB).
struct FirstPaint {
    double ms = -1;
    double residentKb = -1;
    double peakKb = -1;
};

FirstPaint RunToFirstPaint(const Program& program) {
    QProcess process;
    process.setProcessEnvironment(Environment());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    const qint64 started = Now();
    process.start(program.path, program.arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    bool ok = false;
    const qint64 painted = fields.value(0).toLongLong(&ok);
    if (!ok)
        return {};
    return {double(painted - started) / 1e6, fields.value(1).toDouble(),
            fields.value(2).toDouble()};
}

double TimeToFirstPaint(const Program& program) {
    return RunToFirstPaint(program).ms;
}

double Quantile(std::vector<double> samples, double q) {
    std::sort(samples.begin(), samples.end());
    const double at = q * double(samples.size() - 1);
    const auto below = std::size_t(at);
    const std::size_t above = std::min(below + 1, samples.size() - 1);
    return samples[below] + (at - double(below)) * (samples[above] - samples[below]);
}

void Report(benchmark::State& state, const char* name, const std::vector<double>& samples) {
    const std::string prefix(name);
    state.counters[prefix + "_median_ms"] = Quantile(samples, 0.5);
    state.counters[prefix + "_p25_ms"] = Quantile(samples, 0.25);
    state.counters[prefix + "_p75_ms"] = Quantile(samples, 0.75);
}

void BM_StartupAgainstMinimalWindow(benchmark::State& state) {
    const Program minimal{QStringLiteral(MINIMAL_WINDOW), {}};
    const Program reelhouse{QStringLiteral(REELHOUSE_TO_FIRST_PAINT), {DemoCassette()}};
    for (int run = 0; run < kWarmUpRuns; ++run) {
        TimeToFirstPaint(minimal);
        TimeToFirstPaint(reelhouse);
    }
    std::vector<double> minimalTimes, reelhouseTimes;
    int round = 0;
    for (auto _ : state) {
        const bool minimalFirst = round++ % 2 == 0;
        const double first = TimeToFirstPaint(minimalFirst ? minimal : reelhouse);
        const double second = TimeToFirstPaint(minimalFirst ? reelhouse : minimal);
        if (first < 0 || second < 0) {
            state.SkipWithError("a program failed");
            return;
        }
        minimalTimes.push_back(minimalFirst ? first : second);
        reelhouseTimes.push_back(minimalFirst ? second : first);
        state.SetIterationTime(reelhouseTimes.back() / 1e3);
    }
    Report(state, "minimal", minimalTimes);
    Report(state, "reelhouse", reelhouseTimes);
    state.counters["ratio"] = Quantile(reelhouseTimes, 0.5) / Quantile(minimalTimes, 0.5);
    state.SetLabel(gPlatform.name.toStdString());
}

BENCHMARK(BM_StartupAgainstMinimalWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRounds);

// A copy of the demo cassette whose first audio file's index holds `items` items; the cassette's
// path, and the index file's size.
QString DemoWithIndex(const QString& name, int items, qint64& indexBytes) {
    const QString folder = Scratch().path() + '/' + name;
    QProcess::execute(QStringLiteral(DEMO_GENERATOR), {folder});
    const QString cassettePath = folder + QStringLiteral("/demo.cassette");
    QFile file(cassettePath);
    reelhouse::CassetteRecord cassette;
    if (!file.open(QIODevice::ReadOnly) || !reelhouse::ReadCassetteFile(file, cassette) ||
        cassette.sides[0].audioFiles.isEmpty())
        return {};
    const QString index = reelhouse::NativePath(reelhouse::IndexFilePath(
        reelhouse::StoredPath(cassettePath), cassette.sides[0].audioFiles[0]));
    indexBytes = reelhouse::bench::WriteCollectionIndex(index, items);
    return indexBytes < 0 ? QString() : cassettePath;
}

void BM_StartupWithLongIndex(benchmark::State& state) {
    constexpr int kItems = 100'000;
    qint64 emptyBytes = 0, longBytes = 0;
    const Program empty{QStringLiteral(REELHOUSE_TO_FIRST_PAINT),
                        {DemoWithIndex(QStringLiteral("empty-index"), 0, emptyBytes)}};
    const Program longIndex{QStringLiteral(REELHOUSE_TO_FIRST_PAINT),
                            {DemoWithIndex(QStringLiteral("long-index"), kItems, longBytes)}};
    if (empty.arguments[0].isEmpty() || longIndex.arguments[0].isEmpty()) {
        state.SkipWithError("the cassettes could not be made");
        return;
    }
    for (int run = 0; run < kWarmUpRuns; ++run) {
        RunToFirstPaint(empty);
        RunToFirstPaint(longIndex);
    }
    std::vector<double> emptyTimes, longTimes, emptyResident, longResident, emptyPeak, longPeak;
    int round = 0;
    for (auto _ : state) {
        const bool emptyFirst = round++ % 2 == 0;
        const FirstPaint first = RunToFirstPaint(emptyFirst ? empty : longIndex);
        const FirstPaint second = RunToFirstPaint(emptyFirst ? longIndex : empty);
        if (first.ms < 0 || second.ms < 0) {
            state.SkipWithError("a program failed");
            return;
        }
        const FirstPaint& e = emptyFirst ? first : second;
        const FirstPaint& l = emptyFirst ? second : first;
        emptyTimes.push_back(e.ms);
        longTimes.push_back(l.ms);
        emptyResident.push_back(e.residentKb);
        longResident.push_back(l.residentKb);
        emptyPeak.push_back(e.peakKb);
        longPeak.push_back(l.peakKb);
        state.SetIterationTime(l.ms / 1e3);
    }
    Report(state, "empty_index", emptyTimes);
    Report(state, "long_index", longTimes);
    state.counters["paint_ratio"] = Quantile(longTimes, 0.5) / Quantile(emptyTimes, 0.5);
    const double fileKb = double(longBytes) / 1024;
    const double residentAbove = Quantile(longResident, 0.5) - Quantile(emptyResident, 0.5);
    const double peakAbove = Quantile(longPeak, 0.5) - Quantile(emptyPeak, 0.5);
    state.counters["index_file_MiB"] = fileKb / 1024;
    state.counters["empty_rss_MiB"] = Quantile(emptyResident, 0.5) / 1024;
    state.counters["long_rss_MiB"] = Quantile(longResident, 0.5) / 1024;
    state.counters["memory_ratio"] = residentAbove / fileKb;
    state.counters["peak_ratio"] = peakAbove / fileKb;
    state.SetLabel(gPlatform.name.toStdString());
}

BENCHMARK(BM_StartupWithLongIndex)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    PrivateXServer server;
    gPlatform = ChooseWindowPlatform(server);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
