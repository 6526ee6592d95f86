// Ends a program the moment one of its windows has painted for the first time (the moment a
// user sees it), writing that moment on the monotonic clock to stdout, followed by the
// process's resident memory then and its peak so far (kB, from /proc/self/status). The
// benchmark takes the time from starting the process to that moment; what a program does on its
// way out is no part of its start-up, so neither program gets that far.
#pragma once

#include <QEvent>
#include <QFile>
#include <QObject>
#include <cstdio>
#include <cstdlib>
#include <ctime>

class ExitOnFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool handled = QObject::eventFilter(watched, event);
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(this, &ExitOnFirstPaint::exitNow, Qt::QueuedConnection);
        return handled;
    }

private:
    static long long StatusKilobytes(const char* field) {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(field))
                return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
        return -1;
    }
    void exitNow() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("%lld %lld %lld\n",
                    static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                    StatusKilobytes("VmRSS:"), StatusKilobytes("VmHWM:"));
        std::fflush(stdout);
        std::_Exit(0);
    }
};
