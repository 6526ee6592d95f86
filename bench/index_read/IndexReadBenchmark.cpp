// Reading an index file of 100,000 items with the program's reader, against reading the same
// file's bytes into memory. The target: the reader costs at most 3 times the plain read.
// Items carry texts of the lengths a real collection has (names, titles, a note, one or two
// links), so the file is about 40 MB.
// BM_IndexOverBytesRatio runs both reads in each iteration and reports their ratio, which holds
// steadier than two separate figures on a busy machine.
//   build/bin/bench_index_read [--benchmark_repetitions=5]
#include "cassette/CassetteFiles.h"
#include "cassette/CassetteReference.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace reelhouse;

namespace {

constexpr int kItems = 100'000;

IndexItem MakeItem(int i) {
    IndexItem item;
    item.time = MediaTime(i) * 17'000'000;
    item.artist = QStringLiteral("アーティスト %1 Orchestra").arg(i % 977);
    item.title = QStringLiteral("Title of the recording number %1 「曲名」").arg(i);
    item.channels = i % 3;
    item.state = i % 8;
    item.note = i % 4 == 0 ? QString() : QStringLiteral("FM broadcast, recorded from the radio");
    item.links.append(*BuildCassetteLink(
        QStringLiteral("tapes\\collection\\tape %1.cassette").arg(i % 300), i % 2, i % 5, item));
    if (i % 3 == 0)
        item.links.append(QStringLiteral("Z:\\home\\user\\documents\\liner notes %1.pdf").arg(i));
    return item;
}

// The index file, written once for all benchmarks.
class IndexFile {
public:
    IndexFile() {
        QList<IndexItem> items;
        items.reserve(kItems);
        for (int i = 0; i < kItems; ++i)
            items.append(MakeItem(i));
        QFile file(path());
        if (!file.open(QIODevice::WriteOnly) || !WriteIndexItems(file, items))
            qFatal("cannot write the index file");
        size_ = file.size();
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

bool ReadIndex(const QString& path, QList<IndexItem>& items) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return ReadIndexItems(file, items) && items.size() == kItems;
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
        QList<IndexItem> items;
        if (!ReadIndex(index.path(), items))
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
BENCHMARK(BM_ReadIndexFile)->Unit(benchmark::kMillisecond);

// The two reads one after the other in each iteration, so that both meet the same machine
// load; the counter "ratio" is the index read's time over the byte read's.
void BM_IndexOverBytesRatio(benchmark::State& state) {
    const IndexFile& index = TheIndexFile();
    using Clock = std::chrono::steady_clock;
    Clock::duration bytesTime{};
    Clock::duration indexTime{};
    for (auto _ : state) {
        const auto start = Clock::now();
        QByteArray bytes = ReadBytes(index.path());
        benchmark::DoNotOptimize(bytes.data());
        const auto middle = Clock::now();
        QList<IndexItem> items;
        if (!ReadIndex(index.path(), items))
            state.SkipWithError("the index did not read back");
        benchmark::DoNotOptimize(items.data());
        const auto end = Clock::now();
        bytesTime += middle - start;
        indexTime += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["ratio"] = double(indexTime.count()) / double(bytesTime.count());
}
BENCHMARK(BM_IndexOverBytesRatio)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
