// Sound correction's single peaking band (RBJ audio-EQ cookbook biquad): centre in Hz,
// bandwidth in semitones, gain in dB; its response at the centre is exactly the gain.
#pragma once

#include <vector>

namespace reelhouse {

struct EqualizerSettings;

struct EqualizerParameters {
    float centerHz = 8000.0f;
    float bandwidthSemitones = 36.0f;
    float gainDb = 0.0f;
};

// The stored settings as the band's parameters: centre = 2^(center / 100000) in single
// precision, bandwidth and gain as they are.
EqualizerParameters EqualizerParametersFrom(const EqualizerSettings& settings);

struct BiquadCoefficients {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0; // a0 normalised to 1
};

BiquadCoefficients PeakingBiquad(double sampleRate, const EqualizerParameters& parameters);

// |H(e^jw)| in dB at a frequency.
double ResponseDb(const BiquadCoefficients& c, double sampleRate, double hz);

// Direct form I, one state per channel; keeps its state across coefficient changes.
class BiquadChain {
public:
    void reset(int channels);
    void setCoefficients(const BiquadCoefficients& c) { c_ = c; }
    // One frame's sample of a channel.
    double step(int channel, double x) {
        State& s = states_[channel];
        const double y = c_.b0 * x + c_.b1 * s.x1 + c_.b2 * s.x2 - c_.a1 * s.y1 - c_.a2 * s.y2;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        return y;
    }

private:
    struct State {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    BiquadCoefficients c_;
    std::vector<State> states_;
};

} // namespace reelhouse
