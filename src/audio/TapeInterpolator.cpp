/*
 * Implements the tape resampler as a windowed-sinc filter. process appends input to an interleaved
 * history and emits one output frame for each read position that has kHalfTaps input frames on
 * each side. It advances the position by rate after each frame, then drops history no later
 * position can reach. The kernel is a Kaiser-windowed sinc sampled into table_ at kPhases points
 * per input frame and linearly interpolated between them; it is rebuilt only when the cutoff
 * changes. passThrough lets a caller skip the filter at rate 1 while keeping history and position
 * ready for a later change of rate.
 */
#include "audio/TapeInterpolator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace reelhouse {
namespace {

// Computes the power series of the order-0 modified Bessel function. Each term is the previous one
// times (x/2k)^2. The loop stops once a term no longer changes the double sum, after at most 49
// terms.
double BesselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < sum * 1e-17)
            break;
    }
    return sum;
}

// Below rate 1 the full band passes; above it the band shrinks so nothing folds back.
double CutoffFor(double rate) {
    // The cutoff is in units of the input Nyquist: rate 0.5 gives 1 - 0.11 = 0.89, and rate 2
    // gives 0.5 - 0.11 = 0.39.
    return std::min(1.0, 1.0 / rate) - TapeInterpolator::kGuard;
}

} // namespace

TapeInterpolator::TapeInterpolator(int channels) {
    reset(channels);
}

void TapeInterpolator::reset(int channels) {
    channels_ = std::max(channels, 1);
    // The history starts with kHalfTaps zero frames, numbered -kHalfTaps to -1, so the first
    // output at position 0 reads silence on its left taps.
    history_.assign(std::size_t(kHalfTaps) * channels_, 0.0);
    historyStart_ = -kHalfTaps;
    position_ = 0.0;
}

void TapeInterpolator::setRate(double rate) {
    // This is the same range as the element's rate property.
    rate_ = std::clamp(rate, 0.05, 20.0);
}

// Built when first needed: a tape that only ever runs at rate 1 passes its input through and
// never reads the table (every playback graph makes one, so this keeps it off the load).
void TapeInterpolator::prepareTable() {
    const double cutoff = CutoffFor(rate_);
    if (!table_.empty() && cutoff == cutoff_)
        return;
    cutoff_ = cutoff;
    // Entry i holds the kernel at t = i/kPhases - kHalfTaps, so 2*24*512 + 2 = 24578 entries run
    // just past t = kHalfTaps. This leaves interpolate room to read index + 1 at its largest
    // index.
    const int size = 2 * kHalfTaps * kPhases + 2;
    table_.resize(std::size_t(size));
    const double i0Beta = BesselI0(kBeta);
    for (int i = 0; i < size; ++i) {
        const double t = double(i) / kPhases - kHalfTaps; // distance from the read position
        const double ratio = t / kHalfTaps;
        const double window =
            std::abs(ratio) >= 1 ? 0.0 : BesselI0(kBeta * std::sqrt(1 - ratio * ratio)) / i0Beta;
        const double x = std::numbers::pi * cutoff_ * t;
        const double sinc = x == 0 ? 1.0 : std::sin(x) / x;
        // Scaling by the cutoff keeps the gain at DC near 1 as the band narrows. The window zeroes
        // every entry with |t| at or beyond kHalfTaps.
        table_[std::size_t(i)] = float(cutoff_ * sinc * window);
    }
}

void TapeInterpolator::interpolate(double* frame) const {
    const double whole = std::floor(position_);
    const double fraction = position_ - whole;
    // The taps run from frame whole-23 to whole+24: 24 frames at or before the read position and
    // 24 after it.
    const std::int64_t first = std::int64_t(whole) - kHalfTaps + 1;
    const double* input = history_.data() + (first - historyStart_) * channels_;
    std::fill(frame, frame + channels_, 0.0);
    for (int tap = 0; tap < 2 * kHalfTaps; ++tap) {
        // Distance from this input frame to the read position, shifted into the table.
        const double u = (fraction + kHalfTaps - 1 - tap + kHalfTaps) * kPhases;
        const int index = int(u);
        const double part = u - index;
        const double weight = table_[std::size_t(index)] +
                              part * (table_[std::size_t(index) + 1] - table_[std::size_t(index)]);
        const double* sample = input + std::size_t(tap) * channels_;
        for (int c = 0; c < channels_; ++c)
            frame[c] += weight * sample[c];
    }
}

void TapeInterpolator::process(const double* input, std::size_t frames, std::vector<double>& out) {
    prepareTable();
    history_.insert(history_.end(), input, input + frames * channels_);
    const std::int64_t end = historyStart_ + std::int64_t(history_.size() / channels_);
    for (;;) {
        const double whole = std::floor(position_);
        // end is one past the last held frame, and an output at floor position p needs frames up
        // to p + kHalfTaps. With end 100, position 75.3 is made (75+24 < 100), but 76 waits for
        // more input.
        if (std::int64_t(whole) + kHalfTaps >= end)
            break;
        const std::size_t at = out.size();
        out.resize(at + channels_);
        // At rate 1 on a whole frame, the input frame is copied exactly and the table is not read.
        if (rate_ == 1.0 && whole == position_) {
            const double* frame =
                history_.data() + (std::int64_t(whole) - historyStart_) * channels_;
            std::copy(frame, frame + channels_, out.data() + at);
        } else {
            interpolate(out.data() + at);
        }
        position_ += rate_;
    }
    // Keep only the frames the next read positions can still reach.
    const std::int64_t keepFrom = std::int64_t(std::floor(position_)) - kHalfTaps + 1;
    const std::int64_t drop = std::clamp<std::int64_t>(keepFrom - historyStart_, 0,
                                                       std::int64_t(history_.size() / channels_));
    history_.erase(history_.begin(), history_.begin() + drop * channels_);
    historyStart_ += drop;
}

bool TapeInterpolator::passesThrough() const {
    // This holds right after reset (24 zero frames, end 0, position 0) and after each passThrough.
    // After process at rate 1, the position trails the held end by kHalfTaps frames, so this stays
    // false.
    return rate_ == 1.0 &&
           position_ == double(historyStart_ + std::int64_t(history_.size() / channels_));
}

void TapeInterpolator::passThrough(const double* tail, std::size_t frames) {
    // Only the last kHalfTaps frames can matter later. The tail is appended, the surplus at the
    // front is trimmed, and the kept frames are renumbered to end at the new position. For
    // example, 100 frames from position 0 keep frames 76..99 and leave the position at 100.
    const std::size_t kept = std::min<std::size_t>(frames, kHalfTaps);
    history_.insert(history_.end(), tail, tail + kept * channels_);
    const std::int64_t end = std::int64_t(position_) + std::int64_t(frames);
    const std::size_t surplus =
        history_.size() / channels_ - std::min<std::size_t>(history_.size() / channels_, kHalfTaps);
    history_.erase(history_.begin(), history_.begin() + surplus * channels_);
    historyStart_ = end - std::int64_t(history_.size() / channels_);
    position_ = double(end);
}

void TapeInterpolator::drain(std::vector<double>& out) {
    // kHalfTaps frames of silence give every position up to the last real frame its right-hand
    // taps, so all those frames come out.
    const std::vector<double> silence(std::size_t(kHalfTaps) * channels_, 0.0);
    process(silence.data(), kHalfTaps, out);
}

} // namespace reelhouse
