// What the window tests share: audio and cassette files made at test time, the expected bytes
// of index and command files built independently of the program's writers, a private
// application-data folder with every seam scripted, and a started program.
#pragma once

#include "ScriptedSeams.h"
#include "app/CMainFrame.h"
#include "app/CReelhouseApp.h"
#include "cassette/Records.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace reelhouse::testing {

inline constexpr MediaTime kSecond = 10'000'000;

// 16-bit PCM with a 440 Hz tone. At 8000 Hz one sample is 1250 media-time units, so every
// duration is exact.
bool WriteWavFile(const QString& nativePath, int seconds, int rate = 8000, int channels = 2);
// An MP3 made with GStreamer's encoder; false when it is missing.
bool WriteMp3File(const QString& nativePath, int seconds);
bool WriteCassette(const QString& nativePath, const CassetteRecord& cassette);

// Index and command file contents, encoded field by field here (not by the program).
QByteArray IndexFileBytes(const QList<IndexItem>& items);
QByteArray CommandFileBytes(int beginning, int end, const QList<TimedCommand>& commands);

// True when the process holds the file open (its playback graph reads it).
bool HoldsOpen(qint64 pid, const QString& nativePath);

// A cassette in a folder: side A with a1.wav and a2.wav, side B with b1.wav, 12 s each.
struct DemoCassette {
    QString folder;                                      // native
    QString path;                                        // native path of the .cassette file
    QString stored;                                      // its stored form
    QString indexFile(const QString& audioName) const;   // native
    QString commandFile(const QString& audioName) const; // native
};
DemoCassette MakeDemoCassette(const QString& folder, const QString& name = QStringLiteral("t1"),
                              int seconds = 12);

// A private AppData and current directory, every seam scripted, put back afterwards.
class UiEnvironment {
public:
    UiEnvironment();
    // Starts the program in a work phase (the saved workphase setting).
    explicit UiEnvironment(WorkPhase phase);
    ~UiEnvironment();
    UiEnvironment(const UiEnvironment&) = delete;
    UiEnvironment& operator=(const UiEnvironment&) = delete;

    // Plays in real time (fakesink sync=true) instead of as fast as possible.
    void useRealTimeSink();

    QString appData() const { return appData_.path(); }
    QString work() const { return work_.path(); }
    QString dataFolder() const;
    QString settingsFile() const;
    // The demo cassette in <work>/tapes, made on first use.
    const DemoCassette& demo();

    ScriptedMessages messages;
    ScriptedDialogs dialogs;
    ScriptedShell shell;
    ScriptedPower power;
    ScriptedKeys keys;

private:
    QTemporaryDir appData_;
    QTemporaryDir work_;
    QByteArray savedAppData_;
    QByteArray savedSink_;
    std::optional<DemoCassette> demo_;
    QString savedDirectory_;
};

// The program started with a command line, as main() starts it.
class RunningApp {
public:
    explicit RunningApp(const QString& commandLine = QString());
    ~RunningApp();

    CReelhouseApp& app() { return *app_; }
    LoadedState& state() { return app_->state(); }
    CMainFrame& frame() { return app_->mainFrame(); }
    CMainFrameView& view() { return app_->mainFrame().view(); }
    PhaseViewControls& controls() { return view().controls(); }

    // Lets posted requests (close, PLAY) arrive.
    void settle(int milliseconds = 50);
    // The close request of the window's close button; true when the program closed down.
    bool close();
    // True when a posted close request ends the program within the time.
    bool waitClosed(int milliseconds = 3000);
    bool closed() const { return closed_; }

private:
    std::unique_ptr<CReelhouseApp> app_;
    bool closed_ = false;
};

} // namespace reelhouse::testing
