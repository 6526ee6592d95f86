#include "ProgramStart.h"

#include "app/CReelhouseApp.h"
#include "app/CommandLine.h"
#include "app/ProgramFolders.h"
#include "app/ProgramIcon.h"
#include "app/TerminationSignals.h"
#include "audio/GstSupport.h"
#include "platform/widgets/WidgetSeams.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>

namespace reelhouse {
namespace {

// The plugins a graph of a WAV file uses, in the order the graph asks for them (the type
// finders last: the WAV parser runs them only once the graph prerolls).
constexpr const char* kWavGraphPlugins[] = {"Panswap",      "wavparse",      "coreelements",
                                            "audioconvert", "audioresample", "typefindfunctions"};

// GStreamer with the plugins every cassette of WAV files plays through, loaded ahead of the
// first playback graph.
void BringUpGStreamer() {
    EnsureGStreamer();
    for (const char* pluginName : kWavGraphPlugins)
        if (GstPlugin* plugin = gst_plugin_load_by_name(pluginName))
            gst_object_unref(plugin);
}

// Reads the system's fonts into Qt's font database.
void FillFontDatabase() {
    QFontDatabase::families();
}

// The plugin path is set before the thread starts: the environment is not for threads to change
// while others read it.
std::thread StartGStreamer() {
    AddProgramPluginFolder();
    return std::thread(BringUpGStreamer);
}

} // namespace

ProgramStart::ProgramStart(int& argc, char** argv)
    : gstreamer_(StartGStreamer()), application_(std::make_unique<QApplication>(argc, argv)),
      fonts_(FillFontDatabase) {
    // No display name: Qt would append it to every window's caption, and the captions are the
    // program's own texts ("リールハウス [ピッチ調整フェーズ]").
    QApplication::setApplicationName(QStringLiteral("reelhouse"));
    QApplication::setWindowIcon(ProgramIcon());
    // The program speaks Japanese, Qt's own texts included (buttons, file dialogs, the menus
    // of edit fields), whatever the desktop's language; without the translations English.
    // Qt's own folder first, then the copy the program brings.
    for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  ProgramDataFolder() + QStringLiteral("/translations")}) {
        if (qtTexts_.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder)) {
            QApplication::installTranslator(&qtTexts_);
            break;
        }
    }
    InstallWidgetSeams();
    // Japanese and Latin text in one face, so captions and lists read evenly; without the
    // face the platform's default stands in.
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Noto Sans CJK JP"), font.family()});
    font.setPointSize(9);
    QApplication::setFont(font);
}

ProgramStart::~ProgramStart() {
    fonts_.join();
    gstreamer_.join();
    application_.reset();
}

int RunProgram(int& argc, char** argv, const std::function<bool(CReelhouseApp&)>& started) {
    BlockTerminationSignals();
    ProgramStart start(argc, argv);
    CReelhouseApp app;
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::closeRequested, &app,
                     &CReelhouseApp::RequestClose);
    QObject::connect(&app, &CReelhouseApp::closed, &start.application(), &QCoreApplication::quit,
                     Qt::QueuedConnection);
    if (!app.Start(CommandLineText(QCoreApplication::arguments())))
        return 1;
    app.MarkStarted();
    if (started && !started(app))
        return 3;
    return QApplication::exec();
}

} // namespace reelhouse
