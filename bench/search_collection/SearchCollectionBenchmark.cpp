// Searching a large collection: reelhouse-cli search of 2,000 cassettes with 200,000 index
// items (fuzzy, three terms, AND) against cat reading the same rack, cassette and index files,
// both with the page cache warm, in turns; and how soon the result window shows its first rows.
//   bench_search_collection [FOLDER] [--rounds N]
// FOLDER holds the collection (written by reelhouse-collection when it has none yet); default
// a folder in the system's temporary folder, kept for the next run.
#include "app/SearchCollectionSettings.h"
#include "search/CFindResult.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// The benchmark's own environment, which Spawn copies into each child's environment.
extern char** environ;

namespace {

using namespace reelhouse;

constexpr int kCassettes = 2000;
constexpr int kItems = 200'000;
const QString kSearchString = QStringLiteral("ﾀﾂﾛｳ 夏 1987");

// One spawned run: wall time measured around posix_spawn and wait4, CPU time taken from the
// child's rusage.
struct Run {
    double wallMs = 0;
    double cpuMs = 0; // user + system of the child
};

// Runs a program with its output thrown away; its wall and CPU time.
Run Spawn(const QStringList& arguments, const QByteArray& appData) {
    // The encoded arguments are kept here because argv holds pointers into them, so they must live
    // until posix_spawn has run.
    std::vector<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> environment;
    // Every inherited AppData entry is dropped and the given one appended, so the child sees
    // exactly one AppData.
    for (char** entry = environ; *entry; ++entry) {
        if (!QByteArray(*entry).startsWith("AppData="))
            environment.emplace_back(*entry);
    }
    environment.push_back("AppData=" + appData);
    std::vector<char*> envp;
    for (QByteArray& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only stdout goes to /dev/null; stderr stays on the terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    Run run;
    // A failed spawn ends the whole benchmark with exit code 1.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    run.wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Seconds and microseconds are summed separately: utime 1 s 200000 µs plus stime 0 s 50000 µs
    // gives 1000 + 250 = 1250 ms.
    run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// Nearest rank after sorting: with 15 values, p 0.9 gives index 0.9 * 14 + 0.5 = 13.1, truncated
// to 13.
double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::size_t(p * double(values.size() - 1) + 0.5)];
}

// The rack, minirack list, minirack, cassette and index files of the collection.
QStringList CollectionFiles(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(".cassette") || path.endsWith(".index") || path.endsWith(".rack") ||
            path.endsWith("/cassettes.data") || path.endsWith("/index.miniracks"))
            files.append(path);
    }
    // Sorted so cat reads the files in the same order on every run.
    files.sort();
    return files;
}

bool EnsureCollection(const QString& folder) {
    // A folder that already holds this subfolder counts as a written collection and is reused as
    // it is.
    if (QFileInfo::exists(folder + "/リールハウス"))
        return true;
    std::printf("writing the collection into %s ...\n", qPrintable(folder));
    QProcess generator;
    generator.start(REELHOUSE_COLLECTION, {folder, "--cassettes", QString::number(kCassettes),
                                           "--items", QString::number(kItems)});
    // Waits without a time limit; the collection counts as written only when the generator
    // finishes with exit code 0.
    return generator.waitForFinished(-1) && generator.exitCode() == 0;
}

