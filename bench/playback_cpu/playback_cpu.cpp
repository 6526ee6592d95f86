// CPU time of playing a WAV file in real time, two ways, each in its own process, both to the
// same sink (fakesink sync=true, or REELHOUSE_BENCH_SINK):
//   gst-play-1.0   plain playback of the file (playbin), to its end;
//   reelhouse      the real program (Qt application, data folder and settings, main frame and
//                  phase view on the offscreen platform, the session with its 100 ms tick) opening
//                  a cassette whose side A is that file, with the start-up command "PA00000000":
//                  the playback-test phase, PLAY at the beginning. It is stopped (SIGKILL) a
//                  moment after the file has played out; at the end of the side it has rewound and
//                  stands idle, so that moment costs next to nothing.
// Both figures are the whole process's user + system time from wait4, start-up included. The two
// alternate for a number of rounds (3 unless given), so that load from elsewhere on the machine
// falls on both alike; the medians are compared. The bar: the program at most 1.3 times
// gst-play-1.0. Run: playback_cpu [seconds [rounds]]
#include "AudioTestSupport.h"
#include "cassette/CassetteFiles.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

// What the program needs after the file has played out: its start-up, and the last tick.
constexpr int kReelhouseMarginMs = 4000;

QByteArray Sink() {
    const QByteArray chosen = qgetenv("REELHOUSE_BENCH_SINK");
    return chosen.isEmpty() ? "fakesink sync=true" : chosen;
}

double Seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

pid_t Start(const std::vector<std::string>& arguments) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Runs a program to its end; its CPU seconds, or -1.
double RunToEnd(const std::vector<std::string>& arguments) {
    const pid_t pid = Start(arguments);
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// The CPU seconds a running process has used so far, from /proc (in clock ticks).
double CpuSoFar(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// Runs a program for a while and kills it; its CPU seconds, or -1 when it ended by itself.
// playedCpu: what it used in the stretch where the file plays (after its start-up), which
// tells a program that plays from one that stands idle.
double RunFor(const std::vector<std::string>& arguments, int milliseconds, int startupMs,
              double& playedCpu) {
    const pid_t pid = Start(arguments);
    if (pid < 0)
        return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(startupMs));
    const double atStart = CpuSoFar(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds - 2 * startupMs));
    playedCpu = CpuSoFar(pid) - atStart;
    std::this_thread::sleep_for(std::chrono::milliseconds(startupMs));
    const bool running = waitpid(pid, nullptr, WNOHANG) == 0;
    kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) < 0 || !running)
        return -1;
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QTemporaryDir dir;
    const QString wav = dir.filePath("sixty.wav");
    WavFormat wavFormat;
    wavFormat.seconds = seconds;
    WriteSineWav(wav, wavFormat);
    CassetteRecord cassette;
    cassette.title = QStringLiteral("playback CPU");
    cassette.sides[0].audioFiles << QStringLiteral("sixty.wav");
    const QString cassettePath = dir.filePath("cpu.cassette");
    QFile cassetteFile(cassettePath);
    if (!cassetteFile.open(QIODevice::WriteOnly) || !WriteCassetteFile(cassetteFile, cassette)) {
        std::printf("the cassette could not be written\n");
        return 1;
    }
    cassetteFile.close();

    qputenv("AppData", dir.filePath("appdata").toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("REELHOUSE_AUDIO_SINK", Sink());
    qputenv("GST_PLUGIN_PATH", BENCH_PLUGIN_PATH);
    const std::string reference = (StoredPath(cassettePath) + "/PA00000000").toStdString();
    const int reelhouseMs = int(seconds * 1000) + kReelhouseMarginMs;

    std::printf("Playing %.0f s of 16-bit stereo 44.1 kHz in real time to \"%s\", %d rounds\n",
                seconds, Sink().constData(), rounds);
    std::vector<double> plainRuns, programRuns;
    for (int round = 0; round < rounds; ++round) {
        plainRuns.push_back(RunToEnd({"gst-play-1.0", "--no-interactive", "-q",
                                      "--audiosink=" + Sink().toStdString(), wav.toStdString()}));
        double played = 0;
        programRuns.push_back(
            RunFor({REELHOUSE_PROGRAM, reference}, reelhouseMs, kReelhouseMarginMs / 2, played));
        std::printf("round %d: gst-play-1.0 %.3f s, reelhouse %.3f s (%.3f s while playing)\n",
                    round + 1, plainRuns.back(), programRuns.back(), played);
        // A program that stands idle (a message box, nothing loaded) would look cheap.
        if (played < 0.1 * plainRuns.back()) {
            std::printf("reelhouse did not play\n");
            return 1;
        }
        std::fflush(stdout);
    }
    const auto failed = [](const std::vector<double>& runs) {
        return *std::min_element(runs.begin(), runs.end()) <= 0;
    };
    if (failed(plainRuns) || failed(programRuns)) {
        std::printf("a run failed (is gst-play-1.0 installed? did reelhouse end early?)\n");
        return 1;
    }
    const double plain = Median(plainRuns);
    const double program = Median(programRuns);
    std::printf("%-44s %8.3f s CPU (median)\n", "gst-play-1.0 (plain playback)", plain);
    std::printf("%-44s %8.3f s CPU (median)\n", "reelhouse, playback-test phase, offscreen",
                program);
    const double ratio = program / plain;
    std::printf("ratio reelhouse / gst-play: %.2f (limit 1.30) %s\n", ratio,
                ratio <= 1.3 ? "OK" : "TOO SLOW");
    return ratio <= 1.3 ? 0 : 1;
}
