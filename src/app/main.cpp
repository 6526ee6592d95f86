// The main program: the application object on Qt Widgets with the desktop's seams.
#include "app/CReelhouseApp.h"
#include "app/CommandLine.h"
#include "platform/Seams.h"
#include "platform/widgets/WidgetSeams.h"

#include <QApplication>
#include <QFontDatabase>

namespace {

// Japanese and Latin text in one face, so captions and lists read evenly.
void UseInterfaceFont(QApplication& application) {
    const QString family = QStringLiteral("Noto Sans CJK JP");
    if (QFontDatabase::families().contains(family))
        application.setFont(QFont(family, 9));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("reelhouse"));
    QApplication::setApplicationDisplayName(reelhouse::kDisplayTitle);
    reelhouse::InstallWidgetSeams();
    UseInterfaceFont(application);

    reelhouse::CReelhouseApp app;
    QObject::connect(&app, &reelhouse::CReelhouseApp::closed, &application,
                     &QCoreApplication::quit, Qt::QueuedConnection);
    if (!app.Start(reelhouse::CommandLineText(QCoreApplication::arguments())))
        return 1;
    return QApplication::exec();
}
