/*
 * Plays the loaded cassette's current audio file through the PlaybackGraph in LoadedState and
 * mirrors it on the TransportView, the deck and the frame. A 100 ms timer polls the position,
 * applies the timed commands due by then (pitch, volume, balance, channel mode), moves the TIME
 * slider every half second and, past END, hands over to EndOfFile, which loads the next audio file
 * or applies the reverse mode. Every move to another side or audio file first saves the current
 * work through the CassetteLoader and stays put when that fails. nextCommand_ is the cursor into
 * state_.commands shared by the tick, SyncToPosition and the command edits.
 */
#include "session/Transport.h"

#include "audio/LevelMeter.h"
#include "cassette/CassetteReference.h"
#include "cassette/TimeOrder.h"
#include "platform/Seams.h"

#include <QMetaObject>
#include <algorithm>
#include <cmath>

namespace reelhouse {

const QString kBeginningAfterEndMessage = QStringLiteral(
    "ただいまユーザー様により設定された再生開始タイムは、再生終了タイム以降になっています．");
const QString kPlaybackErrorMessage =
    QStringLiteral("再生中にエラーが生じたので、再生を止めました．音声ファイルが移動・削除されたり"
                   "途中で切れていたり、"
                   "音声の出力先が使えなくなったりした可能性があります．これまでに記録した内容はそ"
                   "のまま残っています．");
const QString kCommandsNotRecordedMessage =
    QStringLiteral("このオーディオファイルのコマンドファイルが読み込めなかったので、コマンド、再生"
                   "開始タイム、再生終了"
                   "タイムは記録できません．コマンドファイルを直すか別の場所へ移してから、カセット"
                   "ファイルを読み込み"
                   "直してください．");
const QString kNoAudioOutputMessage = QStringLiteral(
    "音声の出力先（サウンドサーバーまたはサウンドデバイス）が開けないので、音は出ません．再生位置は"
    "進むので、インデックスの作成などはそのまま行えます．");
const QString kEndBeforeBeginningMessage = QStringLiteral(
    "ただいまユーザー様により設定された再生終了タイムは、再生開始タイム以前になっています．");

namespace {

// The timer's period; the tick is the only thing that advances the slider and applies commands
// during playback.
constexpr int kTickMilliseconds = 100;
// Play starts again from 0 when the position is within this much of the file's duration.
constexpr MediaTime kPlayRestartMargin = 500'000; // 0.05 s
// A forward skip that no later file can take lands this far before END, and playback only resumes
// when the target lies before END minus this margin.
constexpr MediaTime kSkipEndMargin = 5'000'000;   // 0.5 s
// The tick moves the TIME slider only once the position is at least 5 tenths (0.5 s) past the
// value last shown.
constexpr int kSliderRefreshTenths = 5;
// Pixels at each end of the slider that a page click does not count as track.
constexpr int kClickMargin = 15;

MediaTime FromTenths(int tenths) {
    return MediaTime(tenths) * kMediaTimePerTenth;
}

QString NumberText(int value) {
    return QString::number(value);
}

} // namespace

// Pitch is in thousandths of an octave: 1000 gives rate 2.0, -1000 gives 0.5, 0 gives 1.0.
double RateForPitch(int pitch) {
    return double(std::exp2(float(pitch) / 1000.0f));
}

// Positive volumes become 0, -3000 and below become -10000, and values in between pass unchanged
// (-1500 stays -1500).
int GraphVolume(int volume) {
    if (volume > 0) {
        return 0;
    }
    return volume <= -3000 ? -10000 : volume;
}

// Channel mode 3 (CHANGE with Shift) marks button 2, the CHANGE button.
int ChannelButtonFor(int mode) {
    return std::clamp(mode, 0, 2);
}

// Maps a page click to a slider value across the track between the margins; e.g. maximum 1000,
// width 230 gives span 200, and x 115 gives distance 100, so 500. Clicks in the margins clamp to 0
// or maximum; widths of 30 or less give nullopt. The product is taken in 64 bits so large maxima
// do not overflow.
std::optional<int> TimeSliderClickValue(int maximum, int x, int width) {
    const int span = width - 2 * kClickMargin;
    if (span <= 0) {
        return std::nullopt;
    }
    const int distance = std::clamp(x - kClickMargin, 0, span);
    return int(std::int64_t(maximum) * distance / span);
}

// The timer_ as the connection's context object ties both graph signals' lifetime to the
// transport.
Transport::Transport(LoadedState& state, const SessionViews& views, CassetteLoader& loader)
    : state_(state), views_(views), loader_(loader) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kTickMilliseconds);
    QObject::connect(&timer_, &QTimer::timeout, [this] { OnTransportTick(); });
    // The graph delivers both later on the UI thread, as posted messages, and only its own.
    QObject::connect(&state_.graph, &PlaybackGraph::endOfStream, &timer_,
                     [this] { OnGraphComplete(); });
    QObject::connect(&state_.graph, &PlaybackGraph::playbackError, &timer_,
                     [this](const QString& detail) { OnPlaybackError(detail); });
}

