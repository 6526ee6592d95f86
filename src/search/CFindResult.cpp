/*
 * Shows a search's hits in a top-level window. The constructor builds the list on its model,
 * applies column widths and rectangle from the settings, and hides the progress strip. RunSearch
 * starts one SearchWorker, whose signals add rows, move the progress bar and end the search. While
 * the search runs, header clicks are disabled. The window never closes itself: its close box and
 * failing ends emit closeRequested for its owner. The destructor stops the worker before saving
 * the layout.
 */
#include "CFindResult.h"

#include "platform/Seams.h"
#include "search/SearchWorker.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace reelhouse {
namespace {

constexpr int kToolTipWidth = 400;
// Used when the settings hold no saved rectangle.
constexpr QSize kDefaultSize{1000, 420};

} // namespace

CFindResult::CFindResult(const SearchConditions& conditions, SearchCollection collection,
                         IniFile& settings, std::function<void()> stopPlayback)
    : QWidget(nullptr), conditions_(conditions), collection_(std::move(collection)),
      settings_(settings), stopPlayback_(std::move(stopPlayback)) {
    setObjectName(QStringLiteral("CFindResult"));
    list_ = new CTTNReportList(kToolTipWidth, this);
    list_->setObjectName(QStringLiteral("resultList"));
    list_->setModel(&model_);
    const FindResultLayout layout = ReadFindResultLayout(settings_);
    SetUpReportList(*list_, QList<int>(layout.columns.begin(), layout.columns.end()));
    list_->header()->setSectionsClickable(true);
    connect(list_->header(), &QHeaderView::sectionClicked, this, &CFindResult::SortByColumn);
    connect(list_, &QAbstractItemView::doubleClicked, this, &CFindResult::OpenResult);

    progressStrip_ = new QWidget(this);
    progress_ = new QProgressBar(progressStrip_);
    // A 0..0 range shows a busy bar until the first progress report gives a real range.
    progress_->setRange(0, 0);
    progressText_ = new QLabel(progressStrip_);
    cancel_ = new QPushButton(QStringLiteral("中止"), progressStrip_);
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &CFindResult::CancelSearch);
    auto* strip = new QHBoxLayout(progressStrip_);
    strip->setContentsMargins(4, 2, 4, 2);
    strip->addWidget(progressText_);
    strip->addWidget(progress_, 1);
    strip->addWidget(cancel_);
    progressStrip_->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(list_, 1);
    column->addWidget(progressStrip_);

    resize(kDefaultSize);
    // A left of -1 means no rectangle was saved. Otherwise, with left 100 and right 1100, the
    // width becomes 1000.
    if (layout.left != -1) {
        move(layout.left, layout.top);
        resize(layout.right - layout.left, layout.bottom - layout.top);
    }
}

CFindResult::~CFindResult() {
    delete worker_; // cancels and waits for the search thread
    // Saved after the worker is gone, so nothing changes the list while its widths are read.
    saveLayout();
}

void CFindResult::saveLayout() {
    FindResultLayout layout;
    for (int column = 0; column < kResultColumnCount; ++column)
        layout.columns[std::size_t(column)] = list_->columnWidth(column);
    // The frame's top-left (move() places the frame) with the client size (what resize()
    // takes), so that the window opens again exactly where and as large as it was.
    layout.left = x();
    layout.top = y();
    layout.right = x() + width();
    layout.bottom = y() + height();
    WriteFindResultLayout(settings_, layout);
}

// False before RunSearch and once the worker's thread has stopped.
bool CFindResult::searching() const {
    return worker_ && worker_->running();
}

// A second call does nothing. The signals are connected before start(), so no report from the
// thread comes before its handler exists.
void CFindResult::RunSearch() {
    if (started_)
        return;
    started_ = true;
    show();
    raise();
    activateWindow();
    setWindowTitle(SearchResultTitle(conditions_));
    worker_ = new SearchWorker(conditions_, collection_, cassetteHook_);
    connect(worker_, &SearchWorker::rowsFound, this, &CFindResult::onRows);
    connect(worker_, &SearchWorker::progressed, this, &CFindResult::onProgress);
    connect(worker_, &SearchWorker::finished, this, &CFindResult::onFinished);
    showSearching(true);
    worker_->start();
}

// The header takes no clicks while rows still arrive, so no sort runs on a changing list.
void CFindResult::showSearching(bool on) {
    progressStrip_->setVisible(on);
    list_->header()->setSectionsClickable(!on);
    if (on)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void CFindResult::onRows(QList<PlacedRow> rows) {
    model_.insertPlaced(std::move(rows));
}

// The bar becomes determinate: 3 searched of 12 filed shows a quarter and the text 3 / 12. A filed
// count of 0 gives 0..0 again, the busy bar.
void CFindResult::onProgress(int searched, int filed) {
    progress_->setRange(0, filed);
    progress_->setValue(searched);
    progressText_->setText(QStringLiteral("検索中： %1 / %2 カセット").arg(searched).arg(filed));
}

void CFindResult::onFinished(const SearchOutcome& outcome) {
    showSearching(false);
    // Finished and Cancelled keep the rows and the window. Any other stop shows its message, as
    // information for NoHit and as a warning otherwise, empties the list and hides the window
    // before asking to be closed.
    if (outcome.stop == SearchStop::Finished || outcome.stop == SearchStop::Cancelled) {
        emit searchEnded(outcome.stop);
        return;
    }
    // Every other end shows its one message, then the rows go with the window.
    messageShown_ = true;
    ShowMessage(outcome.message, outcome.stop == SearchStop::NoHit ? MessageIcon::Information
                                                                   : MessageIcon::Warning);
    model_.clear();
    hide();
    emit searchEnded(outcome.stop);
    emit closeRequested();
}

// Does nothing before RunSearch has made a worker.
void CFindResult::CancelSearch() {
    if (worker_)
        worker_->cancel();
}

// Selection and current index are cleared because sorting reorders the rows, so an old selection
// would point at another hit.
void CFindResult::SortByColumn(int column) {
    if (searching() || column < 0 || column >= kResultColumnCount)
        return;
    sort_.click(ResultColumn(column));
    list_->clearSelection();
    list_->setCurrentIndex({});
    model_.sortRows(sort_);
}

// Playback here is stopped first. A reference with a space is quoted so it reaches the new
// instance as one argument.
void CFindResult::OpenResult() {
    const int row = list_->selectedRow();
    if (row < 0)
        return;
    if (stopPlayback_)
        stopPlayback_();
    QString reference = model_.row(row).reference;
    if (reference.contains(u' '))
        reference = u'"' + reference + u'"';
    Shell().startProcess(QCoreApplication::applicationFilePath(), {reference});
}

// The event is refused, and the owner destroys the window when it handles closeRequested.
void CFindResult::closeEvent(QCloseEvent* event) {
    event->ignore();
    emit closeRequested();
}

void CFindResult::keyPressEvent(QKeyEvent* event) {
    // Both the main Return key and the keypad Enter open the selected hit. Other keys keep the
    // default handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OpenResult();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace reelhouse
