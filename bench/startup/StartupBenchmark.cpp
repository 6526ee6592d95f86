// From process start to a window on the screen: Reelhouse opening the demo cassette against a
// minimal Qt Widgets program showing one empty window, both on the same platform plugin.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>

namespace {

QTemporaryDir& Scratch() {
    static QTemporaryDir dir;
    return dir;
}

QProcessEnvironment Environment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("AppData"), Scratch().path() + QStringLiteral("/appdata"));
    environment.insert(QStringLiteral("GST_REGISTRY"), Scratch().path() + "/registry.bin");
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

// Starts a program and reads the moment it wrote on its first paint; the seconds from the
// start to that moment, or -1 when it failed.
double TimeToFirstPaint(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(Environment());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    timespec started{};
    clock_gettime(CLOCK_MONOTONIC, &started);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return -1;
    bool ok = false;
    const qint64 painted = process.readAllStandardOutput().trimmed().toLongLong(&ok);
    if (!ok)
        return -1;
    return double(painted - (qint64(started.tv_sec) * 1000000000LL + started.tv_nsec)) / 1e9;
}

void Measure(benchmark::State& state, const QString& program, const QStringList& arguments) {
    TimeToFirstPaint(program, arguments); // warm caches and the plugin registry
    for (auto _ : state) {
        const double seconds = TimeToFirstPaint(program, arguments);
        if (seconds < 0) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_MinimalQtWindow(benchmark::State& state) {
    Measure(state, QStringLiteral(MINIMAL_WINDOW), {});
}

void BM_ReelhouseDemoCassette(benchmark::State& state) {
    Measure(state, QStringLiteral(REELHOUSE_TO_FIRST_PAINT), {DemoCassette()});
}

BENCHMARK(BM_MinimalQtWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ReelhouseDemoCassette)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
