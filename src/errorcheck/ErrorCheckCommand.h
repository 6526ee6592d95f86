// The menu command インデックス → エラーチェック: the question asked in the index-creation
// phase, then the check on a worker thread with its progress window, and at the end the
// message of a failure or the log opened with the desktop's program for it. A cancelled check
// ends like one stopped by a failure, without a message.
#pragma once

#include "errorcheck/IndexErrorCheck.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>

class QThread;
class QWidget;

namespace reelhouse {

class CErrorCheckProgress;

class ErrorCheckCommand : public QObject {
    Q_OBJECT
public:
    explicit ErrorCheckCommand(QWidget* window);
    // A check still running is cancelled and waited for (it stops after its current cassette).
    ~ErrorCheckCommand() override;

    // askFirst: a cassette is loaded in the index-creation phase. False when no check started:
    // the answer was to stop, or a check is already running.
    bool run(bool askFirst, const QString& dataFolder, const CommonPaths& common);
    bool running() const { return worker_ != nullptr; }
    CErrorCheckProgress* progress() const;
    // The end of the last check, once finished() has been emitted.
    const ErrorCheckResult& lastResult() const { return result_; }

    // Called on the worker thread before each cassette, after the progress window was told.
    // For tests that need the check held at a known point.
    void setWorkerObserver(ErrorCheckProgress observer) { observer_ = std::move(observer); }

signals:
    // The check has ended and its message was shown or its log opened.
    void finished();

private:
    void onWorkerFinished();

    QWidget* window_;
    QPointer<CErrorCheckProgress> progress_;
    QThread* worker_ = nullptr;
    std::atomic<bool> cancel_ = false;
    ErrorCheckRequest request_;
    ErrorCheckResult result_;
    ErrorCheckProgress observer_;
};

} // namespace reelhouse
