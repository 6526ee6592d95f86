/*
 * Runs RunSearch on a thread of its own and turns its observer hooks into queued signals,
 * delivered on the thread this object lives in. Rows are batched: the first goes at once, later
 * ones at most every kBatchMs, and any still held just before finished. The destructor cancels and
 * waits, so the search thread has ended before the members it uses go.
 */
#include "SearchWorker.h"

namespace reelhouse {

SearchWorker::SearchWorker(const SearchConditions& conditions, SearchCollection collection,
                           CassetteHook beforeCassette, QObject* parent)
    : QObject(parent), conditions_(conditions), collection_(std::move(collection)),
      beforeCassette_(std::move(beforeCassette)) {}

// Cancelling first makes the search stop at its next cassette, so the wait is short.
SearchWorker::~SearchWorker() {
    cancel();
    if (thread_)
        thread_->wait();
}

void SearchWorker::start() {
    if (thread_)
        return;
    thread_.reset(QThread::create([this] { run(); }));
    thread_->start();
}

bool SearchWorker::running() const {
    return thread_ && !thread_->isFinished();
}

void SearchWorker::run() {
    SearchObserver observer;
    observer.rowAdded = [this](qsizetype position, const ResultRow& row) { onRow(position, row); };
    observer.progress = [this](int searched, int filed) { onProgress(searched, filed); };
    observer.cancelled = [this] { return cancelled_.load(); };
    sinceFlush_.start();
    sinceProgress_.start();
    SearchOutcome outcome = RunSearch(conditions_, collection_, observer);
    // Held rows are queued before finished, so every row arrives first.
    flush();
    outcome.rows.clear();
    QMetaObject::invokeMethod(
        this, [this, outcome = std::move(outcome)] { emit finished(outcome); },
        Qt::QueuedConnection);
}

void SearchWorker::onRow(qsizetype position, const ResultRow& row) {
    batch_.append({position, row});
    // After a flush, a row 10 ms later is held and one at 50 ms sends both.
    if (!flushedOnce_ || sinceFlush_.elapsed() >= kBatchMs)
        flush();
}

void SearchWorker::onProgress(int searched, int filed) {
    if (beforeCassette_ && searched < filed)
        beforeCassette_(searched, filed);
    // The first count at once (it tells how many are filed), then at most every batch time.
    if (progressShown_ && sinceProgress_.elapsed() < kBatchMs && searched < filed)
        return;
    progressShown_ = true;
    sinceProgress_.restart();
    if (sinceFlush_.elapsed() >= kBatchMs)
        flush();
    QMetaObject::invokeMethod(
        this, [this, searched, filed] { emit progressed(searched, filed); }, Qt::QueuedConnection);
}

void SearchWorker::flush() {
    sinceFlush_.restart();
    // Restarts even when nothing was held.
    if (batch_.isEmpty())
        return;
    flushedOnce_ = true;
    QMetaObject::invokeMethod(
        this, [this, rows = std::move(batch_)] { emit rowsFound(rows); }, Qt::QueuedConnection);
    batch_.clear();
}

} // namespace reelhouse
