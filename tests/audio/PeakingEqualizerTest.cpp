/*
 * Tests how stored equalizer settings become filter parameters, and the magnitude response of the
 * peaking biquad built from them. At the centre frequency the response equals the gain, far
 * outside the band it returns to 0 dB, and inside the band a large part of the boost remains.
 */
#include "audio/PeakingEqualizer.h"

#include "audio/PlaybackGraph.h"

#include <gtest/gtest.h>

using namespace reelhouse;

TEST(PeakingEqualizer, StoredSettingsToParameters) {
    // Stored values 632193 and 1396570 map to about 80 Hz and 16 kHz.
    EXPECT_NEAR(EqualizerParametersFrom({632193, 36, 0}).centerHz, 80.0001, 0.0005);
    EXPECT_NEAR(EqualizerParametersFrom({1396570, 36, 0}).centerHz, 15999.0, 2.0);
    // Empty settings give 8000 Hz, 36 semitones and 0 dB.
    const EqualizerParameters p = EqualizerParametersFrom({});
    EXPECT_NEAR(p.centerHz, 8000.0, 0.05);
    EXPECT_EQ(p.bandwidthSemitones, 36.0f);
    EXPECT_EQ(p.gainDb, 0.0f);
}

TEST(PeakingEqualizer, ResponseAtCentreIsTheGain) {
    for (double rate : {44100.0, 48000.0})
        for (float hz : {80.0f, 1000.0f, 8000.0f, 16000.0f})
            for (float gain : {-15.0f, -6.0f, 6.0f, 15.0f})
                for (float semitones : {1.0f, 12.0f, 36.0f}) {
                    const auto c = PeakingBiquad(rate, {hz, semitones, gain});
                    EXPECT_NEAR(ResponseDb(c, rate, hz), gain, 0.01)
                        << hz << " Hz " << gain << " dB " << semitones << " st";
                }
}

TEST(PeakingEqualizer, BandEdgesFollowTheBandwidth) {
    // One octave around 1 kHz: far outside the band the response returns to 0 dB.
    const auto c = PeakingBiquad(44100, {1000, 12, 12});
    EXPECT_LT(std::abs(ResponseDb(c, 44100, 60)), 0.5);
    EXPECT_LT(std::abs(ResponseDb(c, 44100, 16000)), 0.5);
    // A quarter octave above 1 kHz lies inside the one-octave band, so more than half of the 12 dB
    // boost remains.
    EXPECT_GT(ResponseDb(c, 44100, 1000 * std::pow(2.0, 0.25)), 6.0);
}
