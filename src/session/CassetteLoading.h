// The loaded cassette: at most one cassette, one side and one audio file at a time, with the
// audio file's commands, index and playback graph, and the operations that load and save them.
//
// A load failure shows one message, sets the load-error-reported flag (which blocks every later
// save, so that nothing half-loaded is written over good data) and asks the main window to
// close.
#pragma once

#include "audio/PlaybackGraph.h"
#include "cassette/CommonPath.h"
#include "cassette/IndexList.h"
#include "cassette/Records.h"
#include "platform/LockedFile.h"
#include "session/IndexReadAhead.h"
#include "session/SessionViews.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace reelhouse {

class IndexEditor;
class Transport;

enum class ReverseMode : int { AB = 0, AToB = 1, Cont = 2 };

// The texts of the loading and saving failures.
extern const QString kLoadFailureMessage;
extern const QString kWriteFailureMessage;
extern const QString kGraphFailureMessage;
extern const QString kCommandFileUnreadableMessage;
extern const QString kNameTooLongMessage;
extern const QString kStartupSideMessage;
extern const QString kStartupCommandMessage;
extern const QString kStartupAudioFileMessage;
extern const QString kStartupPositionMessage;

// The message that tells the user of a problem the graph's build named; empty for none.
QString GraphProblemMessage(GraphProblem problem, AudioFileKind kind);

// The settings values the loaded state works with (section initialize and the graph's
// context); the application fills them from its settings.
struct EngineSettings {
    int resetVolume = -600; // initialize/volume: VOLUME RESET, and the volume before any command
    ReverseMode reverse = ReverseMode::AB;
    WorkPhase linkTargetPhase = WorkPhase::PlaybackTest; // initialize/pcommand_phase
    // COMMON PATH and its extensions, read from the settings file each time they are used:
    // another instance may have changed them since.
    std::function<CommonPaths()> commonPaths = [] { return CommonPaths(); };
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
    // The command file could not be opened or read: it plays without commands, is never
    // written, and no command is recorded for it.
    bool commandFileUnusable = false;

    IndexList index;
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
    void attachIndexEditor(IndexEditor* editor) { indexEditor_ = editor; }

    // reference: a CassetteReference text. saveFirst: save the current work first (else it is
    // discarded). cassetteOnly: read the cassette file without loading audio.
    bool LoadCassette(const QString& reference, bool saveFirst, bool cassetteOnly = false);
    // command: the start-up command's characters (without the '/').
    bool LoadSide(int side, const std::optional<QString>& command);
    bool LoadAudioFile();
    bool SaveCurrentWork();
    // Writes the work of the current phase and keeps it loaded, its files held against other
    // editors (a phase change, the end of the desktop session). A failed write is told with
    // the write-failure message; the work stays in memory as it was.
    bool SaveWorkKeepingItLoaded();
    bool SaveAndCloseCassette();

    // Paths are stored paths. The editing phases open excluding other writers and keep the
    // file open; the others read with full sharing.
    bool ReadIndexFile(const QString& path, WorkPhase phase);
    bool WriteIndexFile(const QString& path);
    bool ReadCommandFile(const QString& path, WorkPhase phase);
    bool WriteCommandFile(const QString& path);
    // Write the list through its held file (opened when it is not), keeping file and list.
    bool SaveIndex(const QString& path);
    bool SaveCommands(const QString& path);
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
    // Builds the current audio file's graph; a failure is told here, once.
    bool BuildGraph(const QString& resolvedPath, AudioFileKind kind);
    // The current file's index and command files can be made in the editing phases; else the
    // load fails, told with the name.
    bool WorkFileNamesFit();
    bool LoadStartingSide(const QString* command);
    bool ApplyStartupPosition(const QString& command);
    bool SaveWorkOfPhase();
    void DiscardCommands();
    void DiscardIndex();
    void DiscardWork();
    void ShowCassette();
    bool Fail(const QString& message);
    // Tells once per run that a command file cannot be used.
    void TellUnreadableCommandFile(const QString& path);
    // Starts reading the index of the side's next audio file, for the advance to it.
    void ReadNextIndexAhead();

    LoadedState& state_;
    SessionViews views_;
    Transport* transport_ = nullptr;
    QSet<QString> unreadableCommandFilesTold_;
    IndexEditor* indexEditor_ = nullptr;
    IndexReadAhead indexReadAhead_;
};

} // namespace reelhouse