Transport::~Transport() {
    timer_.stop();
}

// With lastSliderTenths_ at 0, the first tick at 5 tenths or more shows the position.
void Transport::StartTimer() {
    lastSliderTenths_ = 0;
    timer_.start();
}

void Transport::KillTimer() {
    timer_.stop();
    lastSliderTenths_ = 0;
}

void Transport::ClearPeaks() {
    ThePeakLevels().clear();
}

// Runs only from Stopped or Paused, so a second press while playing does nothing. The
// missing-output message is shown once per Transport, not on every Play.
void Transport::Play() {
    PlaybackGraph& graph = state_.graph;
    if (!graph.usable()) {
        return;
    }
    const TransportState transportState = graph.QueryTransportState();
    if (transportState != TransportState::Stopped && transportState != TransportState::Paused) {
        return;
    }
    if (graph.CurrentPosition() + kPlayRestartMargin >= graph.Duration()) {
        graph.Seek(0);
    }
    graph.Run();
    ClearPeaks();
    StartTimer();
    if (graph.audioOutputMissing() && !silenceTold_) {
        silenceTold_ = true;
        ShowMessage(kNoAudioOutputMessage);
    }
    views_.frame.raiseVideoWindow();
}

// Peaks are cleared even when the graph is unusable; the timer is only stopped when the graph is
// usable.
void Transport::Stop() {
    const bool usable = state_.graph.usable();
    if (usable) {
        state_.graph.Stop();
    }
    ClearPeaks();
    if (usable) {
        KillTimer();
    }
}

void Transport::StopAtBeginning() {
    // Stopped first: a running graph would play on from the BEGINNING until the stop.
    Stop();
    if (state_.graph.usable()) {
        state_.graph.Seek(FromTenths(state_.beginning));
    }
}

// When the graph cannot be read, or the first audio file is already loaded, the slider, label and
// levels are set to BEGINNING here (a negative BEGINNING shows as 0); otherwise audio file 0 is
// loaded instead.
void Transport::Rewind() {
    StopAtBeginning();
    if (!GraphReadable() || state_.currentAudioFile < 1) {
        const int tenths = std::max(state_.beginning, 0);
        views_.transport.setTimeValue(tenths);
        views_.deck.followPosition();
        ShowTimeLabel(tenths);
        SyncToPosition(FromTenths(tenths));
    } else {
        LoadAudioFileAt(0);
    }
    PauseStoppedVideo();
}

void Transport::SeekToTenths(int tenths) {
    state_.graph.Seek(FromTenths(tenths));
    PauseStoppedVideo();
    views_.deck.followPosition();
}

// A video graph that is not playing is put into Paused; audio-only graphs are left as they are.
void Transport::PauseStoppedVideo() {
    PlaybackGraph& graph = state_.graph;
    if (graph.usable() && graph.hasVideoRenderer() &&
        graph.QueryTransportState() != TransportState::Playing) {
        graph.Pause();
    }
}

void Transport::ShowTimeLabel(int tenths) {
    views_.transport.showTime(GraphReadable() ? FormatTenths(tenths) : QString());
}

// Unlike MoveThumbTo, this also records the shown value, so the next tick measures its half-second
// step from here.
void Transport::ShowPosition(MediaTime position) {
    state_.graph.Seek(position);
    const int tenths = ToTenths(position);
    views_.transport.setTimeValue(tenths);
    ShowTimeLabel(tenths);
    SyncToPosition(position);
    lastSliderTenths_ = tenths;
}

void Transport::ShowSkipTarget(MediaTime target) {
    const int tenths = ToTenths(target);
    views_.transport.setTimeValue(tenths);
    lastSliderTenths_ = tenths;
    ShowTimeLabel(tenths);
    SyncToPosition(target);
    PauseStoppedVideo();
    views_.deck.followPosition();
}

