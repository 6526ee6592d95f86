// The loaded cassette: at most one cassette, one side and one audio file at a time, with the
// audio file's commands, index and playback graph, and the operations that load and save them.
//
// A load failure shows one message, sets the load-error-reported flag (which blocks every later
// save, so that nothing half-loaded is written over good data) and asks the main window to
// close.
#pragma once

#include "audio/PlaybackGraph.h"
#include "cassette/CommonPath.h"
#include "cassette/Records.h"
#include "platform/LockedFile.h"
#include "session/IndexReadAhead.h"
#include "session/SessionViews.h"

#include <QList>
#include <QString>
#include <optional>

namespace reelhouse {

class Transport;

enum class ReverseMode : int { AB = 0, AToB = 1, Cont = 2 };

// The texts of the loading and saving failures.
extern const QString kLoadFailureMessage;
extern const QString kWriteFailureMessage;
extern const QString kGraphFailureMessage;
extern const QString kStartupSideMessage;
extern const QString kStartupCommandMessage;
extern const QString kStartupAudioFileMessage;
extern const QString kStartupPositionMessage;

// The settings values the loaded state works with (section initialize and the graph's
// context); the application fills them from its settings.
struct EngineSettings {
    int resetVolume = -600; // initialize/volume: VOLUME RESET, and the volume before any command
    ReverseMode reverse = ReverseMode::AB;
    WorkPhase linkTargetPhase = WorkPhase::PlaybackTest; // initialize/pcommand_phase
    CommonPaths commonPaths;
    EqualizerSettings equalizer;
    VuSource vuSource = VuSource::Playback;
};

// The application's loaded state.
struct LoadedState {
    QString cassettePath; // stored form, resolved; empty = no cassette loaded
    CassetteRecord cassette;
    int currentSide = 0; // 0 side A, 1 side B
    int currentAudioFile = 0;

    std::int32_t beginning = -1; // tenths
    std::int32_t end = -1;       // tenths
    QList<TimedCommand> commands;
    LockedFile commandFile;

    QList<IndexItem> index;
    bool indexModified = false;
    std::optional<IndexItem> editedItem;
    int editedPosition = -1; // row of the edited item; -1 while a new item is edited
    LockedFile indexFile;

    WorkPhase phase = WorkPhase::PitchAdjust;
    bool noPitch = false;
    bool loadErrorReported = false;
    // True from loading an audio file's work until it is saved or discarded: only loaded work
    // is ever written back.
    bool workLoaded = false;

    PlaybackGraph graph;
    int graphGeneration = 0; // counts builds and releases, to tell a late end of stream apart
    VideoWindow* videoWindow = nullptr;

    EngineSettings settings;

    bool cassetteLoaded() const { return !cassettePath.isEmpty(); }
    // The current audio file's stored path; empty when the side has no such file.
    QString currentAudioPath() const;
    // A graph that is built and whose state can be read.
    bool graphReadable() const;
};

// The loading operations. The transport attaches itself (LoadAudioFile sets BEGINNING and END
// through it); reading a cassette alone needs no transport.
class CassetteLoader {
public:
    CassetteLoader(LoadedState& state, const SessionViews& views);
    void attachTransport(Transport* transport) { transport_ = transport; }

    // reference: a CassetteReference text. saveFirst: save the current work first (else it is
    // discarded). cassetteOnly: read the cassette file without loading audio.
    bool LoadCassette(const QString& reference, bool saveFirst, bool cassetteOnly = false);
    // command: the start-up command's characters (without the '/').
    bool LoadSide(int side, const std::optional<QString>& command);
    bool LoadAudioFile();
    bool SaveCurrentWork();
    bool SaveAndCloseCassette();

    // Paths are stored paths. The editing phases open excluding other writers and keep the
    // file open; the others read with full sharing.
    bool ReadIndexFile(const QString& path, WorkPhase phase);
    bool WriteIndexFile(const QString& path);
    bool ReadCommandFile(const QString& path, WorkPhase phase);
    bool WriteCommandFile(const QString& path);
    void ClearIndex();
    // The current audio file's command and index files (stored paths).
    QString CurrentCommandFilePath() const;
    QString CurrentIndexFilePath() const;
    // Reads the current audio file's command file in the phase's mode; a BEGINNING left unset
    // becomes 0 and an END left unset the duration. False when the file could not be read (the
    // file then plays without commands).
    bool ReadCurrentCommands();
    // Frees the command list and empties its view.
    void FreeCommandList();

    // The row of the first index item whose time equals position exactly, selected in the
    // view; -1 when there is none.
    int FindIndexItemAt(MediaTime position);

    // The failure policy: the loading message (unless one was reported before, or always),
    // the load-error-reported flag, and the main window's close.
    void ReportLoadFailure(bool alwaysShowMessage);
    void ReleaseGraph();

private:
    bool ReadCassette();
    bool LoadStartingSide(const QString* command);
    bool ApplyStartupPosition(const QString& command);
    bool SaveWorkOfPhase();
    void DiscardCommands();
    void DiscardIndex();
    void DiscardWork();
    void ShowCassette();
    bool Fail(const QString& message);
    // Starts reading the index of the side's next audio file, for the advance to it.
    void ReadNextIndexAhead();

    LoadedState& state_;
    SessionViews views_;
    Transport* transport_ = nullptr;
    IndexReadAhead indexReadAhead_;
};

} // namespace reelhouse
