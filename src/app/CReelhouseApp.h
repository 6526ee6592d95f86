// The application object: owns the settings, the loaded cassette with its loader and
// transport, the video window and the main frame; starts the program and closes it down.
#pragma once

#include "app/Settings.h"
#include "platform/IniFile.h"
#include "session/CassetteSession.h"

#include <QObject>
#include <memory>

class QSessionManager;

namespace reelhouse {

class CDubbing;
class CMainFrame;
class CShowFrame;

class CReelhouseApp : public QObject {
    Q_OBJECT
public:
    // The visual phase is offered; a build without it would open a saved or link-target
    // Visual phase as PlaybackTest.
    static constexpr bool kVisualPhaseAvailable = true;
    static WorkPhase UsablePhase(WorkPhase phase);

    CReelhouseApp();
    ~CReelhouseApp() override;

    // Start-up: data folder, settings, video window, main frame with the phase view, the
    // command line (the program's arguments without the program), then the frame is shown.
    // False when the main frame could not be created.
    bool Start(const QString& commandLine);

    CassetteSession& session() { return *session_; }
    LoadedState& state() { return session_->state(); }
    const LoadedState& state() const { return session_->state(); }
    CassetteLoader& loader() { return session_->loader(); }
    Transport& transport() { return session_->transport(); }
    Settings& settings() { return settings_; }
    IniFile& settingsFile() { return *settingsFile_; }
    CShowFrame& showFrame() { return *showFrame_; }
    CMainFrame& mainFrame() { return *mainFrame_; }
    bool closedDown() const { return closedDown_; }
    // The dubbing dialog while it records (none otherwise): the end of playback goes to it.
    CDubbing* dubbingDialog() const { return dubbing_; }
    void SetDubbingDialog(CDubbing* dialog) { dubbing_ = dialog; }

    // Start has returned and the main event loop runs from here on.
    void MarkStarted() { started_ = true; }
    // A close request from outside the windows (a termination signal): the main frame closes
    // as by its close box, once the program is back in its main event loop. A message box or
    // dialog waiting for an answer is closed first (as by Escape), since nobody may be there
    // to answer it.
    void RequestClose();
    // The close request's path: transport stopped, settings and work saved, lists freed.
    void CloseDown();
    // The settings save, ending with SaveAndCloseCassette.
    void SaveSettingsAndWork();
    // Log-off or system shutdown without a close request: the settings, and the work written
    // in place so that nothing is lost whether or not the session really ends.
    void OnEndSession();

    // Menu 初期値 > リンク先カセットファイル再生時の作業フェーズ: written at once.
    void SetLinkTargetPhase(WorkPhase phase);
    // The visual data folders, resolved (a moved program folder is found again).
    QString CassetteVisualFolder();
    QString DeckVisualFolder();
    // A folder browser for one of the visual data folder settings.
    void ChooseVisualFolder(QString& setting, const QString& title);

    // The loaded cassette path in COMMON PATH-relative form, and with it the reference of the
    // current place (mode ' ', side, audio file, position); empty when a number is out of
    // range.
    QString CassettePathForReference();
    QString CurrentPlaceReference();
    // COMMON PATH and its extensions as the settings file holds them now: another instance
    // may have set them since the start. The loader's copy follows, so that a reference made
    // relative here resolves to the same file there.
    CommonPaths CurrentCommonPaths();

signals:
    // The main frame has closed; the program ends.
    void closed();

private:
    void InitialUpdate();
    void ApplySettingsToEngine();
    void ApplySettingsToView();
    void ProcessCommandLine(const QString& commandLine);
    void CollectSettingsFromWindows();
    void SaveSettingsKeys();
    QString RestartCommand();

    Settings settings_;
    // The values as this instance read them at start or wrote them at its last save: the
    // close writes only what differs (and what the file lacks).
    Settings asRead_;
    // The start-up load of the restart command failed: the next start must not try it again.
    bool restartCommandFailed_ = false;
    std::unique_ptr<IniFile> settingsFile_;
    std::unique_ptr<CShowFrame> showFrame_;
    std::unique_ptr<CMainFrame> mainFrame_;
    std::unique_ptr<CassetteSession> session_;
    bool closedDown_ = false;
    bool started_ = false;
    CDubbing* dubbing_ = nullptr;
};

} // namespace reelhouse
