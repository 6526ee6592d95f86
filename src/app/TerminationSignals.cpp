/*
 * Brings SIGTERM, SIGHUP and SIGINT to one waiting thread: they are blocked in every thread, the
 * waiter takes them with sigwait, and each becomes a closeRequested signal. The destructor wakes
 * the waiter with a SIGTERM of its own after setting a stop flag, joins it and unblocks the set.
 */
#include "TerminationSignals.h"

#include <csignal>
#include <pthread.h>
#include <unistd.h>

namespace reelhouse {
namespace {

sigset_t TerminationSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaddset(&set, signal);
    return set;
}

// A forked child would keep the mask across exec.
void UnblockInChild() {
    const sigset_t set = TerminationSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

} // namespace

void BlockTerminationSignals() {
    const sigset_t set = TerminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // The static makes the pthread_atfork registration happen once per process, however often this
    // is called.
    static const bool childrenUnblock = pthread_atfork(nullptr, nullptr, UnblockInChild) == 0;
    Q_UNUSED(childrenUnblock);
}

TerminationSignals::TerminationSignals() : waiter_([this] { wait(); }) {}

TerminationSignals::~TerminationSignals() {
    stopping_ = true;
    // A SIGTERM sent to the waiter ends its sigwait; stopping_ is set first, so the thread returns
    // instead of emitting.
    pthread_kill(waiter_.native_handle(), SIGTERM);
    waiter_.join();
    const sigset_t set = TerminationSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void TerminationSignals::wait() {
    const sigset_t set = TerminationSet();
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0)
            continue;
        if (stopping_)
            return;
        ::alarm(kCloseBoundSeconds);
        emit closeRequested(); // queued to the UI thread
    }
}

} // namespace reelhouse
