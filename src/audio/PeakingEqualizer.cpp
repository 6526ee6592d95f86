/*
 * Turns stored settings into band parameters, computes peaking biquad coefficients from them,
 * measures the filter's response at any frequency, and sizes BiquadChain's per-channel state.
 */
#include "audio/PeakingEqualizer.h"

#include "audio/PlaybackGraph.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace reelhouse {

EqualizerParameters EqualizerParametersFrom(const EqualizerSettings& settings) {
    // center counts hundred-thousandths of an octave above 1 Hz: 1300000 gives 2^13, that is 8192
    // Hz.
    const float exponent = float(settings.center) / 100000.0f;
    return {std::exp(std::numbers::ln2_v<float> * exponent), float(settings.bandwidth),
            float(settings.gain)};
}

BiquadCoefficients PeakingBiquad(double sampleRate, const EqualizerParameters& p) {
    // A centre at or above Nyquist has no band left to shape; keep it just below.
    const double center = std::min<double>(p.centerHz, 0.49 * sampleRate);
    const double w0 = 2 * std::numbers::pi * center / sampleRate;
    // The floor of 0.01 semitones keeps alpha above zero; 36 semitones is 3 octaves.
    const double octaves = std::max(p.bandwidthSemitones, 0.01f) / 12.0;
    const double alpha =
        std::sin(w0) * std::sinh(std::numbers::ln2 / 2 * octaves * w0 / std::sin(w0));
    // A is the square root of the linear gain, so 0 dB gives A = 1, the numerator equals the
    // denominator, and sound passes unchanged.
    const double a = std::pow(10.0, p.gainDb / 40.0);
    const double a0 = 1 + alpha / a;
    BiquadCoefficients c;
    c.b0 = (1 + alpha * a) / a0;
    c.b1 = -2 * std::cos(w0) / a0;
    c.b2 = (1 - alpha * a) / a0;
    c.a1 = c.b1;
    c.a2 = (1 - alpha / a) / a0;
    return c;
}

double ResponseDb(const BiquadCoefficients& c, double sampleRate, double hz) {
    const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * hz / sampleRate);
    const std::complex<double> z2 = z1 * z1;
    const auto h = (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
    return 20 * std::log10(std::abs(h));
}

void BiquadChain::reset(int channels) {
    // A negative count gives no states, and every reset zeroes each channel's history.
    states_.assign(std::size_t(std::max(channels, 0)), State{});
}

} // namespace reelhouse
