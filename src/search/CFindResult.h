// The search result window: a top-level window of its own with the eight-column list of hits,
// filled by a search that runs on its own thread, sorted by header clicks; a double-click or
// Enter opens a hit in a new instance of the program. It keeps its rectangle and column widths
// in the settings (section find). Closing it, and every failure that ends the search, asks
// its owner to destroy it (closeRequested).
#pragma once

#include "app/Settings.h"
#include "phaseview/CTTNListCtrl.h"
#include "search/ResultListModel.h"
#include "search/SearchRun.h"

#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace reelhouse {

class SearchWorker;

class CFindResult : public QWidget {
    Q_OBJECT
public:
    // settings must outlive the window; stopPlayback stops this instance's playback before a
    // hit is opened in another.
    CFindResult(const SearchConditions& conditions, SearchCollection collection, IniFile& settings,
                std::function<void()> stopPlayback);
    // Cancels a running search; writes the column widths and the window rectangle.
    ~CFindResult() override;

    // Starts the search once: the title, then the rows as they are found.
    void RunSearch();
    // Opens the selected hit in a new instance; nothing without a selection.
    void OpenResult();
    // A header click: the column clicked last reverses, another sorts ascending. Not while the
    // search runs (the headers do not take clicks then).
    void SortByColumn(int column);
    // Stops a running search before its next cassette; the rows found so far stay.
    void CancelSearch();
    // Called on the search thread before each cassette (tests hold the search there); set
    // before RunSearch.
    void setCassetteHook(std::function<void(int searched, int filed)> hook) {
        cassetteHook_ = std::move(hook);
    }

    bool searching() const;
    const SearchConditions& conditions() const { return conditions_; }
    CTTNReportList* list() const { return list_; }
    const ResultListModel& rows() const { return model_; }
    const ResultSort& sort() const { return sort_; }
    QProgressBar* progressBar() const { return progress_; }
    QPushButton* cancelButton() const { return cancel_; }

signals:
    // The close box, or a search that ended with a message that closes the window.
    void closeRequested();
    // The search has ended (finished, stopped with its message shown, or cancelled).
    void searchEnded(SearchStop stop);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeFromSettings();
    void saveLayout();
    void onRows(QList<PlacedRow> rows);
    void onProgress(int searched, int filed);
    void onFinished(const SearchOutcome& outcome);
    void showSearching(bool on);

    const SearchConditions conditions_;
    const SearchCollection collection_;
    IniFile& settings_;
    std::function<void()> stopPlayback_;
    std::function<void(int searched, int filed)> cassetteHook_;
    ResultListModel model_;
    CTTNReportList* list_;
    QWidget* progressStrip_;
    QProgressBar* progress_;
    QLabel* progressText_;
    QPushButton* cancel_;
    SearchWorker* worker_ = nullptr;
    ResultSort sort_;
    bool started_ = false;
    bool messageShown_ = false;
};

} // namespace reelhouse
