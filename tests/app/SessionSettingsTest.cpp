// The session's values taken from the program's settings.
#include "app/SessionSettings.h"

#include <gtest/gtest.h>

namespace reelhouse::testing {
namespace {

// The second pass feeds other values through the same conversion. Phase 1 falls back to
// PlaybackTest, the phase whose code 2 is the settings default.
TEST(EngineSettingsTest, TakenFromTheSettingsWithDefaultsForValuesOutOfRange) {
    Settings settings;
    settings.volume = -300;
    settings.reverse = 2;
    settings.pcommandPhase = 3;
    settings.center = 1000;
    settings.bandwidth = 12;
    settings.gain = -6;
    settings.vuMode = 1;
    CommonPaths common;
    common.bases[0] = QStringLiteral("Z:\\tapes");
    // The common paths reach the engine only through the reader passed in, here a lambda returning
    // a copy of common, so commonPaths() reports the base set above.
    EngineSettings engine = EngineSettingsFrom(settings, [common] { return common; });
    EXPECT_EQ(engine.resetVolume, -300);
    EXPECT_EQ(engine.reverse, ReverseMode::Cont);
    EXPECT_EQ(engine.linkTargetPhase, WorkPhase::Visual);
    EXPECT_EQ(engine.equalizer.center, 1000);
    EXPECT_EQ(engine.equalizer.bandwidth, 12);
    EXPECT_EQ(engine.equalizer.gain, -6);
    EXPECT_EQ(engine.vuSource, VuSource::AudioInput);
    EXPECT_EQ(engine.commonPaths().bases[0], "Z:\\tapes");

    settings.reverse = 3;
    settings.pcommandPhase = 1;
    settings.vuMode = -1;
    engine = EngineSettingsFrom(settings, [common] { return common; });
    EXPECT_EQ(engine.reverse, ReverseMode::AB);
    EXPECT_EQ(engine.linkTargetPhase, WorkPhase::PlaybackTest);
    EXPECT_EQ(engine.vuSource, VuSource::Playback);
}

} // namespace
} // namespace reelhouse::testing
