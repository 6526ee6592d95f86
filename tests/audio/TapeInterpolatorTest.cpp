/*
 * Runs TapeInterpolator on a sampled sine as a tape would be: process appends resampled frames to
 * an output vector buffer by buffer, drain appends what is still held, and setRate changes the
 * reading speed between buffers. The tests check that rate 1 passes the input through unchanged,
 * that a faster rate shortens the output and raises the pitch without other components, and that a
 * rate change mid-stream keeps the read position moving continuously, compared against the exact
 * sine at each position.
 */
#include "audio/TapeInterpolator.h"

#include "AudioTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

// A sine in cycles per frame with amplitude 10000, starting at phase zero.
std::vector<double> Sine(double cyclesPerSample, std::size_t frames, double amplitude = 10000) {
    std::vector<double> out(frames);
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = amplitude * std::sin(2 * std::numbers::pi * cyclesPerSample * i);
    return out;
}

// Feeds the input in buffers of 1024 frames; calls between(i) before buffer i.
std::vector<double> Play(TapeInterpolator& tape, const std::vector<double>& input,
                         const std::function<void(std::size_t)>& between = {}) {
    std::vector<double> out;
    // The last buffer may be short, e.g. 10000 frames gives nine of 1024 and one of 784.
    for (std::size_t at = 0, i = 0; at < input.size(); at += 1024, ++i) {
        if (between)
            between(i);
        tape.process(input.data() + at, std::min<std::size_t>(1024, input.size() - at), out);
    }
    // Without drain the frames still held after the last buffer would be missing from the output.
    tape.drain(out);
    return out;
}

} // namespace

TEST(TapeInterpolator, RateOneIsTheInputItself) {
    TapeInterpolator tape(1);
    const auto input = Sine(0.0123, 10000);
    const auto output = Play(tape, input);
    ASSERT_EQ(output.size(), input.size());
    // At rate 1 the output must equal the input exactly, not merely to within a tolerance.
    EXPECT_EQ(output, input);
}

TEST(TapeInterpolator, FasterTapeRaisesThePitchCleanly) {
    const double rate = std::pow(2.0, 263 / 1000.0);
    TapeInterpolator tape(1);
    tape.setRate(rate);
    const auto output = Play(tape, Sine(1000.0 / 44100, 44100 * 3));
    // 3 s at 44100 Hz read about 1.2 times as fast gives about 110250 frames, within 2.
    EXPECT_NEAR(double(output.size()), 44100 * 3 / rate, 2);
    // Drops 4096 frames at each end so the start and the drained end do not enter the spectrum.
    const std::vector<double> steady(output.begin() + 4096, output.end() - 4096);
    const Spectrum s = AnalyseSpectrum(steady, 44100);
    EXPECT_NEAR(s.peakHz, 1000 * rate, 0.2);
    EXPECT_LT(s.worstOtherDb, -80);
}

TEST(TapeInterpolator, RateChangeKeepsTheWaveformWhole) {
    const double fast = std::pow(2.0, 263 / 1000.0);
    for (auto [from, to] : {std::pair{1.0, fast}, std::pair{fast, 1.0}, std::pair{0.8, 1.3}}) {
        TapeInterpolator tape(1);
        tape.setRate(from);
        double switchedAt = 0;
        // The switch happens before buffer 20, after 20480 input frames, and position() taken just
        // before it is where the rate changes in the reference.
        const auto output = Play(tape, Sine(1000.0 / 44100, 44100), [&](std::size_t i) {
            if (i == 20) {
                switchedAt = tape.position();
                tape.setRate(to);
            }
        });
        // The output is the input sine read at a position that moves by `from`, then `to` per
        // frame: a sine whose phase never jumps. Compare every frame with that.
        double position = 0, worst = 0;
        // The last 64 output frames are left out, as are frames read before position 64.
        for (std::size_t n = 0; n < output.size() - 64; ++n) {
            const double expected =
                10000 * std::sin(2 * std::numbers::pi * 1000.0 / 44100 * position);
            if (position > 64)
                worst = std::max(worst, std::abs(output[n] - expected));
            // The reference position advances by the old rate until the switch position and by the
            // new rate after it.
            position += position < switchedAt ? from : to;
        }
        // The worst error must be 70 dB below the 10000 amplitude, under about 3.2.
        EXPECT_LT(20 * std::log10(worst / 10000), -70) << from << " -> " << to;
    }
}