// A step before BEGINNING carries into earlier audio files: e.g. at 2 s with BEGINNING 1 s and a 5
// s step, target is -3 s, deficit -4 s, so the previous file lands at its END minus 4 s; the loop
// repeats while the target is still before that file's BEGINNING. On the first audio file the skip
// stops at BEGINNING and playback ends. A failed load returns with the graph stopped. Playback
// resumes only when it was playing and the target is after BEGINNING.
void Transport::SkipBack(MediaTime step) {
    if (!GraphReadable()) {
        return;
    }
    const TransportState before = state_.graph.QueryTransportState();
    Stop();
    MediaTime target = state_.graph.CurrentPosition() - step;
    MediaTime begin = FromTenths(state_.beginning);
    while (target < begin) {
        if (state_.currentAudioFile < 1) {
            target = begin;
            EndOfPlayback(false);
            break;
        }
        const MediaTime deficit = target - begin;
        if (!LoadAudioFileAt(state_.currentAudioFile - 1)) {
            return;
        }
        begin = FromTenths(state_.beginning);
        target = FromTenths(state_.end) + deficit;
    }
    state_.graph.Seek(target);
    if (before == TransportState::Playing && target > begin) {
        Play();
    }
    ShowSkipTarget(target);
}

// Excess past END carries into later files from their BEGINNING: e.g. END 60 s, position 59 s,
// step 5 s gives excess 4 s, so a next file with BEGINNING 0 lands at 4 s. When no file takes it,
// the target becomes END minus 0.5 s (or END itself when shorter) and playback ends.
void Transport::SkipForward(MediaTime step) {
    if (!GraphReadable()) {
        return;
    }
    const TransportState before = state_.graph.QueryTransportState();
    Stop();
    MediaTime target = state_.graph.CurrentPosition() + step;
    MediaTime end = FromTenths(state_.end);
    if (target > end) {
        bool landed = false;
        const int lastFile = int(state_.cassette.sides[state_.currentSide].audioFiles.size()) - 1;
        while (!landed && state_.currentAudioFile < lastFile) {
            const MediaTime excess = target - end;
            if (!LoadAudioFileAt(state_.currentAudioFile + 1)) {
                return;
            }
            target = FromTenths(state_.beginning) + excess;
            end = FromTenths(state_.end);
            landed = target <= end;
        }
        if (!landed) {
            target = end >= kSkipEndMargin ? end - kSkipEndMargin : end;
            EndOfPlayback(false);
        }
    }
    state_.graph.Seek(target);
    const MediaTime playLimit = end >= kSkipEndMargin ? end - kSkipEndMargin : end;
    if (before == TransportState::Playing && target < playLimit) {
        Play();
    }
    ShowSkipTarget(target);
}

// The member pointer picks which label (BEGINNING or END) receives the time; both labels empty
// when the graph cannot be read, and the result tells callers whether to move the thumb.
bool Transport::ShowRange(void (TransportView::*label)(const QString&), int tenths) {
    views_.transport.setTimeSelection(state_.beginning, state_.end);
    const bool readable = GraphReadable();
    (views_.transport.*label)(readable ? FormatTenths(tenths) : QString());
    return readable;
}

void Transport::MoveThumbTo(int tenths) {
    views_.transport.setTimeValue(tenths);
    SeekToTenths(tenths);
    ShowTimeLabel(tenths);
    SyncToPosition(FromTenths(tenths));
}

// The thumb follows the new BEGINNING only when it lies before it, or when force is set, and only
// while the graph is readable.
void Transport::SetBeginning(int tenths, bool force) {
    state_.beginning = tenths;
    if (ShowRange(&TransportView::showBeginning, tenths) &&
        (views_.transport.timeValue() < tenths || force)) {
        MoveThumbTo(tenths);
    }
}

void Transport::SetEnd(int tenths) {
    state_.end = tenths;
    if (ShowRange(&TransportView::showEnd, tenths) && views_.transport.timeValue() > tenths) {
        MoveThumbTo(tenths);
    }
}

// The thumb must lie strictly before END; a value equal to END is refused with the message.
void Transport::WriteBeginning() {
    if (!GraphReadable()) {
        return;
    }
    if (!CommandsRecordable()) {
        return;
    }
    const int value = views_.transport.timeValue();
    if (value < state_.end) {
        SetBeginning(value, false);
    } else {
        ShowMessage(kBeginningAfterEndMessage);
    }
}

