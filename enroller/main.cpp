// enroller: installs the Panswap and WavDest plugins that lie beside it into the user's
// GStreamer plugin folder, or removes them. Takes no arguments; always exits with 0.
#include "CEnrollerDlg.h"
#include "platform/widgets/WidgetSeams.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    reelhouse::InstallWidgetSeams();
    reelhouse::CEnrollerDlg dialog(reelhouse::Enrollment(QCoreApplication::applicationDirPath(),
                                                         reelhouse::UserPluginFolder()));
    dialog.exec();
    return 0;
}
