// The "Sample Grabber" of both graphs: a sink branch whose buffers go to the level meter's
// callback while it is attached. The callback runs on the streaming thread.
#pragma once

#include "audio/LevelMeter.h"

#include <atomic>
#include <gst/gst.h>

namespace reelhouse {

struct MeterTap {
    std::atomic<bool> attached{false};
    std::atomic<std::uint32_t> formatBits{(2u << 16) | 16u};

    void setFormat(MeterFormat format) {
        formatBits.store((std::uint32_t(format.channels) << 16) | format.bitsPerSample);
    }
    MeterFormat format() const {
        const std::uint32_t bits = formatBits.load();
        return {std::uint16_t(bits >> 16), std::uint16_t(bits & 0xFFFF)};
    }
};

// A grabber named "Sample Grabber" feeding `tap`. With `decoupled`, the branch sits behind its
// own queue (behind a tee) and keeps time with the clock, dropping what it cannot take so that
// it never holds the audible branch back.
GstElement* MakeSampleGrabber(MeterTap* tap, bool decoupled);

// The format of what reaches the grabber, read from its negotiated caps.
struct GrabbedFormat {
    bool known = false;
    MeterFormat format;
    bool pcm = false; // unsigned 8-bit or signed 16-bit little-endian integers
};
GrabbedFormat GrabbedFormatOf(GstElement* grabber);

} // namespace reelhouse
