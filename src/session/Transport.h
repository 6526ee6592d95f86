// The transport: the audio files of one cassette side played like one tape. PLAY, STOP,
// REWIND, skips across file boundaries, the TIME slider, the playable range BEGINNING...END of
// each file, the advance to the next file, the reverse modes at the end of a side, the timed
// commands, and the PITCH, VOLUME and BALANCE sliders.
//
// Everything runs on the UI thread, the 100 ms tick included (a precise QTimer), so the command
// list and the next-command position need no lock. The tick still keeps its busy flag: a modal
// message shown inside a tick runs an event loop in which the timer fires again.
#pragma once

#include "session/CassetteLoading.h"

#include <QString>
#include <QTimer>
#include <array>
#include <optional>

namespace reelhouse {

// Skip steps in 100 ns.
inline constexpr MediaTime kSkip5Seconds = 50'000'000;
inline constexpr MediaTime kSkip30Seconds = 300'000'000;
inline constexpr MediaTime kSkip3Minutes = 1'800'000'000;

// The scroll codes a slider reports, numbered as stored and compared.
enum class ScrollCode : int {
    LineUp = 0,
    LineDown = 1,
    PageUp = 2,
    PageDown = 3,
    ThumbPosition = 4,
    ThumbTrack = 5,
    Top = 6,
    Bottom = 7,
    EndTrack = 8,
};

struct SliderRange {
    int minimum;
    int maximum;
    int lineSize; // 0 = the slider's default
};
inline constexpr SliderRange kPitchRange{-400, 400, 0};
inline constexpr SliderRange kVolumeRange{-3000, 0, 100};
inline constexpr SliderRange kBalanceRange{-6000, 6000, 600};
inline constexpr int kTimeLineSize = 5;
inline constexpr int kTimeRangeBeforeLoading = 100;

// The VOLUME menu's reset volumes: "MAX", "90%", "80%", "70%".
inline constexpr int kResetVolumes[4] = {0, -300, -600, -900};

extern const QString kBeginningAfterEndMessage;
extern const QString kEndBeforeBeginningMessage;
extern const QString kPlaybackErrorMessage;
extern const QString kNoAudioOutputMessage;
extern const QString kCommandsNotRecordedMessage;

// The value mappings onto the graph.
double RateForPitch(int pitch); // 2^(p/1000), in single precision
int GraphVolume(int volume);    // above 0 -> 0; -3000 and below -> -10000 (silence)
int ChannelButtonFor(int mode); // radio button 0 STEREO, 1 MONO, 2 CHANGE (also for KARAOKE)
// A page click on the TIME slider at x pixels from its left edge jumps to the point under the
// mouse: the 15-pixel margins at both ends map to the range's ends.
// None when the slider is too narrow to click into.
std::optional<int> TimeSliderClickValue(int maximum, int x, int width);

class Transport {
public:
    Transport(LoadedState& state, const SessionViews& views, CassetteLoader& loader);
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    void Play();
    void Stop();
    void StopAtBeginning();
    void Rewind();
    void SeekToTenths(int tenths);
    void SkipBack(MediaTime step);
    void SkipForward(MediaTime step);

    void SetBeginning(int tenths, bool force);
    void SetEnd(int tenths);
    // WRITE BEGINNING, WRITE END, RESET BEGINNING, RESET END.
    void WriteBeginning();
    void WriteEnd();
    void ResetBeginning();
    void ResetEnd();

    void SyncToPosition(MediaTime position);
    void OnTransportTick();
    void OnGraphComplete();
    // The graph could not go on playing: the transport stops, nothing the user wrote is lost,
    // and the user is told once for the graph.
    void OnPlaybackError(const QString& detail);

    // Side buttons "A" (0) and "B" (1); the view does not call it while it restores the focus.
    bool SelectSide(int side);
    // The AUDIO FILES list's selection changed to row n.
    void SelectAudioFile(int n);
    bool LoadAudioFileAt(int n);

    void WriteTimedCommand(CommandFunction function, int value);
    // Channel radio buttons: 0 STEREO, 1 MONO, 2 CHANGE (KARAOKE while Shift is held).
    void OnChannelButton(int button);
    // The commands list's "このコマンドを削除" for a row.
    void DeleteCommand(int row);

    // The TIME slider's scroll notification. pageClickX: for page codes, the mouse's x from the
    // slider's left edge when the mouse is inside the slider, with the slider's width.
    struct PageClick {
        int x;
        int width;
    };
    void OnTimeSliderScroll(ScrollCode code, int value,
                            std::optional<PageClick> pageClick = std::nullopt);
    void OnLevelSliderScroll(LevelSlider slider, ScrollCode code, int value);
    void ResetVolume();   // RESET (VOLUME)
    void ResetPitch();    // RESET (PITCH)
    void CenterBalance(); // CENTER (BALANCE)
    void SetResetVolume(int volume);
    void SetReverseMode(ReverseMode mode);

    // Seeks to a position and shows it: TIME slider, time label, the commands in force there,
    // and the last slider tenths.
    void ShowPosition(MediaTime position);

    bool timerRunning() const { return timer_.isActive(); }
    bool tracking() const { return tracking_; }
    int lastSliderTenths() const { return lastSliderTenths_; }
    int nextCommand() const { return nextCommand_; }

private:
    void StartTimer();
    void KillTimer();
    void EndOfFile(TransportState state);
    void ApplyReverseMode(TransportState state);
    void EndOfPlayback(bool tellDubbing);
    // The last value of each command function due up to a position, taken from the next
    // command on.
    using DueValues = std::array<std::optional<int>, 5>;
    DueValues TakeDueCommands(MediaTime position);
    void ShowTimeLabel(int tenths);
    // Shows BEGINNING...END on the TIME slider and one end in its label; false (label emptied)
    // without a readable graph.
    bool ShowRange(void (TransportView::*label)(const QString&), int tenths);
    void MoveThumbTo(int tenths);
    void ShowLevel(LevelSlider slider, int value, bool readable);
    void ApplyLevel(LevelSlider slider, int value, bool showOnSlider, bool readable);
    void ApplyChannelMode(int mode, bool showOnButtons);
    void PauseStoppedVideo();
    void ShowSkipTarget(MediaTime target);
    bool GraphReadable() const { return state_.graphReadable(); }
    // False, with a message, while the command file cannot be written.
    bool CommandsRecordable();
    // Saves the current work before another file or side is loaded; false, with the
    // write-failure message, when it could not be written.
    bool SaveBeforeMoving();
    void ClearPeaks();

    LoadedState& state_;
    SessionViews views_;
    CassetteLoader& loader_;
    QTimer timer_;
    bool busy_ = false;
    bool tracking_ = false;
    int nextCommand_ = 0;
    int lastSliderTenths_ = 0;
    std::optional<quint64> errorToldFor_; // the graph generation whose error was told
    bool silenceTold_ = false;            // no audio output: told at the first PLAY only
};

} // namespace reelhouse
