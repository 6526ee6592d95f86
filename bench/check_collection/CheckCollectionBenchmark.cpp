// The error check of a large collection through reelhouse-cli, against cat of the files it
// reads:
//   bench_check_collection [FOLDER [ROUNDS]]
// FOLDER (default: a new temporary folder) is the application-data folder; when it holds no
// collection yet, reelhouse-collection writes one of 2,000 cassettes and 200,000 index items
// with a link on one item in ten. The generator files its places under the tapes' file names,
// so a first check refreshes those titles; the benchmark then checks that a further check
// finds nothing to repair before it times anything.
//
// Each round runs `cat` of every file the check reads (the rack files, the cassette files and
// the index files; stdout to /dev/null) and `reelhouse-cli check`, in turns first one and
// then the other, page cache warm, and takes the wall time and the CPU time (user + system)
// of each process. Prints the rounds, the medians and the ratios; exits 1 when the median
// wall-time ratio is above 3.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

const QString kDataFolderName = QStringLiteral("リールハウス");
constexpr double kBar = 3.0;

struct Run {
    double wall = 0; // ms
    double cpu = 0;  // ms, user + system
    int status = -1;
};

double Milliseconds(const timeval& time) {
    return time.tv_sec * 1e3 + time.tv_usec / 1e3;
}

// Runs a program with its arguments, stdout to /dev/null or to `out`, and AppData set.
Run Spawn(const QStringList& command, const QString& appData, QByteArray* out = nullptr) {
    std::vector<QByteArray> encoded;
    for (const QString& part : command)
        encoded.push_back(QFile::encodeName(part));
    std::vector<char*> argv;
    for (QByteArray& part : encoded)
        argv.push_back(part.data());
    argv.push_back(nullptr);
    QByteArray appDataVariable = "AppData=" + QFile::encodeName(appData);
    std::vector<char*> envp;
    for (char** variable = environ; *variable; ++variable) {
        if (qstrncmp(*variable, "AppData=", 8) != 0)
            envp.push_back(*variable);
    }
    envp.push_back(appDataVariable.data());
    envp.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out && ::pipe(pipeEnds) == 0) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    Run run;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (out && pipeEnds[1] >= 0) {
        ::close(pipeEnds[1]);
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
            out->append(buffer, got);
        ::close(pipeEnds[0]);
    }
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.wall = timer.nsecsElapsed() / 1e6;
    run.cpu = Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The files the check reads whole: the rack files and every cassette and index file.
QStringList CheckedFiles(const QString& appData) {
    QStringList files;
    QDirIterator data(appData + '/' + kDataFolderName, QDir::Files, QDirIterator::Subdirectories);
    while (data.hasNext()) {
        const QString file = data.next();
        if (!file.endsWith("/checkindexes.txt") && !file.endsWith(".ini"))
            files.append(file);
    }
    QDirIterator tapes(appData + "/tapes", {"*.cassette", "*.index"}, QDir::Files);
    while (tapes.hasNext())
        files.append(tapes.next());
    files.sort();
    return files;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTemporaryDir temporary;
    const QString appData = arguments.size() > 1 ? arguments[1] : temporary.path();
    const int rounds = arguments.size() > 2 ? std::max(1, arguments[2].toInt()) : 11;
    const QString cli = QStringLiteral(REELHOUSE_CLI);

    if (!QFileInfo::exists(appData + '/' + kDataFolderName + "/index.miniracks")) {
        std::printf("writing the collection in %s\n", qPrintable(appData));
        const Run made = Spawn({QStringLiteral(REELHOUSE_COLLECTION), appData, "--cassettes",
                                "2000", "--items", "200000", "--link-every", "10"},
                               appData);
        if (made.status != 0) {
            std::fprintf(stderr, "reelhouse-collection failed\n");
            return 2;
        }
    }
    const QStringList files = CheckedFiles(appData);
    qint64 bytes = 0;
    for (const QString& file : files)
        bytes += QFileInfo(file).size();
    std::printf("%lld files, %.1f MB read by the check\n", qlonglong(files.size()), bytes / 1e6);

    // Warm the page cache, bring the place titles up to date, and make sure nothing is left
    // to repair.
    const QStringList cat = QStringList{"cat"} + files;
    Spawn(cat, appData);
    Spawn({cli, "check"}, appData);
    QByteArray json;
    Spawn({cli, "check"}, appData, &json);
    const QByteArray clean = "{\"counters\":[0,0,0,0,0,0,0,0,0,0,0],";
    if (!json.startsWith(clean)) {
        std::fprintf(stderr, "the collection has something to repair: %s\n", json.constData());
        return 2;
    }

    std::vector<double> catWall, catCpu, checkWall, checkCpu, wallRatios, cpuRatios;
    std::printf("round   cat wall   cat cpu   check wall   check cpu   ratio wall   ratio cpu\n");
    for (int round = 0; round < rounds; ++round) {
        Run catRun, checkRun;
        if (round % 2 == 0) {
            catRun = Spawn(cat, appData);
            checkRun = Spawn({cli, "check"}, appData);
        } else {
            checkRun = Spawn({cli, "check"}, appData);
            catRun = Spawn(cat, appData);
        }
        if (catRun.status != 0 || checkRun.status != 0) {
            std::fprintf(stderr, "a run failed (cat %d, check %d)\n", catRun.status,
                         checkRun.status);
            return 2;
        }
        catWall.push_back(catRun.wall);
        catCpu.push_back(catRun.cpu);
        checkWall.push_back(checkRun.wall);
        checkCpu.push_back(checkRun.cpu);
        wallRatios.push_back(checkRun.wall / catRun.wall);
        cpuRatios.push_back(checkRun.cpu / std::max(catRun.cpu, 0.001));
        std::printf("%5d %10.1f %9.1f %12.1f %11.1f %12.2f %11.2f\n", round + 1, catRun.wall,
                    catRun.cpu, checkRun.wall, checkRun.cpu, wallRatios.back(),
                    cpuRatios.back());
    }
    const double wallRatio = Median(wallRatios);
    std::printf("median  %10.1f %9.1f %12.1f %11.1f %12.2f %11.2f\n", Median(catWall),
                Median(catCpu), Median(checkWall), Median(checkCpu), wallRatio,
                Median(cpuRatios));
    std::printf("wall-time ratio %.2f: %s (bar %.1f)\n", wallRatio,
                wallRatio <= kBar ? "within" : "MISSED", kBar);
    return wallRatio <= kBar ? 0 : 1;
}
