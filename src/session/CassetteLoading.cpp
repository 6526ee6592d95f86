/*
 * Loads a cassette into the shared LoadedState and saves its work back. A load runs in order: save
 * or discard the current work, take a 'P' command's phase, read the cassette file, fill the
 * starting side, then build the audio file's graph and read its command and index files in the
 * phase's open mode before applying any start-up position. Saving writes only the file the phase
 * edits, commands in pitch adjustment and the index in index creation, and drops the other lists.
 * Failures are told through Fail or ReportLoadFailure, which both set the load-error-reported flag
 * that makes later index and command saves skip writing.
 */
#include "session/CassetteLoading.h"

#include "cassette/CassetteFiles.h"
#include "cassette/CassettePaths.h"
#include "cassette/CassetteReference.h"
#include "platform/Paths.h"
#include "platform/Seams.h"
#include "session/IndexEditor.h"
#include "session/Transport.h"

#include <QFile>

namespace reelhouse {

const QString kLoadFailureMessage = QStringLiteral(
    "ファイルの読み込み中にエラーが生じたので、処理を中止します．読み込むはずのファイルがその場所に"
    "存在しているかどうか、確認をお願いします．あるいは、ファイルがすでに占有状態で開かれている可能"
    "性もあります．");
const QString kWriteFailureMessage = QStringLiteral(
    "既存データのファイルへの書き出し中にエラーが生じたので、処理を中止します．ファイ"
    "ルを保存する場所が書き込み可能な状態かどうか、確認をお願いします．");
const QString kGraphFailureMessage = QStringLiteral(
    "音声（または動画）ファイルが読み込めません．\nファイルが存在しないか、存在してもコーデックが"
    "対応していない場合が考えられます．\nこのソフトでは24bit以上のwavファイルも対応していません．"
    "\n\nファイルが存在しない場合は、本ソフトを再起動しメニューから[インデックス]－[エラーチェック]"
    "を選ぶと詳細が出ます．");
const QString kCommandFileUnreadableMessage = QStringLiteral(
    "コマンドファイル %1 が読み込めなかったので、このオーディオファイルはコマンドなしで再生します．"
    "ファイルが壊れているか、ほかのプログラムが使用中の可能性があります．このコマンドファイルは上書"
    "き"
    "しません．");
const QString kNameTooLongMessage = QStringLiteral(
    "ファイル名 %1 がこのファイルシステムでは長すぎるので、インデックスやコマンドを保存できません．"
    "カセットファイルかオーディオファイルの名前を短くしてから、読み込み直してください．");
// Told through Fail when a start-up command cannot be decoded or names a side, audio file or
// position the cassette does not have.
const QString kStartupSideMessage = QStringLiteral(
    "起動コマンドのカセット面指定に誤りがあります．A面でもB面でもない値が指定されています．");
const QString kStartupCommandMessage = QStringLiteral("起動コマンドの記述に誤りがあります．");
const QString kStartupAudioFileMessage =
    QStringLiteral("起動コマンドの記述に誤りがあります．指定面のオーディオファイル数を超える値が指"
                   "定されています．リンク作成後にリンク先カセットファイルが変更された可能性もあり"
                   "ます．");
const QString kStartupPositionMessage = QStringLiteral(
    "起動コマンドの記述に誤りがあります．指定オーディオファイルの長さを超える値が再生位置として指定"
    "されています．リンク作成後にリンク先カセットファイルが変更された可能性もあります．");

namespace {

// What a build of the playback graph that met a problem says, by kind (WAV, AC3, MP3, WV).
const char* const kParserMissing[4] = {
    "WaveParser filterが登録されていません．",
    "AC3Filterもffdshow Audio "
    "Decoderも登録されていません．wavではなくac3を読み込むならば、AC3Filterまたはffdshowのどちらか"
    "が必要です．",
    "MP3Parser filter (mpg123dsf) もffdshow Audio "
    "Decoderも登録されていません．wavではなくmp3を読み込むならば、mpg123dsfまたはffdshowのどちらか"
    "が必要です．",
    "WavPack Audio Splitterが登録されていません．wavではなくwv(WavPack)を読み込むならば、WavPack "
    "Audio SplitterとWavPack Audio Decoderが必要です．",
};
// Indexed, like the other two tables, by int(AudioFileKind); a null entry gives an empty message,
// so for the first two kinds this problem tells nothing.
const char* const kSecondDecoderMissing[4] = {
    nullptr,
    nullptr,
    "mpg123 filter (mpg123dsf) が登録されていません．",
    "WavPack Audio Decoderが登録されていません．",
};
const char* const kSourceMissing[4] = {
    "目的のwavファイルが存在しないなどの理由で読み込めません．",
    "ファイルが読み込めません。目的のac3ファイルが存在しないか、AC3File source "
    "filterがインストールされていないか、インストールされていてもac3ファイルのパスに日本語が混ざっ"
    "ていることが考えられます．",
    "目的のmp3ファイルが存在しないなどの理由で読み込めません．",
    "目的のwvファイルが存在しないなどの理由で読み込めないか、または、読み込んだwvファイルに合うsour"
    "ce filterが見つからず拒まれました．",
};

// Shows the wait cursor for as long as it lives.
class WaitCursor {
public:
    explicit WaitCursor(FrameRequests& frame) : frame_(frame) { frame_.setWaitCursor(true); }
    ~WaitCursor() { frame_.setWaitCursor(false); }

private:
    FrameRequests& frame_;
};

// Opens a stored path in the mode of the work phase: editing phases read and write, excluding
// other writers, and create a missing file; the others read with full sharing. A missing file
// read with full sharing leaves the file closed and counts as empty.
enum class PhaseOpen { Opened, Missing, Failed };
// Closing first releases any file still held for the previous audio file. Only a reading open can
// come out Missing: an editing open that fails is Failed. A reading-phase index file that does not
// exist thus adds no items instead of failing the load.
PhaseOpen OpenInPhaseMode(LockedFile& file, const QString& storedPath, WorkPhase phase) {
    file.close();
    const QString native = NativePath(storedPath);
    const OpenMode mode = IsEditingPhase(phase) ? OpenMode::EditKeep : OpenMode::ReadShared;
    if (file.open(native, mode)) {
        return PhaseOpen::Opened;
    }
    if (mode == OpenMode::ReadShared && !QFile::exists(native)) {
        return PhaseOpen::Missing;
    }
    return PhaseOpen::Failed;
}

} // namespace

QString GraphProblemMessage(GraphProblem problem, AudioFileKind kind) {
    const int k = int(kind);
    // Outside the tables' range (0 to 3), and for None, the message is empty, which BuildGraph
    // takes as nothing to tell.
    if (k < 0 || k > 3) {
        return QString();
    }
    switch (problem) {
    case GraphProblem::None:
        break;
    case GraphProblem::ParserMissing:
        return QString::fromUtf8(kParserMissing[k]);
    case GraphProblem::SecondDecoderMissing:
        return QString::fromUtf8(kSecondDecoderMissing[k]);
    case GraphProblem::SourceMissing:
        return QString::fromUtf8(kSourceMissing[k]);
    }
    return QString();
}

QString LoadedState::currentAudioPath() const {
    // For a side outside 0 and 1 or a file number past the list the path is empty: with two files,
    // file number 2 gives empty and LoadAudioFile fails.
    if (currentSide < 0 || currentSide > 1) {
        return QString();
    }
    const QStringList& files = cassette.sides[currentSide].audioFiles;
    return currentAudioFile >= 0 && currentAudioFile < files.size() ? files[currentAudioFile]
                                                                    : QString();
}

bool LoadedState::graphReadable() const {
    return graph.usable() && graph.QueryTransportState() != TransportState::None;
}

CassetteLoader::CassetteLoader(LoadedState& state, const SessionViews& views)
    : state_(state), views_(views) {}

bool CassetteLoader::LoadCassette(const QString& text, bool saveFirst, bool cassetteOnly) {
    // An empty reference loads nothing and counts as success.
    if (text.isEmpty()) {
        return true;
    }
    bool loaded = false;
    {
        WaitCursor wait(views_.frame);
        const CassetteReference reference = ParseCassetteReference(text);
        // The work being left is saved in the phase it was done in, before a 'P' command
        // changes the phase; saving in the new phase would discard it.
        if (saveFirst) {
            // A failed save returns before ReportLoadFailure: SaveAndCloseCassette has told it,
            // and the main window is not asked to close.
            if (!SaveAndCloseCassette()) {
                return false;
            }
        } else {
            DiscardWork();
        }
        if (reference.hasCommand && StartupMode(reference.command) == u'P') {
            state_.phase = state_.settings.linkTargetPhase;
            views_.frame.applyWorkPhase(state_.phase);
        }
        ReleaseGraph();
        state_.cassettePath = reference.path;
        ResolveCommonPath(state_.cassettePath, state_.settings.commonPaths());
        loaded = ReadCassette();
        if (loaded && !cassetteOnly) {
            loaded = LoadStartingSide(reference.hasCommand ? &reference.command : nullptr);
        }
    }
    // The general message is shown only when nothing specific was told inside, so after
    // kStartupSideMessage it is skipped, but the window is asked to close either way.
    if (!loaded) {
        ReportLoadFailure(false);
        return false;
    }
    views_.deck.refreshDeck();
    views_.deck.followPosition();
    return true;
}

bool CassetteLoader::ReadCassette() {
    // Reset first, so a failed read leaves nothing of the previous cassette.
    state_.cassette = CassetteRecord();
    LockedFile file;
    return file.open(NativePath(state_.cassettePath), OpenMode::ReadShared) &&
           ReadCassetteFile(file.device(), state_.cassette);
}

bool CassetteLoader::LoadStartingSide(const QString* command) {
    // With no start-up command the load starts on side A at its first audio file and applies no
    // position.
    int side = 0;
    if (command) {
        const QChar letter = StartupSide(*command);
        if (letter != u'A' && letter != u'B') {
            return Fail(kStartupSideMessage);
        }
        side = letter == u'A' ? 0 : 1;
    }
    state_.currentSide = side;
    if (!LoadSide(side, command ? std::optional<QString>(*command) : std::nullopt)) {
        return false;
    }
    views_.cassette.markSideButton(side);
    ShowCassette();
    // Mode 'C' stops at the side; any other mode also moves to the encoded position, and 'P'
    // starts playing there.
    if (command && StartupMode(*command) != u'C') {
        return ApplyStartupPosition(*command);
    }
    return true;
}

void CassetteLoader::ShowCassette() {
    const CassetteRecord& cassette = state_.cassette;
    views_.cassette.showCassette(cassette.title, !cassette.image.isEmpty(),
                                 !cassette.document.isEmpty(), FileNameOf(state_.cassettePath));
}

bool CassetteLoader::ApplyStartupPosition(const QString& command) {
    const std::optional<MediaTime> position = DecodePositionDigits(command);
    if (!position) {
        return Fail(kStartupCommandMessage);
    }
    if (*position > state_.graph.Duration()) {
        return Fail(kStartupPositionMessage);
    }
    // Selects an index item only when one sits at exactly this position.
    FindIndexItemAt(*position);
    transport_->ShowPosition(*position);
    if (StartupMode(command) == u'P') {
        views_.frame.pressPlay();
        views_.deck.playbackStarted();
    }
    return true;
}

bool CassetteLoader::LoadSide(int side, const std::optional<QString>& command) {
    if (side != 0 && side != 1) {
        return false;
    }
    state_.currentSide = side;
    const CassetteSide& record = state_.cassette.sides[side];
    views_.cassette.clearAudioFiles();
    // The list stops at the first file the view refuses, while the record keeps all of them.
    for (const QString& path : record.audioFiles) {
        if (!views_.cassette.appendAudioFile(FileNameOf(path), path)) {
            break;
        }
    }
    views_.cassette.showSide(record.title, !record.image.isEmpty(), !record.document.isEmpty());

    bool loaded = true;
    int audioFile = 0;
    if (command) {
        const std::optional<int> digit = DecodeAudioFileDigit(*command);
        if (!digit) {
            loaded = Fail(kStartupCommandMessage);
        } else if (*digit >= record.audioFiles.size()) {
            loaded = Fail(kStartupAudioFileMessage);
        } else {
            audioFile = *digit;
        }
    }
    state_.currentAudioFile = audioFile;
    if (loaded) {
        loaded = LoadAudioFile();
    }
    if (loaded) {
        views_.cassette.selectAudioFile(audioFile);
    }
    views_.deck.refillIndexList();
    return loaded;
}

bool CassetteLoader::LoadAudioFile() {
    Q_ASSERT(transport_); // loading audio sets BEGINNING and END through the transport
    state_.noPitch = false;
    const QString stored = state_.currentAudioPath();
    if (stored.isEmpty()) {
        return false;
    }
    const QString resolved = ResolveAudioPath(state_.cassettePath, stored);
    const AudioFileKind kind = AudioFileKindOf(resolved);
    // Kinds other than WAV and AC3 set noPitch, and a pitch-adjust phase falls back to index
    // creation before any work file is opened.
    if (kind != AudioFileKind::Wav && kind != AudioFileKind::Ac3) {
        state_.noPitch = true;
        if (state_.phase == WorkPhase::PitchAdjust) {
            state_.phase = WorkPhase::IndexCreation;
            views_.frame.applyWorkPhase(state_.phase);
        }
    }

    // Name lengths are checked before the graph is built and before an editing open could create
    // the files.
    if (IsEditingPhase(state_.phase) && !WorkFileNamesFit()) {
        return false;
    }
    if (!BuildGraph(resolved, kind)) {
        return false;
    }
    // Set once the graph stands, so the commands and index read below count as loaded work for
    // SaveWorkOfPhase.
    state_.workLoaded = true;

    ReadCurrentCommands();
    // The graph is built before the commands are read because an unset END takes its duration; a
    // duration of 1234 tenths gives 1234 and 123 here.
    const int duration = ToTenths(state_.graph.Duration());
    views_.transport.setTimeRange(duration, duration / 10);
    transport_->SetBeginning(state_.beginning, true);
    transport_->SetEnd(state_.end);

    if (!ReadIndexFile(CurrentIndexFilePath(), state_.phase)) {
        return false;
    }
    // Told once the file has loaded: a load that fails says only that.
    if (state_.commandFileUnusable) {
        TellUnreadableCommandFile(CurrentCommandFilePath());
    }
    ReadNextIndexAhead();
    return true;
}

bool CassetteLoader::WorkFileNamesFit() {
    // The command file is checked first; the first name that does not fit fails the load, told
    // with its native path.
    for (const QString& path : {CurrentCommandFilePath(), CurrentIndexFilePath()}) {
        if (!FileNameFits(NativePath(path))) {
            return Fail(kNameTooLongMessage.arg(NativePath(path)));
        }
    }
    return true;
}

bool CassetteLoader::BuildGraph(const QString& resolvedPath, AudioFileKind kind) {
    GraphBuildContext context;
    context.meterBranch = state_.phase == WorkPhase::Visual;
    context.vuSource = state_.settings.vuSource;
    context.videoWindow = state_.videoWindow;
    context.equalizer = state_.settings.equalizer;
    const GraphBuildResult built =
        state_.graph.BuildPlaybackGraph(NativePath(resolvedPath), context);
    // A problem the build names is told even when it goes on without the missing part.
    const QString problem = GraphProblemMessage(built.problem, kind);
    // A named problem goes through Fail even on a usable graph, so it also sets the
    // load-error-reported flag.
    if (!problem.isEmpty()) {
        Fail(problem);
    }
    // The general graph message is skipped when a load error was already reported, the named
    // problem just above included.
    if (!built.usable && !state_.loadErrorReported) {
        Fail(kGraphFailureMessage);
    }
    return built.usable;
}

void CassetteLoader::ReadNextIndexAhead() {
    const QStringList& files = state_.cassette.sides[state_.currentSide].audioFiles;
    const int next = state_.currentAudioFile + 1;
    if (next < files.size()) {
        indexReadAhead_.start(NativePath(IndexFilePath(state_.cassettePath, files[next])));
    }
}

QString CassetteLoader::CurrentCommandFilePath() const {
    return CommandFilePath(state_.cassettePath, state_.currentAudioPath());
}

QString CassetteLoader::CurrentIndexFilePath() const {
    return IndexFilePath(state_.cassettePath, state_.currentAudioPath());
}

bool CassetteLoader::ReadCurrentCommands() {
    // -1 marks a value the command file did not set; a missing file gives BEGINNING 0 and END the
    // duration in tenths.
    state_.beginning = -1;
    state_.end = -1;
    const bool read = ReadCommandFile(CurrentCommandFilePath(), state_.phase);
    if (state_.beginning == -1) {
        state_.beginning = 0;
    }
    if (state_.end == -1) {
        state_.end = ToTenths(state_.graph.Duration());
    }
    return read;
}

bool CassetteLoader::SaveCurrentWork() {
    const bool saved = SaveWorkOfPhase();
    // After a load error was reported this returns true whatever SaveWorkOfPhase gave.
    return saved || state_.loadErrorReported;
}

bool CassetteLoader::SaveWorkOfPhase() {
    if (!state_.workLoaded) {
        // Nothing of an audio file was loaded (a cassette read alone, or work already saved):
        // there is nothing to write, and writing would put empty lists over the files.
        DiscardWork();
        ReleaseGraph();
        return true;
    }
    // A failed write keeps everything loaded, the file still held: the work is not lost and
    // can be saved again.
    switch (state_.phase) {
    // Pitch adjustment writes only the command file; the index is dropped unwritten.
    case WorkPhase::PitchAdjust:
        if (!WriteCommandFile(CurrentCommandFilePath())) {
            return false;
        }
        DiscardIndex();
        break;
    // Index creation writes only the index and drops the commands unwritten.
    case WorkPhase::IndexCreation:
        if (!WriteIndexFile(CurrentIndexFilePath())) {
            return false;
        }
        DiscardCommands();
        break;
    // The reading phases write nothing.
    case WorkPhase::PlaybackTest:
    case WorkPhase::Visual:
        DiscardCommands();
        DiscardIndex();
        break;
    }
    state_.workLoaded = false;
    ReleaseGraph();
    return true;
}

bool CassetteLoader::SaveWorkKeepingItLoaded() {
    bool saved = true;
    // Only loaded work of the two editing phases is written; any other case counts as saved.
    if (state_.workLoaded && state_.phase == WorkPhase::PitchAdjust) {
        saved = SaveCommands(CurrentCommandFilePath());
    } else if (state_.workLoaded && state_.phase == WorkPhase::IndexCreation) {
        saved = SaveIndex(CurrentIndexFilePath());
    }
    if (!saved) {
        ShowMessage(kWriteFailureMessage);
    }
    return saved;
}

bool CassetteLoader::SaveAndCloseCassette() {
    if (!state_.cassetteLoaded()) {
        return true;
    }
    if (!SaveCurrentWork()) {
        ShowMessage(kWriteFailureMessage);
        return false;
    }
    state_.cassette.sides = {};
    return true;
}

bool CassetteLoader::ReadIndexFile(const QString& path, WorkPhase phase) {
    switch (OpenInPhaseMode(state_.indexFile, path, phase)) {
    case PhaseOpen::Failed:
        return false;
    // A missing file in a reading phase adds no items and counts as read.
    case PhaseOpen::Missing:
        return true;
    case PhaseOpen::Opened:
        break;
    }
    QFile& file = state_.indexFile.device();
    IndexList items;
    bool read = true;
    // Items the read-ahead holds for this path are used when it gives them; otherwise the open
    // file is read.
    if (std::optional<IndexList> ahead = indexReadAhead_.take(NativePath(path), file)) {
        items = std::move(*ahead);
    } else {
        read = ReadIndexList(file, items);
    }
    state_.index.append(std::move(items));
    views_.index.resetIndexRows();
    return read;
}

bool CassetteLoader::WriteIndexFile(const QString& path) {
    if (!SaveIndex(path)) {
        return false;
    }
    state_.indexFile.close();
    ClearIndex();
    return true;
}

bool CassetteLoader::SaveIndex(const QString& path) {
    // Nothing is written after a reported load error or when the index was not changed; both count
    // as success.
    if (state_.loadErrorReported || !state_.indexModified) {
        return true;
    }
    LockedFile& file = state_.indexFile;
    // The held file is reused; an unheld one is opened for editing and then stays held.
    if (!file.isOpen() && !file.open(NativePath(path), OpenMode::EditKeep)) {
        return false;
    }
    if (!file.save([this](QIODevice& device) { return WriteIndexList(device, state_.index); })) {
        return false;
    }
    state_.indexModified = false;
    return true;
}

bool CassetteLoader::ReadCommandFile(const QString& path, WorkPhase phase) {
    // Reset on each read, so an unusable file stops blocking command saves once another command
    // file loads.
    state_.commandFileUnusable = false;
    const PhaseOpen opened = OpenInPhaseMode(state_.commandFile, path, phase);
    // A missing file, which only a reading open reports, gives false without marking the file
    // unusable, so the defaults apply and no message is told.
    if (opened == PhaseOpen::Missing) {
        return false;
    }
    CommandFileData data;
    if (opened == PhaseOpen::Failed || !ReadCommandFileData(state_.commandFile.device(), data)) {
        // Nothing of a file that could not be read in full is applied, and it is never written
        // over: what it holds may be years of corrections.
        state_.commandFile.close();
        state_.commandFileUnusable = true;
        return false;
    }
    state_.beginning = data.beginning;
    state_.end = data.end;
    // Each command is appended and its view row inserted at the same position, keeping list and
    // view in step.
    for (const TimedCommand& command : data.commands) {
        state_.commands.append(command);
        views_.commands.insertCommandRow(int(state_.commands.size()) - 1, command);
    }
    return true;
}

void CassetteLoader::TellUnreadableCommandFile(const QString& path) {
    // The set lives as long as the loader, so each path is told once however often it loads.
    if (unreadableCommandFilesTold_.contains(path)) {
        return;
    }
    unreadableCommandFilesTold_.insert(path);
    ShowMessage(kCommandFileUnreadableMessage.arg(NativePath(path)));
}

bool CassetteLoader::WriteCommandFile(const QString& path) {
    if (!SaveCommands(path)) {
        return false;
    }
    state_.commandFile.close();
    FreeCommandList();
    return true;
}

bool CassetteLoader::SaveCommands(const QString& path) {
    // Skipped, as success, after a reported load error or for an unusable file; unlike the index
    // there is no modified flag, so each call writes the whole list with BEGINNING and END.
    if (state_.loadErrorReported || state_.commandFileUnusable) {
        return true;
    }
    LockedFile& file = state_.commandFile;
    if (!file.isOpen() && !file.open(NativePath(path), OpenMode::EditKeep)) {
        return false;
    }
    const CommandFileData data{state_.beginning, state_.end, state_.commands};
    return file.save([&data](QIODevice& device) { return WriteCommandFileData(device, data); });
}

void CassetteLoader::ClearIndex() {
    if (indexEditor_) {
        indexEditor_->DiscardEdit();
    }
    state_.editedItem.reset();
    state_.editedPosition = -1;
    // The list is handed to the read-ahead's dispose; the view is reset only after.
    indexReadAhead_.dispose(std::move(state_.index));
    views_.index.resetIndexRows();
    state_.indexModified = false;
}

void CassetteLoader::FreeCommandList() {
    state_.commands.clear();
    views_.commands.clearCommandRows();
}

int CassetteLoader::FindIndexItemAt(MediaTime position) {
    // A linear scan that stops at the first exact match; nearby times do not count.
    for (int row = 0; row < state_.index.size(); ++row) {
        if (state_.index.timeAt(row) == position) {
            views_.index.selectIndexRow(row);
            return row;
        }
    }
    return -1;
}

void CassetteLoader::DiscardCommands() {
    FreeCommandList();
    state_.commandFile.close();
}

void CassetteLoader::DiscardIndex() {
    ClearIndex();
    state_.indexFile.close();
}

void CassetteLoader::DiscardWork() {
    DiscardCommands();
    DiscardIndex();
    state_.workLoaded = false;
}

void CassetteLoader::ReleaseGraph() {
    state_.graph.ReleasePlaybackGraph();
}

// Returns false so a caller can return Fail(...) at once; the flag set here blocks every later
// index and command save.
bool CassetteLoader::Fail(const QString& message) {
    ShowMessage(message);
    state_.loadErrorReported = true;
    return false;
}

void CassetteLoader::ReportLoadFailure(bool alwaysShowMessage) {
    // With alwaysShowMessage false the general message follows only when nothing was reported yet;
    // the flag is set and the close asked for in every case.
    if (alwaysShowMessage || !state_.loadErrorReported) {
        ShowMessage(kLoadFailureMessage);
    }
    state_.loadErrorReported = true;
    views_.frame.requestClose();
}

} // namespace reelhouse
