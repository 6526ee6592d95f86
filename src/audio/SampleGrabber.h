// The "Sample Grabber" of both graphs: a sink branch whose buffers go to the level meter's
// callback while it is attached. The callback runs on the streaming thread.
#pragma once

#include "audio/LevelMeter.h"

#include <atomic>
#include <gst/gst.h>

namespace reelhouse {

// What a grabber's callback needs: whether it is attached, and the format it reads buffers in.
struct MeterTap {
    std::atomic<bool> attached{false};
    AtomicMeterFormat format;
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
