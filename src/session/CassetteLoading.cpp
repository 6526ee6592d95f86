#include "session/CassetteLoading.h"

#include "cassette/CassetteFiles.h"
#include "cassette/CassettePaths.h"
#include "cassette/CassetteReference.h"
#include "platform/Paths.h"
#include "platform/Seams.h"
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

// Empties an open file, lets write() fill it and closes it; true when everything reached the
// disk.
template <typename Write> bool Rewrite(LockedFile& file, Write write) {
    const bool written = file.truncate() && write(file.device()) && file.device().flush();
    file.close();
    return written;
}

} // namespace

QString LoadedState::currentAudioPath() const {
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
        ResolveCommonPath(state_.cassettePath, state_.settings.commonPaths);
        loaded = ReadCassette();
        if (loaded && !cassetteOnly) {
            loaded = LoadStartingSide(reference.hasCommand ? &reference.command : nullptr);
        }
    }
    if (!loaded) {
        ReportLoadFailure(false);
        return false;
    }
    views_.deck.refreshDeck();
    views_.deck.followPosition();
    return true;
}

bool CassetteLoader::ReadCassette() {
    state_.cassette = CassetteRecord();
    LockedFile file;
    return file.open(NativePath(state_.cassettePath), OpenMode::ReadShared) &&
           ReadCassetteFile(file.device(), state_.cassette);
}

bool CassetteLoader::LoadStartingSide(const QString* command) {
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
    if (kind != AudioFileKind::Wav && kind != AudioFileKind::Ac3) {
        state_.noPitch = true;
        if (state_.phase == WorkPhase::PitchAdjust) {
            state_.phase = WorkPhase::IndexCreation;
            views_.frame.applyWorkPhase(state_.phase);
        }
    }

    GraphBuildContext context;
    context.phase = state_.phase;
    context.vuSource = state_.settings.vuSource;
    context.videoWindow = state_.videoWindow;
    context.equalizer = state_.settings.equalizer;
    ++state_.graphGeneration;
    if (!state_.graph.BuildPlaybackGraph(NativePath(resolved), context, state_.loadErrorReported)) {
        if (!state_.loadErrorReported) {
            ShowMessage(kGraphFailureMessage);
        }
        state_.loadErrorReported = true;
        return false;
    }
    state_.workLoaded = true;

    ReadCurrentCommands();
    const int duration = ToTenths(state_.graph.Duration());
    views_.transport.setTimeRange(duration, duration / 10);
    transport_->SetBeginning(state_.beginning, true);
    transport_->SetEnd(state_.end);

    if (!ReadIndexFile(CurrentIndexFilePath(), state_.phase)) {
        return false;
    }
    ReadNextIndexAhead();
    return true;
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
    bool saved = false;
    switch (state_.phase) {
    case WorkPhase::PitchAdjust:
        saved = WriteCommandFile(CurrentCommandFilePath());
        DiscardIndex();
        break;
    case WorkPhase::IndexCreation:
        DiscardCommands();
        saved = WriteIndexFile(CurrentIndexFilePath());
        break;
    case WorkPhase::PlaybackTest:
    case WorkPhase::Visual:
        DiscardCommands();
        DiscardIndex();
        saved = true;
        break;
    }
    if (saved) {
        state_.workLoaded = false;
        ReleaseGraph();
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
    case PhaseOpen::Missing:
        return true;
    case PhaseOpen::Opened:
        break;
    }
    QFile& file = state_.indexFile.device();
    QList<IndexItem> items;
    bool read = true;
    if (std::optional<QList<IndexItem>> ahead = indexReadAhead_.take(NativePath(path), file)) {
        items = std::move(*ahead);
    } else {
        read = ReadIndexItems(file, items);
    }
    const qsizetype first = state_.index.size();
    if (first == 0) {
        state_.index.swap(items);
    } else {
        state_.index.append(std::move(items));
    }
    for (qsizetype row = first; row < state_.index.size(); ++row) {
        views_.index.appendIndexRow(state_.index.at(row));
    }
    return read;
}

bool CassetteLoader::WriteIndexFile(const QString& path) {
    if (state_.loadErrorReported) {
        return true;
    }
    LockedFile& file = state_.indexFile;
    if (!file.isOpen()) {
        if (!state_.indexModified) {
            ClearIndex();
            return true;
        }
        if (!file.open(NativePath(path), OpenMode::EditTruncate)) {
            return false;
        }
    }
    bool written = true;
    if (state_.indexModified) {
        written = Rewrite(
            file, [this](QIODevice& device) { return WriteIndexItems(device, state_.index); });
    } else {
        file.close();
    }
    if (written) {
        ClearIndex();
    }
    return written;
}

bool CassetteLoader::ReadCommandFile(const QString& path, WorkPhase phase) {
    if (OpenInPhaseMode(state_.commandFile, path, phase) != PhaseOpen::Opened) {
        return false;
    }
    CommandFileData data;
    const bool read = ReadCommandFileData(state_.commandFile.device(), data);
    state_.beginning = data.beginning;
    state_.end = data.end;
    for (const TimedCommand& command : data.commands) {
        state_.commands.append(command);
        views_.commands.insertCommandRow(int(state_.commands.size()) - 1, command);
    }
    return read;
}

bool CassetteLoader::WriteCommandFile(const QString& path) {
    if (state_.loadErrorReported) {
        return true;
    }
    LockedFile& file = state_.commandFile;
    if (!file.isOpen() && !file.open(NativePath(path), OpenMode::EditTruncate)) {
        return false;
    }
    const CommandFileData data{state_.beginning, state_.end, state_.commands};
    const bool written =
        Rewrite(file, [&data](QIODevice& device) { return WriteCommandFileData(device, data); });
    if (written) {
        FreeCommandList();
    }
    return written;
}

void CassetteLoader::ClearIndex() {
    views_.index.clearIndexEditor();
    state_.editedItem.reset();
    state_.editedPosition = -1;
    indexReadAhead_.dispose(std::move(state_.index));
    views_.index.clearIndexRows();
    state_.indexModified = false;
}

void CassetteLoader::FreeCommandList() {
    state_.commands.clear();
    views_.commands.clearCommandRows();
}

int CassetteLoader::FindIndexItemAt(MediaTime position) {
    for (int row = 0; row < state_.index.size(); ++row) {
        if (state_.index[row].time == position) {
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
    ++state_.graphGeneration;
}

bool CassetteLoader::Fail(const QString& message) {
    ShowMessage(message);
    state_.loadErrorReported = true;
    return false;
}

void CassetteLoader::ReportLoadFailure(bool alwaysShowMessage) {
    if (alwaysShowMessage || !state_.loadErrorReported) {
        ShowMessage(kLoadFailureMessage);
    }
    state_.loadErrorReported = true;
    views_.frame.requestClose();
}

} // namespace reelhouse
