// The tape-speed resampler: reads the input like a tape head running `rate` times faster
// (pitch and speed together), by band-limited interpolation at a fractional read position.
// The read position moves continuously, so a change of rate never breaks the waveform; at rate
// 1 on a whole-frame position the input comes out unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace reelhouse {

class TapeInterpolator {
public:
    static constexpr int kHalfTaps = 24;   // input frames used on each side of the read position
    static constexpr int kPhases = 512;    // table resolution per input frame
    static constexpr double kBeta = 8.0;   // Kaiser window: about 80 dB stop band
    static constexpr double kGuard = 0.11; // half the transition band, in Nyquist units

    explicit TapeInterpolator(int channels = 1);

    // Forgets the history; the next input frame is frame 0 and the read position 0.
    void reset(int channels);
    void setRate(double rate);
    double rate() const { return rate_; }
    int channels() const { return channels_; }

    // Appends interleaved input frames and adds every output frame that can be made to out.
    void process(const double* input, std::size_t frames, std::vector<double>& out);
    // Ends the input: the remaining output frames, as if silence followed.
    void drain(std::vector<double>& out);

    // True when the next input comes out unchanged and at once (rate 1, nothing pending).
    bool passesThrough() const;
    // Takes `frames` input frames that the caller passes on unchanged; `tail` holds the last
    // min(frames, kHalfTaps) of them, kept for a later change of rate.
    void passThrough(const double* tail, std::size_t frames);

    // The input position (in frames since reset) of the next output frame.
    double position() const { return position_; }

private:
    void prepareTable();
    void interpolate(double* frame) const;

    int channels_ = 1;
    double rate_ = 1.0;
    double cutoff_ = 0.0;           // the cutoff table_ was made for
    std::vector<float> table_;      // empty until the first interpolation
    std::vector<double> history_;   // interleaved input frames
    std::int64_t historyStart_ = 0; // input frame index of history_[0]
    double position_ = 0.0;
};

} // namespace reelhouse