void CompareWithCat(const QString& folder, int rounds) {
    const QStringList files = CollectionFiles(folder);
    qint64 bytes = 0;
    for (const QString& file : files)
        bytes += QFileInfo(file).size();
    std::printf("%lld files, %.1f MB; search string \"%s\", AND, fuzzy, ARTIST TITLE NOTE\n",
                static_cast<long long>(files.size()), bytes / 1e6, qPrintable(kSearchString));
    const QStringList cat = QStringList{"/bin/cat"} + files;
    const QStringList search = {REELHOUSE_CLI, "search", "--string", kSearchString};
    const QByteArray appData = QFile::encodeName(folder);
    Spawn(cat, appData); // warm the page cache
    // The search also runs once untimed, so its own program and files are in the cache before the
    // first measured round.
    Spawn(search, appData);
    std::vector<double> catWall, catCpu, searchWall, searchCpu, wallRatio, cpuRatio;
    for (int round = 0; round < rounds; ++round) {
        Run c, s;
        // Even rounds run cat first and odd rounds the search first, so neither program always
        // meets the cache state the other leaves behind.
        if (round % 2 == 0) {
            c = Spawn(cat, appData);
            s = Spawn(search, appData);
        } else {
            s = Spawn(search, appData);
            c = Spawn(cat, appData);
        }
        catWall.push_back(c.wallMs);
        catCpu.push_back(c.cpuMs);
        searchWall.push_back(s.wallMs);
        searchCpu.push_back(s.cpuMs);
        wallRatio.push_back(s.wallMs / c.wallMs);
        // Cat's CPU time is floored at 0.001 ms so the ratio never divides by zero.
        cpuRatio.push_back(s.cpuMs / std::max(c.cpuMs, 0.001));
    }
    std::printf("%d rounds, medians (p10-p90):\n", rounds);
    std::printf("  cat      wall %7.1f ms   cpu %7.1f ms\n", Percentile(catWall, 0.5),
                Percentile(catCpu, 0.5));
    std::printf("  search   wall %7.1f ms   cpu %7.1f ms\n", Percentile(searchWall, 0.5),
                Percentile(searchCpu, 0.5));
    std::printf("  search/cat wall ratio %.2f (%.2f-%.2f), cpu ratio %.2f (%.2f-%.2f)\n",
                Percentile(wallRatio, 0.5), Percentile(wallRatio, 0.1), Percentile(wallRatio, 0.9),
                Percentile(cpuRatio, 0.5), Percentile(cpuRatio, 0.1), Percentile(cpuRatio, 0.9));
}

// From RunSearch to the first rows in the window's list, and to the search's end.
void TimeWindow(const QString& folder, int rounds) {
    // Settings come from a fresh temporary file, so nothing left by an earlier run affects the
    // search.
    QTemporaryDir settingsFolder;
    IniFile settings(settingsFolder.filePath("settings.ini"));
    const SearchCollection collection =
        CurrentSearchCollection(settings, folder + QStringLiteral("/リールハウス"));
    SearchConditions conditions;
    conditions.searchString = kSearchString;
    std::vector<double> first, all;
    int rows = 0;
    for (int round = 0; round < rounds; ++round) {
        // A new window each round, so no rows or state carry over from the previous search.
        CFindResult window(conditions, collection, settings, {});
        QElapsedTimer timer;
        double firstMs = -1;
        // Only the first rowsInserted of the round sets firstMs; a round in which no rows arrive
        // records -1.
        QObject::connect(&window.rows(), &QAbstractItemModel::rowsInserted, &window, [&] {
            if (firstMs < 0)
                firstMs = timer.nsecsElapsed() / 1e6;
        });
        QSignalSpy ended(&window, &CFindResult::searchEnded);
        timer.start();
        window.RunSearch();
        // Waits at most 60 s for searchEnded; on a timeout the elapsed time is recorded anyway.
        ended.wait(60'000);
        all.push_back(timer.nsecsElapsed() / 1e6);
        first.push_back(firstMs);
        // The row count printed is that of the last round's window.
        rows = window.rows().rowCount();
    }
    std::printf("result window, %d rounds, %d rows: first rows after %.1f ms (p90 %.1f), "
                "search ended after %.1f ms (p90 %.1f)\n",
                rounds, rows, Percentile(first, 0.5), Percentile(first, 0.9), Percentile(all, 0.5),
                Percentile(all, 0.9));
}

} // namespace

int main(int argc, char** argv) {
    // Offscreen unless the caller chose a platform, so the result window needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    int rounds = 15;
    // --rounds and its value are removed, so the first remaining argument, if any, is the folder;
    // a value that is not a number gives 1 round.
    const qsizetype roundsAt = arguments.indexOf("--rounds");
    if (roundsAt >= 0 && roundsAt + 1 < arguments.size()) {
        rounds = std::max(1, arguments[roundsAt + 1].toInt());
        arguments.remove(roundsAt, 2);
    }
    // The default folder is kept across runs, so the collection is written only on the first.
    const QString folder = arguments.isEmpty() ? QDir::tempPath() + "/reelhouse-search-bench-2000"
                                               : QFileInfo(arguments[0]).absoluteFilePath();
    if (!EnsureCollection(folder)) {
        std::fprintf(stderr, "the collection could not be written\n");
        return 1;
    }
    CompareWithCat(folder, rounds);
    // The window is timed for a third as many rounds, at least 3: the default 15 gives 5.
    TimeWindow(folder, std::max(3, rounds / 3));
    return 0;
}
