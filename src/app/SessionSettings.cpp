/*
 * Turns the stored integers into the engine's typed values; a value outside an enum's accepted
 * range leaves the engine's own default in place.
 */
#include "app/SessionSettings.h"

namespace reelhouse {

EngineSettings EngineSettingsFrom(const Settings& settings, CommonPathsReader commonPaths) {
    EngineSettings engine;
    engine.resetVolume = settings.volume;
    // Only 0 to 2 are accepted, e.g. a stored 5 leaves engine.reverse at its default.
    if (settings.reverse >= 0 && settings.reverse <= 2) {
        engine.reverse = ReverseMode(settings.reverse);
    }
    // Only Visual changes the link target phase; any other stored value keeps the engine's
    // default.
    if (settings.pcommandPhase == int(WorkPhase::Visual)) {
        engine.linkTargetPhase = WorkPhase::Visual;
    }
    engine.commonPaths = std::move(commonPaths);
    engine.equalizer = EqualizerSettings{settings.center, settings.bandwidth, settings.gain};
    if (settings.vuMode >= 0 && settings.vuMode <= 2) {
        engine.vuSource = VuSource(settings.vuMode);
    }
    return engine;
}

} // namespace reelhouse