// The thumb must lie strictly after BEGINNING; equal values are refused.
void Transport::WriteEnd() {
    if (!GraphReadable()) {
        return;
    }
    if (!CommandsRecordable()) {
        return;
    }
    const int value = views_.transport.timeValue();
    if (state_.beginning < value) {
        SetEnd(value);
    } else {
        ShowMessage(kEndBeforeBeginningMessage);
    }
}

void Transport::ResetBeginning() {
    if (GraphReadable() && CommandsRecordable()) {
        SetBeginning(0, false);
    }
}

void Transport::ResetEnd() {
    if (GraphReadable() && CommandsRecordable()) {
        SetEnd(ToTenths(state_.graph.Duration()));
    }
}

// An unusable command file refuses every recording, with its message each time.
bool Transport::CommandsRecordable() {
    if (!state_.commandFileUnusable) {
        return true;
    }
    ShowMessage(kCommandsNotRecordedMessage);
    return false;
}

// Consumes commands from the cursor while their time is at or before position; a later command of
// the same function overwrites an earlier one, so the last due value wins. Function 0 and
// functions outside the array are skipped but still consumed.
Transport::DueValues Transport::TakeDueCommands(MediaTime position) {
    DueValues due;
    const QList<TimedCommand>& commands = state_.commands;
    while (nextCommand_ < commands.size() && commands[nextCommand_].time <= position) {
        const TimedCommand& command = commands[nextCommand_++];
        const int function = int(command.function);
        if (function > 0 && function < int(due.size())) {
            due[function] = command.value;
        }
    }
    return due;
}

void Transport::ShowLevel(LevelSlider slider, int value, bool readable) {
    views_.transport.showLevel(slider, readable ? NumberText(value) : QString());
}

void Transport::ApplyLevel(LevelSlider slider, int value, bool showOnSlider, bool readable) {
    PlaybackGraph& graph = state_.graph;
    switch (slider) {
    case LevelSlider::Pitch:
        graph.SetRate(RateForPitch(value));
        break;
    case LevelSlider::Volume:
        graph.SetVolume(GraphVolume(value));
        break;
    case LevelSlider::Balance:
        graph.SetBalance(value);
        break;
    }
    if (showOnSlider) {
        views_.transport.setLevel(slider, value);
        ShowLevel(slider, value, readable);
    }
}

void Transport::ApplyChannelMode(int mode, bool showOnButtons) {
    state_.graph.SetChannelMode(mode);
    if (showOnButtons) {
        views_.transport.markChannelButton(ChannelButtonFor(mode));
    }
}

// Replays all commands from the start up to position; a function with no due command falls back to
// pitch 0, the reset volume, balance 0 or channel mode 0.
void Transport::SyncToPosition(MediaTime position) {
    nextCommand_ = 0;
    const DueValues due = TakeDueCommands(position);
    const bool readable = GraphReadable();
    const auto valueOf = [&due](CommandFunction function, int fallback) {
        return due[int(function)].value_or(fallback);
    };
    ApplyLevel(LevelSlider::Pitch, valueOf(CommandFunction::Pitch, 0), true, readable);
    ApplyLevel(LevelSlider::Volume, valueOf(CommandFunction::Volume, state_.settings.resetVolume),
               true, readable);
    ApplyLevel(LevelSlider::Balance, valueOf(CommandFunction::Balance, 0), true, readable);
    ApplyChannelMode(valueOf(CommandFunction::ChannelMode, 0), true);
}

// A tick arriving while an earlier one is still running returns at once; ClearBusy clears the flag
// on every return path.
void Transport::OnTransportTick() {
    if (busy_) {
        return;
    }
    busy_ = true;
    struct ClearBusy {
        bool& busy;
        ~ClearBusy() { busy = false; }
    } clearBusy{busy_};

    const TransportState transportState = state_.graph.QueryTransportState();
    const MediaTime position = state_.graph.CurrentPosition();
    const int tenths = ToTenths(position);
    // Past END the transport state read before any change decides whether the next file or side
    // plays on.
    if (tenths > state_.end) {
        EndOfFile(transportState);
        return;
    }

    const DueValues due = TakeDueCommands(position);
    // During a slider drag commands still reach the graph, but sliders, labels and the TIME thumb
    // are left to the user.
    const bool show = !tracking_;
    const bool readable = state_.graph.usable() && transportState != TransportState::None;
    const std::pair<CommandFunction, LevelSlider> levels[] = {
        {CommandFunction::Pitch, LevelSlider::Pitch},
        {CommandFunction::Volume, LevelSlider::Volume},
        {CommandFunction::Balance, LevelSlider::Balance},
    };
    for (const auto& [function, slider] : levels) {
        if (const std::optional<int> value = due[int(function)]) {
            ApplyLevel(slider, *value, show, readable);
        }
    }
    if (const std::optional<int> mode = due[int(CommandFunction::ChannelMode)]) {
        ApplyChannelMode(*mode, show);
    }
    if (tracking_) {
        return;
    }
    if (tenths >= lastSliderTenths_ + kSliderRefreshTenths) {
        views_.transport.setTimeValue(tenths);
        ShowTimeLabel(tenths);
        lastSliderTenths_ = tenths;
    }
}

