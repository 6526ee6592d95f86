// Reelhouse started as main() starts it, on the cassette named on the command line, ending as
// soon as its main frame has painted with the cassette loaded.
#include "FirstPaint.h"
#include "app/CMainFrame.h"
#include "app/CReelhouseApp.h"
#include "app/CommandLine.h"
#include "app/ProgramStart.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    reelhouse::ProgramStart start(argc, argv);
    reelhouse::CReelhouseApp app;
    ExitOnFirstPaint exit;
    if (!app.Start(reelhouse::CommandLineText(QCoreApplication::arguments())) ||
        !app.state().graphReadable())
        return 1;
    app.mainFrame().installEventFilter(&exit);
    return QApplication::exec();
}
