// The deck window's cost, in the program as it runs (offscreen), playing in real time to
// fakesink sync=true:
//   1. the 50 ms tick alone: CPU time of the UI thread for each tick (VU pictures, tape packs,
//      reel animation, the tape window composed and put on the window's picture, and the
//      window's repaint of what changed), with the window's own timer stopped and the ticks
//      driven every 50 ms, over `ticks` ticks for each animation method: side A shows the set
//      "PONY N60 GREEN" (its reel picture rotated), side B "CLEAR FERRIC C90" (the deck's ten reel
//      frames). The bar: the mean at most 5 % of the 50 ms period (2.5 ms).
//   2. the visual phase against the playback-test phase: the process's CPU time over `seconds`
//      of playback in each, with the deck's own timer running. The bar: the deck adds at most
//      5 % of one core.
// Run: deck_tick [ticks [seconds]]
#include "UiTestKit.h"
#include "session/Transport.h"
#include "visual/CFace.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Lets the event loop run (graph messages, the transport's 100 ms tick) until `until`, asleep
// in between as the program's own loop is.
void RunUntil(const QElapsedTimer& clock, qint64 until) {
    const qint64 wait = until - clock.elapsed();
    if (wait <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(wait), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

struct TickFigures {
    std::vector<double> ms;
    double mean() const {
        double sum = 0;
        for (double value : ms)
            sum += value;
        return ms.empty() ? 0 : sum / double(ms.size());
    }
    double percentile(double p) const {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[size_t(p * double(sorted.size() - 1))];
    }
};

TickFigures TimeTicks(RunningApp& run, CFace& deck, int ticks) {
    run.app().transport().Play();
    deck.PlaybackStarted();
    QElapsedTimer clock;
    clock.start();
    RunUntil(clock, 500); // past the graph's start
    TickFigures figures;
    qint64 next = clock.elapsed();
    for (int tick = 0; tick < ticks; ++tick) {
        next += CFace::kTickMs;
        RunUntil(clock, next);
        const double before = ThreadCpuMs();
        deck.Tick();
        // The window puts the changed rectangles on the screen.
        QCoreApplication::sendPostedEvents(&deck, QEvent::UpdateRequest);
        figures.ms.push_back(ThreadCpuMs() - before);
    }
    return figures;
}

double PlaybackCpu(RunningApp& run, int seconds) {
    run.app().transport().Play();
    QElapsedTimer clock;
    clock.start();
    RunUntil(clock, 1000);
    const double before = ProcessCpuSeconds();
    RunUntil(clock, 1000 + qint64(seconds) * 1000);
    const double used = ProcessCpuSeconds() - before;
    run.app().transport().Stop();
    return used;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The deck's capture graph hears a live test tone instead of a sound card.
    qputenv("REELHOUSE_AUDIO_SOURCE", "audiotestsrc is-live=true wave=sine samplesperbuffer=441");
    QApplication app(argc, argv);
    // Our own plugins (Panswap) lie beside the program.
    qputenv("GST_PLUGIN_PATH", QCoreApplication::applicationDirPath().toUtf8());
    const int ticks = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 1000;
    const int seconds = argc > 2 ? std::max(5, std::atoi(argv[2])) : 30;
    const int fileSeconds = std::max(ticks * CFace::kTickMs / 1000, seconds) + 10;

    UiEnvironment env(WorkPhase::Visual);
    env.useRealTimeSink();
    const QString folder = env.work() + QStringLiteral("/tapes");
    QDir().mkpath(folder);
    WriteWavFile(folder + "/a.wav", fileSeconds, 44100, 2);
    WriteWavFile(folder + "/b.wav", fileSeconds, 44100, 2);
    CassetteRecord cassette;
    cassette.title = QStringLiteral("ベンチマーク");
    cassette.sides[0].audioFiles = {QStringLiteral("a.wav")};
    cassette.sides[0].title = QStringLiteral("A面");
    cassette.sides[1].audioFiles = {QStringLiteral("b.wav")};
    cassette.sides[1].title = QStringLiteral("B面");
    cassette.sides[1].image = QStringLiteral(">CLEAR FERRIC C90");
    WriteCassette(folder + "/bench.cassette", cassette);

    RunningApp run(folder + "/bench.cassette");
    CFace* deck = run.frame().deck();
    if (!deck || !deck->cassette().loaded() || !env.messages.shown.empty()) {
        std::printf("the deck did not open with its cassette\n");
        return 1;
    }
    std::printf("deck %dx%d, %d ticks per method, 44.1 kHz stereo to fakesink sync=true\n",
                deck->width(), deck->height(), ticks);
    deck->SetTicking(false);
    const TickFigures rotation = TimeTicks(run, *deck, ticks);
    run.app().transport().SelectSide(1);
    deck->RefreshSide(true);
    if (deck->cassette().layout.method != 0) {
        std::printf("side B did not load the frame-animation set\n");
        return 1;
    }
    const TickFigures frames = TimeTicks(run, *deck, ticks);
    run.app().transport().Stop();
    deck->SetTicking(true);
    const double budget = 0.05 * CFace::kTickMs;
    bool ok = true;
    for (const auto& [name, figures] : {std::pair{"rotation (PONY N60 GREEN)", &rotation},
                                        std::pair{"frames (CLEAR FERRIC C90)", &frames}}) {
        const double mean = figures->mean();
        ok = ok && mean <= budget;
        std::printf("tick, %-26s mean %.3f ms  median %.3f  p95 %.3f  max %.3f  = %.2f %% of "
                    "50 ms (limit 5 %%) %s\n",
                    name, mean, figures->percentile(0.5), figures->percentile(0.95),
                    figures->percentile(1.0), mean / CFace::kTickMs * 100,
                    mean <= budget ? "OK" : "TOO SLOW");
    }

    // The same side played in the visual phase and in the playback-test phase.
    run.app().transport().SelectSide(0);
    const double visual = PlaybackCpu(run, seconds);
    run.frame().SwitchWorkPhase(WorkPhase::PlaybackTest);
    if (run.frame().deck()) {
        std::printf("the deck did not close\n");
        return 1;
    }
    const double test = PlaybackCpu(run, seconds);
    const double added = (visual - test) / seconds * 100;
    std::printf("playback %d s: playback-test phase %.3f s CPU (%.2f %% of a core), visual phase "
                "%.3f s CPU (%.2f %%)\n",
                seconds, test, test / seconds * 100, visual, visual / seconds * 100);
    std::printf("the deck adds %.2f %% of a core (limit 5 %%) %s\n", added,
                added <= 5.0 ? "OK" : "TOO MUCH");
    ok = ok && added <= 5.0;
    return ok ? 0 : 1;
}