void Transport::OnGraphComplete() {
    EndOfFile(state_.graph.QueryTransportState());
}

// The message and the end of playback come once per graph generation; further errors from the same
// graph only stop it.
void Transport::OnPlaybackError(const QString& detail) {
    qWarning("playback stopped: %s", qUtf8Printable(detail));
    const quint64 generation = state_.graph.generation();
    Stop();
    if (errorToldFor_ == generation) {
        return;
    }
    errorToldFor_ = generation;
    ShowMessage(kPlaybackErrorMessage);
    EndOfPlayback(false);
}

// The next audio file plays only when the graph was playing; at the last file the reverse mode
// decides.
void Transport::EndOfFile(TransportState before) {
    const int lastFile = int(state_.cassette.sides[state_.currentSide].audioFiles.size()) - 1;
    if (state_.currentAudioFile < lastFile) {
        StopAtBeginning();
        if (LoadAudioFileAt(state_.currentAudioFile + 1) && before == TransportState::Playing) {
            Play();
        }
        return;
    }
    ApplyReverseMode(before);
}

// Index creation always behaves as AB: rewind on the same side and stop. AToB on side B selects
// side A, rewinds and stops; these two cases also tell the dubbing dialog. A failed side change
// returns without ending playback.
void Transport::ApplyReverseMode(TransportState before) {
    const ReverseMode mode =
        state_.phase == WorkPhase::IndexCreation ? ReverseMode::AB : state_.settings.reverse;
    const int otherSide = 1 - state_.currentSide;
    if (mode == ReverseMode::AB || (mode == ReverseMode::AToB && otherSide == 0)) {
        if (mode == ReverseMode::AToB) {
            views_.cassette.markSideButton(otherSide);
            if (!SelectSide(otherSide)) {
                return;
            }
        }
        Rewind();
        EndOfPlayback(true);
        return;
    }
    // "A to B" on side A, and "CONT" on either side, play on with the other side.
    Stop();
    views_.cassette.markSideButton(otherSide);
    if (!SelectSide(otherSide)) {
        return;
    }
    views_.deck.refreshDeckUnlessIndexListShown();
    if (before == TransportState::Playing) {
        Play();
    }
}

void Transport::EndOfPlayback(bool tellDubbing) {
    views_.deck.playbackEnded();
    if (tellDubbing) {
        views_.frame.dubbingPlaybackFinished();
    }
}

// A failed save puts the side button back on the current side. currentSide is set before loading,
// so a failed load leaves it on the new side after reporting.
bool Transport::SelectSide(int side) {
    if (side != 0 && side != 1) {
        return false;
    }
    if (!state_.cassetteLoaded()) {
        views_.cassette.markSideButton(-1);
        return false;
    }
    Stop();
    if (!SaveBeforeMoving()) {
        views_.cassette.markSideButton(state_.currentSide);
        return false;
    }
    state_.currentSide = side;
    if (!loader_.LoadSide(side, std::nullopt)) {
        loader_.ReportLoadFailure(false);
        return false;
    }
    views_.deck.followPosition();
    return true;
}

bool Transport::SaveBeforeMoving() {
    if (loader_.SaveCurrentWork()) {
        return true;
    }
    // The work stays loaded and the current file stays where it is: nothing is read over it.
    ShowMessage(kWriteFailureMessage);
    return false;
}

void Transport::SelectAudioFile(int n) {
    if (n == state_.currentAudioFile) {
        return;
    }
    Stop();
    LoadAudioFileAt(n);
}

