// The main program: the application object on Qt Widgets with the desktop's seams.
#include "app/CReelhouseApp.h"
#include "app/CommandLine.h"
#include "app/ProgramStart.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    reelhouse::ProgramStart start(argc, argv);
    reelhouse::CReelhouseApp app;
    QObject::connect(&app, &reelhouse::CReelhouseApp::closed, &start.application(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
    if (!app.Start(reelhouse::CommandLineText(QCoreApplication::arguments())))
        return 1;
    return QApplication::exec();
}
