// The length of an audio (or video) file, asked of a pipeline of its own that renders the file
// into fake sinks; the playback graph is not touched.
#pragma once

#include "cassette/Records.h"

#include <QString>
#include <optional>

namespace reelhouse {

// The duration in 100 ns of a native path; none when the file cannot be rendered or tells no
// duration.
std::optional<MediaTime> QueryFileDuration(const QString& nativePath);

} // namespace reelhouse
