/*
 * Runs the error check on a QThread and reports its end on the GUI thread. run fills request_ and
 * points its cancel member at this object's atomic flag. It then opens a fresh progress window and
 * starts a worker that stores RunIndexErrorCheck's result in result_. Progress callbacks from the
 * worker are queued back to this object. onWorkerFinished, connected to QThread::finished, frees
 * the thread and then opens the log or shows the message.
 */
#include "errorcheck/ErrorCheckCommand.h"

#include "errorcheck/CErrorCheckProgress.h"
#include "platform/Seams.h"

#include <QDir>
#include <QThread>

namespace reelhouse {

ErrorCheckCommand::ErrorCheckCommand(QWidget* window) : QObject(window), window_(window) {}

ErrorCheckCommand::~ErrorCheckCommand() {
    // Setting the flag and waiting makes destruction block until the worker stops after its
    // current cassette, so the worker never touches a destroyed object.
    if (worker_) {
        cancel_ = true;
        worker_->wait();
        delete worker_;
    }
}

CErrorCheckProgress* ErrorCheckCommand::progress() const {
    return progress_;
}

bool ErrorCheckCommand::run(bool askFirst, const QString& dataFolder, const CommonPaths& common) {
    if (running())
        return false;
    // A Yes answer to the phase question means no check is started.
    if (askFirst && ShowMessage(kErrorCheckPhaseQuestion, MessageIcon::Warning,
                                MessageButtons::YesNo) == MessageAnswer::Yes)
        return false;
    cancel_ = false;
    result_ = ErrorCheckResult{};
    request_ = ErrorCheckRequest{};
    request_.dataFolder = dataFolder;
    request_.common = common;
    request_.start = QDateTime::currentDateTime();
    request_.cancel = &cancel_;
    // progress_ is a QPointer, so this is a no-op when there is no earlier window or the main
    // window has already destroyed it.
    delete progress_; // a fresh window for each check
    progress_ = new CErrorCheckProgress(window_);
    connect(progress_, &CErrorCheckProgress::cancelPressed, this, [this] { cancel_ = true; });
    // Progress reaches the window through this object's event queue: this object outlives the
    // worker, the window may not (it belongs to the main window).
    request_.progress = [this](int checked, int filed, const QString& title) {
        QMetaObject::invokeMethod(
            this,
            [this, checked, filed, title] {
                if (progress_)
                    progress_->showProgress(checked, filed, title);
            },
            Qt::QueuedConnection);
        if (observer_)
            observer_(checked, filed, title);
    };
    // result_ is written on the worker thread and read only in onWorkerFinished, after the thread
    // has finished.
    worker_ = QThread::create([this] { result_ = RunIndexErrorCheck(request_); });
    connect(worker_, &QThread::finished, this, &ErrorCheckCommand::onWorkerFinished);
    progress_->show();
    worker_->start();
    return true;
}

void ErrorCheckCommand::onWorkerFinished() {
    // finished is emitted on the worker thread just before it ends; waiting makes sure the thread
    // has fully stopped before it is deleted.
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    if (progress_)
        progress_->hide();
    switch (result_.end) {
    case ErrorCheckEnd::Completed:
        Shell().openWithAssociatedProgram(QDir::toNativeSeparators(result_.logPath));
        break;
    case ErrorCheckEnd::LogNotCreated:
    case ErrorCheckEnd::Stopped:
        ShowMessage(result_.message, MessageIcon::Warning);
        break;
    // A cancelled check ends silently; finished() is still emitted.
    case ErrorCheckEnd::Cancelled:
        break;
    }
    emit finished();
}

} // namespace reelhouse
