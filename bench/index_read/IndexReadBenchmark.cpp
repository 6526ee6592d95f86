// Reading an index file of 100,000 items into the loaded cassette's index list, as loading an
// audio file does (CassetteLoader::ReadIndexFile in the playback-test phase: the file opened,
// read and parsed, the items put into the session's list and shown through the index list
// view), against reading the same file's bytes into memory. The target: at most 3 times the
// plain read. Items carry texts of the lengths a real collection has (names, titles, a note,
// one or two links), so the file is about 54 MB.
// BM_IndexOverBytesRatio is the figure to quote: both reads in every iteration, their CPU times'
// ratio as a median with its spread. The single benchmarks show each read on its own, and the
// parse alone (ReadIndexItems on an open file) for comparison.
//   build/bin/bench_index_read [--benchmark_filter=Ratio]
#include "AudioTestSupport.h"
#include "SessionBench.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <limits>
#include <malloc.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace reelhouse;

namespace {

constexpr int kItems = 100'000;

// Both reads are to find memory that is already mapped, whatever the order they run in, so
// that neither pays the kernel for fresh pages the other one did not: the allocator keeps
// what is freed and grows its heap in large steps, so that even the byte read's single large
// block comes from the heap rather than from a fresh mapping.
void KeepMemoryMapped() {
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    mallopt(M_TOP_PAD, 512 << 20);
}

// The index file, written once for all benchmarks.
class IndexFile {
public:
    IndexFile() {
        KeepMemoryMapped();
        size_ = bench::WriteCollectionIndex(path(), kItems);
        if (size_ < 0)
            qFatal("cannot write the index file");
    }
    QString path() const { return dir_.filePath("bench.index"); }
    qint64 size() const { return size_; }

private:
    QTemporaryDir dir_;
    qint64 size_ = 0;
};

const IndexFile& TheIndexFile() {
    static const IndexFile file;
    return file;
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

bool ParseIndex(const QString& path, QList<IndexItem>& items) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return ReadIndexItems(file, items) && items.size() == kItems;
}

// A session with views that cost what the phase view's model costs, in the playback-test phase.
struct Session {
    Session() {
        session.state().phase = WorkPhase::PlaybackTest;
        views.indexSource = &session.state().index;
    }
    bench::CountingViews views;
    CassetteSession session{views.views()};
};

Session& TheSession() {
    static Session session;
    return session;
}

// The file into the session's index list; the list is left loaded.
bool ReadIndex(const QString& path) {
    Session& s = TheSession();
    return s.session.loader().ReadIndexFile(StoredPath(path), WorkPhase::PlaybackTest) &&
           s.session.state().index.size() == kItems && s.views.indexRowCount == kItems;
}

// Discards the loaded index (the work of whoever leaves the audio file, not of reading it) and
// lets the session free it: on a thread of its own, half a second later, as in the program.
void DiscardIndex() {
    Session& s = TheSession();
    s.session.loader().ClearIndex();
    s.session.state().indexFile.close();
    testing::WaitUntil([] { return false; }, IndexReadAhead::kDefaultDelayMs + 300);
}

void BM_ReadBytesIntoMemory(benchmark::State& state) {
    const IndexFile& index = TheIndexFile();
    for (auto _ : state) {
        QByteArray bytes = ReadBytes(index.path());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * index.size());
}
BENCHMARK(BM_ReadBytesIntoMemory)->Unit(benchmark::kMillisecond);

void BM_ReadIndexFile(benchmark::State& state) {
    const IndexFile& index = TheIndexFile();
    for (auto _ : state) {
        if (!ReadIndex(index.path()))
            state.SkipWithError("the index did not read back");
        state.PauseTiming();
        DiscardIndex();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * index.size());
    state.counters["items"] = kItems;
}
BENCHMARK(BM_ReadIndexFile)->Unit(benchmark::kMillisecond);

void BM_ParseIndexItems(benchmark::State& state) {
    const IndexFile& index = TheIndexFile();
    for (auto _ : state) {
        QList<IndexItem> items;
        if (!ParseIndex(index.path(), items))
            state.SkipWithError("the index did not read back");
        benchmark::DoNotOptimize(items.data());
        // Freeing the list is the work of whoever discards the index later, not of reading.
        state.PauseTiming();
        items = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * index.size());
    state.counters["items"] = kItems;
}
BENCHMARK(BM_ParseIndexItems)->Unit(benchmark::kMillisecond);

// Bytes of memory the process has resident (anonymous pages and mapped files).
double ResidentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) : 0;
}

