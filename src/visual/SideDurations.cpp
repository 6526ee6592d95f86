/*
 * Builds the side's duration list in audio-file order, so before(n) lines up with file indices.
 * Each file's length comes from its command file's END − BEGINNING, else from the audio file
 * itself, else 0.
 */
#include "SideDurations.h"

#include "audio/FileDuration.h"
#include "cassette/CassetteFiles.h"
#include "cassette/CassettePaths.h"
#include "platform/LockedFile.h"
#include "platform/Paths.h"

namespace reelhouse {
namespace {

std::optional<MediaTime> RangeFromCommandFile(const QString& commandPath) {
    LockedFile file;
    // A command file that is missing, unopenable or empty falls back to the audio file's own
    // duration.
    if (!file.open(NativePath(commandPath), OpenMode::ReadShared) || file.device().size() == 0)
        return std::nullopt;
    CommandFileData data;
    ReadCommandFileData(file.device(), data);
    if (data.beginning < 0 || data.end < 0)
        return std::nullopt;
    // Tenths become 100 ns units: END 1200 and BEGINNING 200 give 1,000,000,000.
    return MediaTime(data.end - data.beginning) * 1'000'000;
}

} // namespace

SideDurations ComputeSideDurations(const QString& cassettePath, const CassetteSide& side) {
    SideDurations durations;
    for (const QString& audio : side.audioFiles) {
        std::optional<MediaTime> duration =
            RangeFromCommandFile(CommandFilePath(cassettePath, audio));
        if (!duration)
            duration = QueryFileDuration(NativePath(ResolveAudioPath(cassettePath, audio)));
        durations.append(duration.value_or(0));
    }
    return durations;
}

} // namespace reelhouse
