// SIGTERM, SIGHUP and SIGINT (a log-out without a session manager, a closed terminal,
// `systemctl stop`, Ctrl+C) close the program the way its close box does: the settings, then
// the current work.
//
// The three signals are blocked in every thread (BlockTerminationSignals, before the first
// thread starts), so none of them interrupts a system call of the UI thread or of GStreamer's
// threads half-way; one thread of this class waits for them and passes each on to the UI thread
// as closeRequested. It also sets an alarm: should the close not end the program within
// kCloseBoundSeconds (a wait that nothing answers), the alarm's default action ends it.
#pragma once

#include <QObject>
#include <atomic>
#include <thread>

namespace reelhouse {

// Blocks the three signals in the calling thread and so in every thread it starts later. Called
// first thing in main(). Programs this one starts (a file's own program, a new instance) begin
// with them unblocked again.
void BlockTerminationSignals();

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    static constexpr unsigned kCloseBoundSeconds = 30;

    // Starts the waiting thread; one object per program, after BlockTerminationSignals.
    TerminationSignals();
    // Stops the thread and unblocks the signals in the calling thread: from then on they end
    // the program at once, as by default.
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

signals:
    // A termination signal arrived; delivered on the thread that owns this object.
    void closeRequested();

private:
    void wait();

    std::thread waiter_;
    std::atomic<bool> stopping_ = false;
};

} // namespace reelhouse
