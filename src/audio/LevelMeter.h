// The level meter: the peaks of the last audio buffer, the format they are read in, the switch
// between playback, audio input and nothing, and the rule that turns a peak into one of the VU
// meter's 21 images. The peaks are written on a streaming thread and read by the deck's timer.
#pragma once

#include "audio/PlaybackGraph.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace reelhouse {

class CaptureMonitorGraph;

// Channel count and bits per sample of a metered stream.
struct MeterFormat {
    std::uint16_t channels = 2;
    std::uint16_t bitsPerSample = 16;
    bool operator==(const MeterFormat&) const = default;
};

// A MeterFormat written on one thread and read whole on another.
class AtomicMeterFormat {
public:
    MeterFormat load() const {
        const std::uint32_t bits = bits_.load(std::memory_order_acquire);
        return {std::uint16_t(bits >> 16), std::uint16_t(bits & 0xFFFF)};
    }
    void store(MeterFormat format) {
        bits_.store((std::uint32_t(format.channels) << 16) | format.bitsPerSample,
                    std::memory_order_release);
    }

private:
    std::atomic<std::uint32_t> bits_{(2u << 16) | 16u};
};

// The last peaks; plain relaxed atomics, a reading may pair peaks of two buffers.
struct PeakLevels {
    std::atomic<int> left{0};
    std::atomic<int> right{0};
    void clear() {
        left.store(0, std::memory_order_relaxed);
        right.store(0, std::memory_order_relaxed);
    }
};

PeakLevels& ThePeakLevels();

// The format of the playback graph's grabber (2 channels, 16 bits until a graph says otherwise).
MeterFormat CurrentMeterFormat();
void SetCurrentMeterFormat(MeterFormat format);

struct Peaks {
    int left = 0;
    int right = 0;
};

// One pass over a buffer: the running maximum starts at 0 and only a greater sample raises it.
Peaks ComputePeaks(const std::uint8_t* buffer, std::size_t length, MeterFormat format);

// The grabber callback: computes the peaks of one buffer and stores them into ThePeakLevels().
void BufferCB(const std::uint8_t* buffer, std::size_t length, MeterFormat format);

struct LevelIndexInput {
    int peak = 0;
    bool powerOn = true;
    VuSource source = VuSource::Playback;
    TransportState transport = TransportState::None;
    int sensitivity = 10; // 1 ... 300
    bool reversedSlider = false;
};

constexpr int kVuImageOverflow = 19;
constexpr int kVuImageOff = 20;

// The VU image number 0 ... 20 for one channel.
int LevelIndex(const LevelIndexInput& input);

// Moves the meter to another source: detaches the old callback, waits 50 ms so that a buffer in
// flight is done, clears the peaks and attaches the callback where the new source says.
// Either graph may be null.
void SwitchVuSource(VuSource source, PlaybackGraph* playback, CaptureMonitorGraph* capture);

} // namespace reelhouse
