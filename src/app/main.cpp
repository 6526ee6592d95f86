// The main program: the application object on Qt Widgets with the desktop's seams.
#include "app/CReelhouseApp.h"
#include "app/CommandLine.h"
#include "app/ProgramStart.h"
#include "app/TerminationSignals.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    reelhouse::BlockTerminationSignals();
    reelhouse::ProgramStart start(argc, argv);
    reelhouse::CReelhouseApp app;
    reelhouse::TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &reelhouse::TerminationSignals::closeRequested, &app,
                     &reelhouse::CReelhouseApp::RequestClose);
    QObject::connect(&app, &reelhouse::CReelhouseApp::closed, &start.application(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
    if (!app.Start(reelhouse::CommandLineText(QCoreApplication::arguments())))
        return 1;
    app.MarkStarted();
    return QApplication::exec();
}
