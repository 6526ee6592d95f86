// Runs a search on a thread of its own, so that the result window fills as the search goes,
// stays responsive and can be cancelled while the main window plays on. The rows reach the
// owner's thread in batches through queued calls, in the order the search added them.
#pragma once

#include "search/ResultListModel.h"
#include "search/SearchRun.h"

#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

namespace reelhouse {

class SearchWorker : public QObject {
    Q_OBJECT
public:
    // A batch goes out as soon as the first row is found, then at most every this often.
    static constexpr int kBatchMs = 40;

    // Called on the search thread before each cassette, with how many have been searched of
    // how many are filed (tests hold the search there).
    using CassetteHook = std::function<void(int searched, int filed)>;

    SearchWorker(const SearchConditions& conditions, SearchCollection collection,
                 CassetteHook beforeCassette = {}, QObject* parent = nullptr);
    // Cancels a running search and waits for its thread.
    ~SearchWorker() override;

    void start();
    // Asks the search to stop before its next cassette; it then finishes with Cancelled.
    void cancel() { cancelled_ = true; }
    bool running() const;

signals:
    void rowsFound(QList<PlacedRow> rows);
    void progressed(int searched, int filed);
    // Last of all. The outcome carries no rows: they came with rowsFound.
    void finished(SearchOutcome outcome);

private:
    void run();
    void onRow(qsizetype position, const ResultRow& row);
    void onProgress(int searched, int filed);
    void flush();

    const SearchConditions conditions_;
    const SearchCollection collection_;
    const CassetteHook beforeCassette_;
    std::unique_ptr<QThread> thread_;
    std::atomic<bool> cancelled_{false};
    // Used on the search thread only.
    QList<PlacedRow> batch_;
    QElapsedTimer sinceFlush_;
    QElapsedTimer sinceProgress_;
    bool flushedOnce_ = false;
    bool progressShown_ = false;
};

} // namespace reelhouse