// A failed save puts the AUDIO FILES selection back on the current row.
bool Transport::LoadAudioFileAt(int n) {
    if (!SaveBeforeMoving()) {
        views_.cassette.selectAudioFile(state_.currentAudioFile);
        return false;
    }
    state_.currentAudioFile = n;
    if (!loader_.LoadAudioFile()) {
        loader_.ReportLoadFailure(true);
        return false;
    }
    views_.cassette.selectAudioFile(n);
    return true;
}

// Records the current position with the value; e.g. with the cursor at 3, an insertion at row 2
// moves it to 4, still on the same command.
void Transport::WriteTimedCommand(CommandFunction function, int value) {
    if (!GraphReadable()) {
        return;
    }
    if (!CommandsRecordable()) {
        return;
    }
    const TimedCommand command{function, state_.graph.CurrentPosition(), value};
    const int row = int(InsertionRow(state_.commands, command.time));
    state_.commands.insert(row, command);
    // The next command stays the same command: a command written before it counts as applied
    // (its value is the one the slider already set).
    if (row <= nextCommand_) {
        ++nextCommand_;
    }
    views_.commands.insertCommandRow(row, command);
}

// CHANGE with Shift gives mode 3. The graph changes before recording is attempted, so a refused
// recording still changes what is heard.
void Transport::OnChannelButton(int button) {
    const int mode = button == 2 && Keys().shiftHeld() ? 3 : button;
    state_.graph.SetChannelMode(mode);
    WriteTimedCommand(CommandFunction::ChannelMode, mode);
}

// After the cursor is adjusted, the levels are replayed so they match the remaining commands.
void Transport::DeleteCommand(int row) {
    if (row < 0 || row >= state_.commands.size()) {
        return;
    }
    state_.commands.removeAt(row);
    views_.commands.removeCommandRow(row);
    if (row < nextCommand_) {
        --nextCommand_;
    }
    if (GraphReadable()) {
        SyncToPosition(state_.graph.CurrentPosition());
    }
}

// A page click jumps to the clicked point instead of one page; the target is then kept within
// BEGINNING and END. EndTrack seeks nothing. ThumbTrack seeks and shows the time but applies no
// commands until ThumbPosition ends the drag.
void Transport::OnTimeSliderScroll(ScrollCode code, int value, std::optional<PageClick> pageClick) {
    int target = value;
    if ((code == ScrollCode::PageUp || code == ScrollCode::PageDown) && pageClick) {
        target =
            TimeSliderClickValue(views_.transport.timeMaximum(), pageClick->x, pageClick->width)
                .value_or(target);
    }
    target = std::max(std::min(target, state_.end), state_.beginning);
    if (code != ScrollCode::EndTrack) {
        if (code == ScrollCode::ThumbTrack) {
            tracking_ = true;
        }
        SeekToTenths(target);
        if (code == ScrollCode::ThumbPosition) {
            tracking_ = false;
        }
    }
    if (target != value) {
        views_.transport.setTimeValue(target);
    }
    ShowTimeLabel(target);
    if (code == ScrollCode::ThumbTrack) {
        return;
    }
    SyncToPosition(FromTenths(target));
    lastSliderTenths_ = target;
}

// The slider already shows the value, so only the graph and the label are updated.
void Transport::OnLevelSliderScroll(LevelSlider slider, ScrollCode code, int value) {
    if (code == ScrollCode::EndTrack) {
        return;
    }
    if (code == ScrollCode::ThumbTrack) {
        tracking_ = true;
    }
    ApplyLevel(slider, value, false, false);
    ShowLevel(slider, value, GraphReadable());
    if (code == ScrollCode::ThumbPosition) {
        tracking_ = false;
    }
}

void Transport::ResetVolume() {
    ApplyLevel(LevelSlider::Volume, state_.settings.resetVolume, true, GraphReadable());
}

// Rate 1.0 is what RateForPitch gives for pitch 0.
void Transport::ResetPitch() {
    views_.transport.setLevel(LevelSlider::Pitch, 0);
    state_.graph.SetRate(1.0);
    ShowLevel(LevelSlider::Pitch, 0, GraphReadable());
}

void Transport::CenterBalance() {
    ApplyLevel(LevelSlider::Balance, 0, true, GraphReadable());
}

void Transport::SetResetVolume(int volume) {
    state_.settings.resetVolume = volume;
}

void Transport::SetReverseMode(ReverseMode mode) {
    state_.settings.reverse = mode;
}

} // namespace reelhouse