// The memory the loaded index takes in the session, after reading is done and what reading used
// for itself is freed, against the index file's size: the resident memory it adds (the file's
// bytes the list keeps are mapped on their own, outside the heap), and of that the heap (the
// rows, the items held).
void BM_LoadedIndexMemory(benchmark::State& state) {
    const IndexFile& index = TheIndexFile();
    double ratio = 0;
    for (auto _ : state) {
        DiscardIndex();
        malloc_trim(0);
        const std::size_t heapBefore = mallinfo2().uordblks;
        const double residentBefore = ResidentBytes();
        if (!ReadIndex(index.path()))
            state.SkipWithError("the index did not read back");
        malloc_trim(0);
        const double resident = ResidentBytes() - residentBefore;
        const double heap = double(mallinfo2().uordblks - heapBefore);
        ratio = resident / double(index.size());
        state.counters["resident_MiB"] = resident / (1 << 20);
        state.counters["heap_MiB"] = heap / (1 << 20);
        state.counters["bytes_per_item"] = resident / kItems;
    }
    DiscardIndex();
    state.counters["file_MiB"] = double(index.size()) / (1 << 20);
    state.counters["resident_over_file"] = ratio;
}
BENCHMARK(BM_LoadedIndexMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

// CPU time of the calling thread, user and system: other work on a busy machine inflates it
// far less than wall time.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Pages the calling thread has had the kernel map in so far.
double PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_minflt + usage.ru_majflt);
}

struct Times {
    double cpu = 0;
    double wall = 0;
    double faults = 0;
};

template <typename Read> Times Timed(Read&& read) {
    using Clock = std::chrono::steady_clock;
    const double faultsBefore = PageFaults();
    const auto wallStart = Clock::now();
    const double cpuStart = ThreadCpuSeconds();
    read();
    const double cpu = ThreadCpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    return Times{cpu, wall, PageFaults() - faultsBefore};
}

// The value at fraction q of the values (nearest rank).
double Quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[std::size_t(q * double(values.size() - 1) + 0.5)];
}

// What memory the timed reads find.
enum MemoryState {
    // Memory a read of the same kind has just freed (each timed read follows an untimed one):
    // nothing to map, as in a program that goes on reading files. The stricter measure, since
    // the byte read is then little more than the copy out of the page cache.
    kMappedMemory = 0,
    // Memory given back to the system before each read: both pay for mapping fresh pages, as
    // the first read of a program does.
    kFreshMemory = 1,
};

// The measure the target is stated in. Each iteration reads the file both ways, in turns
// first one way and then the other, so that both meet the same machine load and neither
// always finds the other's leftovers in the caches; the page cache is warm (the file was just
// written and read before timing). Freeing what was read lies outside both times.
// Counters: the median of the iterations' ratios (the index read's CPU time over the byte
// read's), their spread (10th and 90th percentile, least and most), the median ratio of wall
// times for comparison, and the median CPU times and page faults of each read.
void BM_IndexOverBytesRatio(benchmark::State& state) {
    const IndexFile& index = TheIndexFile();
    const bool fresh = state.range(0) == kFreshMemory;
    std::vector<double> ratios;
    std::vector<double> wallRatios;
    std::vector<Times> bytesTimes;
    std::vector<Times> indexTimes;
    bool readBack = true;
    auto readBytes = [&] {
        QByteArray bytes;
        if (fresh)
            malloc_trim(0);
        else
            bytes = ReadBytes(index.path());
        bytes = {};
        const Times times = Timed([&] { bytes = ReadBytes(index.path()); });
        readBack = readBack && bytes.size() == index.size();
        benchmark::DoNotOptimize(bytes.data());
        return times;
    };
    auto readIndex = [&] {
        if (fresh) {
            malloc_trim(0);
        } else {
            ReadIndex(index.path());
            DiscardIndex();
        }
        const Times times = Timed([&] { readBack = ReadIndex(index.path()) && readBack; });
        DiscardIndex();
        return times;
    };
    readBytes();
    readIndex();
    bool indexFirst = false;
    for (auto _ : state) {
        Times bytesTime;
        Times indexTime;
        if (indexFirst) {
            indexTime = readIndex();
            bytesTime = readBytes();
        } else {
            bytesTime = readBytes();
            indexTime = readIndex();
        }
        indexFirst = !indexFirst;
        ratios.push_back(indexTime.cpu / bytesTime.cpu);
        wallRatios.push_back(indexTime.wall / bytesTime.wall);
        bytesTimes.push_back(bytesTime);
        indexTimes.push_back(indexTime);
        state.SetIterationTime(bytesTime.cpu + indexTime.cpu);
    }
    if (!readBack)
        state.SkipWithError("the file did not read back");
    auto median = [](const std::vector<Times>& times, double Times::*field) {
        std::vector<double> values;
        for (const Times& t : times)
            values.push_back(t.*field);
        return Quantile(values, 0.5);
    };
    state.counters["ratio"] = Quantile(ratios, 0.5);
    state.counters["ratio_p10"] = Quantile(ratios, 0.1);
    state.counters["ratio_p90"] = Quantile(ratios, 0.9);
    state.counters["ratio_min"] = Quantile(ratios, 0);
    state.counters["ratio_max"] = Quantile(ratios, 1);
    state.counters["wall_ratio"] = Quantile(wallRatios, 0.5);
    state.counters["bytes_ms"] = 1e3 * median(bytesTimes, &Times::cpu);
    state.counters["index_ms"] = 1e3 * median(indexTimes, &Times::cpu);
    state.counters["bytes_faults"] = median(bytesTimes, &Times::faults);
    state.counters["index_faults"] = median(indexTimes, &Times::faults);
}
BENCHMARK(BM_IndexOverBytesRatio)
    ->ArgName("fresh_memory")
    ->Arg(kMappedMemory)
    ->Arg(kFreshMemory)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(31);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
