// Plays a WAV file in real time (fakesink sync=true, or REELHOUSE_BENCH_SINK) three ways, each in
// its own process, and compares their CPU time (user + system, from wait4):
//   gst-play-1.0       plain playback of the file (playbin),
//   Reelhouse chain    SourceAudio → WaveParser → ParametricEq (+6 dB) → Panswap ("MONO") →
//                      InfTee → renderer + Sample Grabber with the meter attached (visual phase),
//   ... at PITCH 263   the same with the tape-speed stage resampling (rate 1.2).
// The first two alternate for a number of rounds (3 unless given), so that load from elsewhere
// on the machine falls on both alike; the median of each is compared. The ratio of the chain to
// gst-play must stay at or below 1.3. Run: playback_cpu [seconds [rounds]]
#include "AudioTestSupport.h"
#include "audio/PlaybackGraph.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

QByteArray Sink() {
    const QByteArray chosen = qgetenv("REELHOUSE_BENCH_SINK");
    return chosen.isEmpty() ? "fakesink sync=true" : chosen;
}

// Runs a program to its end; returns its CPU seconds, or -1.
double ChildCpuSeconds(const std::vector<std::string>& arguments) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The child: plays the file through the chain to its end.
int PlayChain(const QString& path, int pitch) {
    qputenv("REELHOUSE_AUDIO_SINK", Sink());
    int argc = 1;
    char name[] = "playback_cpu";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    PlaybackGraph graph;
    GraphBuildContext context;
    context.meterBranch = true;
    context.equalizer.gain = 6;
    if (!graph.BuildPlaybackGraph(path, context).usable)
        return 1;
    graph.SetRate(std::pow(2.0, pitch / 1000.0));
    graph.SetChannelMode(1); // every frame rewritten
    QEventLoop loop;
    QObject::connect(&graph, &PlaybackGraph::endOfStream, &loop, &QEventLoop::quit);
    graph.Run();
    loop.exec();
    // The measured chain must be the whole one: channel filter and meter included.
    return graph.channelFilterPresent() && graph.meterCallbackAttached() ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    UseBuildPlugins();
    if (argc == 4 && std::string(argv[1]) == "--play")
        return PlayChain(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QTemporaryDir dir;
    const QString wav = dir.filePath("sixty.wav");
    WavFormat wavFormat;
    wavFormat.seconds = seconds;
    WriteSineWav(wav, wavFormat);
    const std::string file = wav.toStdString();
    const std::string program = "/proc/self/exe";

    std::printf("Playing %.0f s of 16-bit stereo 44.1 kHz in real time to \"%s\", %d rounds\n",
                seconds, Sink().constData(), rounds);
    std::vector<double> plainRuns, chainRuns;
    for (int round = 0; round < rounds; ++round) {
        plainRuns.push_back(ChildCpuSeconds({"gst-play-1.0", "--no-interactive", "-q",
                                             "--audiosink=" + Sink().toStdString(), file}));
        chainRuns.push_back(ChildCpuSeconds({program, "--play", file, "0"}));
        std::printf("round %d: gst-play-1.0 %.3f s, chain %.3f s\n", round + 1, plainRuns.back(),
                    chainRuns.back());
        std::fflush(stdout);
    }
    const double plain = Median(plainRuns);
    const double chain = Median(chainRuns);
    const double fast = ChildCpuSeconds({program, "--play", file, "263"});
    std::printf("%-40s %8.3f s CPU (median)\n", "gst-play-1.0 (plain playback)", plain);
    std::printf("%-40s %8.3f s CPU (median)\n", "Reelhouse WAV chain, visual phase", chain);
    std::printf("%-40s %8.3f s CPU (%.0f s of audio)\n", "Reelhouse WAV chain at PITCH 263", fast,
                seconds / std::pow(2.0, 0.263));
    const auto failed = [](const std::vector<double>& runs) {
        return *std::min_element(runs.begin(), runs.end()) <= 0;
    };
    if (failed(plainRuns) || failed(chainRuns)) {
        std::printf("a run failed (is gst-play-1.0 installed?)\n");
        return 1;
    }
    const double ratio = chain / plain;
    std::printf("ratio chain / gst-play: %.2f (limit 1.30) %s\n", ratio,
                ratio <= 1.3 ? "OK" : "TOO SLOW");
    return ratio <= 1.3 ? 0 : 1;
}
