// The capture monitor graph of the deck window: the default audio input feeding a grabber for
// the VU meters. It has no audio output: what it hears is metered, never played back.
#pragma once

#include "audio/SampleGrabber.h"

#include <cstdint>

struct _GstElement;

namespace reelhouse {

class CaptureMonitorGraph {
public:
    CaptureMonitorGraph();
    ~CaptureMonitorGraph();
    CaptureMonitorGraph(const CaptureMonitorGraph&) = delete;
    CaptureMonitorGraph& operator=(const CaptureMonitorGraph&) = delete;

    // Builds the graph on the default input (REELHOUSE_AUDIO_SOURCE when set); false when
    // there is no usable input. Sets MeterFormat to 2 channels, 16 bits.
    bool Build(VuSource currentSource);
    bool Run();
    void Release();

    bool built() const { return pipeline_ != nullptr; }
    void SetCallback(bool on);
    bool callbackAttached() const;

    bool mixLevelFlag = false;
    std::uint16_t bufferUnit = 100; // the capture buffer in units of 160 bytes

    friend _GstElement* PipelineOf(const CaptureMonitorGraph& graph);

private:
    _GstElement* pipeline_ = nullptr;
    _GstElement* grabber_ = nullptr;
    MeterTap tap_;
};

} // namespace reelhouse
