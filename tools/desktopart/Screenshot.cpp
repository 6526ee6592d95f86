// reelhouse-screenshot DEMO_GENERATOR OUTPUT.png: the program's main window on the demo
// collection, drawn off screen, for the desktop's software catalogue. It runs the program's
// own start-up in a private data folder with a silent audio output.
#include "app/CMainFrame.h"
#include "app/CReelhouseApp.h"
#include "app/ProgramStart.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>

namespace {

void Settle(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("REELHOUSE_AUDIO_SINK", "fakesink sync=true");
    QTemporaryDir work;
    qputenv("AppData", QFile::encodeName(work.path()));
    reelhouse::ProgramStart start(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: reelhouse-screenshot DEMO_GENERATOR OUTPUT.png\n", stderr);
        return 2;
    }
    const QString demo = work.path() + QStringLiteral("/demo");
    if (QProcess::execute(arguments[1], {demo}) != 0) {
        std::fputs("reelhouse-screenshot: the demo generator failed\n", stderr);
        return 1;
    }
    reelhouse::CReelhouseApp app;
    if (!app.Start(demo + QStringLiteral("/demo.cassette")))
        return 1;
    app.MarkStarted();
    Settle(1500);
    if (!app.mainFrame().grab().save(arguments[2])) {
        std::fputs("reelhouse-screenshot: cannot write the picture\n", stderr);
        return 1;
    }
    app.RequestClose();
    Settle(500);
    return 0;
}
