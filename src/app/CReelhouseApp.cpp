#include "CReelhouseApp.h"

#include "app/CDubbing.h"
#include "app/CMainFrame.h"
#include "app/CShowFrame.h"
#include "app/CommandLine.h"
#include "app/DataFolder.h"
#include "app/ProgramFolders.h"
#include "app/SessionSettings.h"
#include "cassette/CommonPath.h"
#include "platform/Paths.h"
#include "platform/Seams.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QSessionManager>
#include <QThread>
#include <QTimer>

namespace reelhouse {
namespace {

// How often a close request waiting for the main loop looks again.
constexpr std::chrono::milliseconds kCloseRetry{50};

// A visual data folder that cannot be found falls back to the set shipped with the program
// (app/ProgramFolders.h). The stored form; the folder as found when neither exists.
QString WithShippedFallback(const QString& found, const QString& shippedName) {
    if (QFileInfo(NativePath(found)).isDir())
        return found;
    const QString shipped = ProgramDataFolder() + QLatin1Char('/') + shippedName;
    return QFileInfo(shipped).isDir() ? StoredPath(shipped) : found;
}

} // namespace

WorkPhase CReelhouseApp::UsablePhase(WorkPhase phase) {
    if (phase == WorkPhase::Visual && !kVisualPhaseAvailable)
        return WorkPhase::PlaybackTest;
    return phase;
}

CReelhouseApp::CReelhouseApp() = default;

CReelhouseApp::~CReelhouseApp() {
    // The graph draws into the video window: the session goes before the windows do.
    session_.reset();
    mainFrame_.reset();
}

bool CReelhouseApp::Start(const QString& commandLine) {
    PrepareDataFolder();
    settingsFile_ = std::make_unique<IniFile>(SettingsFilePath());
    showFrame_ = std::make_unique<CShowFrame>();
    mainFrame_ = std::make_unique<CMainFrame>(*this);
    CMainFrameView& view = mainFrame_->view();
    session_ = std::make_unique<CassetteSession>(
        SessionViews{view, view, view, view, view, *mainFrame_, *mainFrame_});
    state().videoWindow = showFrame_.get();
    showFrame_->SetGraph(&session_->graph());
    view.AttachSession(*session_);
    view.SetSettings(*settingsFile_, [this] { return CassetteVisualFolder(); });
    view.SetLinkFolder(&settings_.openLink);
    connect(showFrame_.get(), &CShowFrame::clicked, mainFrame_.get(),
            &CMainFrame::ToggleFromVideoWindow);
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { OnEndSession(); });

    InitialUpdate();
    ProcessCommandLine(commandLine);

    const QRect screen = mainFrame_->screen()->availableGeometry();
    mainFrame_->move(screen.center() -
                     QPoint(CMainFrame::kSize.width() / 2, CMainFrame::kSize.height() / 2));
    if (state().phase != WorkPhase::Visual)
        mainFrame_->show();
    return true;
}

// --- Start-up ---------------------------------------------------------------------------------

void CReelhouseApp::InitialUpdate() {
    settings_ = ReadSettings(*settingsFile_);
    asRead_ = settings_;
    ApplySettingsToEngine();
    ApplySettingsToView();
    mainFrame_->ApplyPhaseLayout(state().phase);
    mainFrame_->view().ClearIndexEditor();
    mainFrame_->UpdateMenus();
}

void CReelhouseApp::ApplySettingsToEngine() {
    state().settings = EngineSettingsFrom(settings_, CommonPathsReaderFor(*settingsFile_));
    state().settings.linkTargetPhase = UsablePhase(state().settings.linkTargetPhase);
    const int phase = settings_.workPhase;
    state().phase =
        UsablePhase(phase >= 0 && phase <= 3 ? WorkPhase(phase) : WorkPhase::PitchAdjust);
}

void CReelhouseApp::ApplySettingsToView() {
    CMainFrameView& view = mainFrame_->view();
    view.SetLastChoices(qBound(0, settings_.comboChannels, 2), qBound(0, settings_.comboState, 7));
    view.MarkReverseMode(state().settings.reverse);
    view.ShowCommonPath(settings_.commonPath);
    view.SetIndexCreationWidths(
        QList<int>(settings_.indexColumns.begin(), settings_.indexColumns.end()));
    view.setTimeRange(kTimeRangeBeforeLoading, kTimeRangeBeforeLoading / 10);
    view.setLevel(LevelSlider::Volume, state().settings.resetVolume);
}

void CReelhouseApp::ProcessCommandLine(const QString& commandLine) {
    const CommandLineDecision decision =
        InterpretCommandLine(commandLine, settings_.reproductionSwitch,
                             settings_.reproductionCommand, CurrentCommonPaths());
    switch (decision.action) {
    case CommandLineAction::NoCassette:
        break;
    case CommandLineAction::NotCassette:
        ShowMessage(kNotCassetteMessage);
        mainFrame_->requestClose();
        break;
    case CommandLineAction::LoadCassette:
        loader().LoadCassette(decision.reference, true);
        restartCommandFailed_ = commandLine.isEmpty() && state().loadErrorReported;
        break;
    }
}

// --- Close-down -------------------------------------------------------------------------------

// Closing inside the event loop of a message box or dialog would take the cassette away from
// the code waiting for the answer; the request waits for the main loop instead.
void CReelhouseApp::RequestClose() {
    if (!mainFrame_ || closedDown_)
        return;
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
    if (!started_ || QThread::currentThread()->loopLevel() > 1) {
        QTimer::singleShot(kCloseRetry, this, &CReelhouseApp::RequestClose);
        return;
    }
    mainFrame_->requestClose();
}

void CReelhouseApp::CloseDown() {
    if (closedDown_)
        return;
    closedDown_ = true;
    // A recording ends first, with a complete file, before playback stops under it.
    if (dubbing_)
        dubbing_->StopForCloseDown();
    mainFrame_->DestroyDeck();
    transport().Stop();
    SaveSettingsAndWork();
    loader().FreeCommandList();
    loader().ClearIndex();
    mainFrame_->setAcceptDrops(false);
    showFrame_->hide();
    emit closed();
}

void CReelhouseApp::CollectSettingsFromWindows() {
    const CMainFrameView& view = mainFrame_->view();
    const EngineSettings& engine = state().settings;
    settings_.volume = engine.resetVolume;
    settings_.reverse = int(engine.reverse);
    settings_.workPhase = int(state().phase);
    settings_.vuMode = int(engine.vuSource);
    settings_.comboChannels = view.lastChannels();
    settings_.comboState = view.lastState();
    settings_.commonPath = view.commonPathText();
    settings_.center = engine.equalizer.center;
    settings_.bandwidth = engine.equalizer.bandwidth;
    settings_.gain = engine.equalizer.gain;
    settings_.reproductionCommand = RestartCommand();
    const QList<int> widths = view.IndexCreationWidths();
    for (int column = 0; column < int(settings_.indexColumns.size()) && column < widths.size();
         ++column)
        settings_.indexColumns[column] = widths[column];
}

CommonPaths CReelhouseApp::CurrentCommonPaths() {
    return state().settings.commonPaths();
}

QString CReelhouseApp::CassettePathForReference() {
    QString path = state().cassettePath;
    MakeCommonRelative(path, CurrentCommonPaths());
    return path;
}

QString CReelhouseApp::CurrentPlaceReference() {
    return BuildRestartReference(state().cassettePath, state().currentSide,
                                 state().currentAudioFile, state().graph.CurrentPosition(),
                                 CurrentCommonPaths());
}

QString CReelhouseApp::RestartCommand() {
    return state().graphReadable() ? CurrentPlaceReference() : QString();
}

// Several instances share the settings file, so only what this one changed is written (and
// what the file lacks). COMMON PATH is written at once when set here and otherwise shows what
// the file held when last read, so the close leaves it to the file unless the file lacks it.
// After a failed load the place to reopen stays as it was; the restart command is switched off
// only when it was the start's own command that failed, so the next start does not fail the
// same way (an instance started for a link leaves the reopen option of the others alone).
void CReelhouseApp::SaveSettingsKeys() {
    CollectSettingsFromWindows();
    asRead_.commonPath = settings_.commonPath;
    if (state().loadErrorReported)
        settings_.reproductionCommand = asRead_.reproductionCommand;
    if (restartCommandFailed_)
        settings_.reproductionSwitch = 0;
    SaveChangedSettings(*settingsFile_, settings_, asRead_);
    asRead_ = settings_;
}

void CReelhouseApp::SaveSettingsAndWork() {
    SaveSettingsKeys();
    loader().SaveAndCloseCassette();
}

void CReelhouseApp::OnEndSession() {
    if (closedDown_)
        return;
    SaveSettingsKeys();
    mainFrame_->SaveWorkInPlace();
}

// --- Settings the menus change ----------------------------------------------------------------

void CReelhouseApp::SetLinkTargetPhase(WorkPhase phase) {
    settings_.pcommandPhase = int(phase);
    WritePCommandPhase(*settingsFile_, int(phase));
    state().settings.linkTargetPhase = UsablePhase(phase);
    mainFrame_->UpdateMenus();
}

QString CReelhouseApp::CassetteVisualFolder() {
    return WithShippedFallback(FindDataFolder(settings_.cassetteFolder, CurrentCommonPaths()),
                               QStringLiteral("cassettes"));
}

QString CReelhouseApp::DeckVisualFolder() {
    return WithShippedFallback(FindDataFolder(settings_.deckFolder, CurrentCommonPaths()),
                               QStringLiteral("deck1"));
}

void CReelhouseApp::ChooseVisualFolder(QString& setting, const QString& title) {
    const QString current = FindDataFolder(setting, CurrentCommonPaths());
    const auto chosen = Dialogs().chooseFolder(title, NativePath(current));
    if (!chosen)
        return;
    setting = StoredPath(*chosen);
    MakeCommonRelative(setting, CurrentCommonPaths());
}

} // namespace reelhouse
