/*
 * Turns each grabbed buffer into a left and right peak, keeps them in a process-wide pair of
 * atomics, and maps a peak plus the deck's settings to a VU image number. BufferCB runs once per
 * buffer: ComputePeaks picks a stereo or single-channel scan and an 8- or 16-bit reading, and its
 * result overwrites ThePeakLevels. The meter format sits in one atomic word, so a reader never
 * mixes channels and bits from two stores. SwitchVuSource detaches callbacks, clears the peaks and
 * then reattaches, so the old source's peaks do not linger.
 */
#include "audio/LevelMeter.h"

#include "audio/CaptureMonitorGraph.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace reelhouse {
namespace {

AtomicMeterFormat currentMeterFormat;

int Sample16At(const std::uint8_t* buffer, std::size_t index) {
    std::int16_t sample;
    // memcpy reads the sample at any alignment of the buffer; its bytes are taken in host order.
    std::memcpy(&sample, buffer + 2 * index, sizeof sample);
    return sample;
}

int ByteLevel(int largestByte) {
    // Unsigned 8-bit samples centre on 128: 255 gives 32512 and 128 gives 0. A largest byte below
    // 128, or an empty buffer (largest 0), gives a negative level, down to -32768.
    return (largestByte - 128) * 256;
}

Peaks StereoPeaks8(const std::uint8_t* buffer, std::size_t length) {
    int left = 0, right = 0;
    // Even bytes are left and odd bytes are right; a trailing odd byte is ignored.
    for (std::size_t i = 0; i + 1 < length; i += 2) {
        left = std::max<int>(left, buffer[i]);
        right = std::max<int>(right, buffer[i + 1]);
    }
    return {ByteLevel(left), ByteLevel(right)};
}

Peaks StereoPeaks16(const std::uint8_t* buffer, std::size_t length) {
    const std::size_t samples = length / 2;
    int left = 0, right = 0;
    // Samples alternate left and right, and an odd final sample counts for left only. Negative
    // samples never raise the maximum, so the peak is the largest positive excursion and never
    // below 0.
    for (std::size_t i = 0; i < samples; i += 2) {
        left = std::max(left, Sample16At(buffer, i));
        if (i + 1 < samples)
            right = std::max(right, Sample16At(buffer, i + 1));
    }
    return {left, right};
}

Peaks SinglePeak8(const std::uint8_t* buffer, std::size_t length) {
    int largest = 0;
    for (std::size_t i = 0; i < length; ++i)
        largest = std::max<int>(largest, buffer[i]);
    return {ByteLevel(largest), ByteLevel(largest)};
}

Peaks SinglePeak16(const std::uint8_t* buffer, std::size_t length) {
    int largest = 0;
    // Mono uses the one maximum for both sides; length / 2 drops a trailing odd byte.
    for (std::size_t i = 0; i < length / 2; ++i)
        largest = std::max(largest, Sample16At(buffer, i));
    return {largest, largest};
}

} // namespace

PeakLevels& ThePeakLevels() {
    static PeakLevels levels;
    return levels;
}

MeterFormat CurrentMeterFormat() {
    return currentMeterFormat.load();
}

void SetCurrentMeterFormat(MeterFormat format) {
    currentMeterFormat.store(format);
}

Peaks ComputePeaks(const std::uint8_t* buffer, std::size_t length, MeterFormat format) {
    // Only exactly 2 channels take the stereo scan; any other count, 6 included, is scanned as one
    // stream, and any depth other than 8 is read as 16-bit.
    if (format.channels == 2)
        return format.bitsPerSample == 8 ? StereoPeaks8(buffer, length)
                                         : StereoPeaks16(buffer, length);
    return format.bitsPerSample == 8 ? SinglePeak8(buffer, length) : SinglePeak16(buffer, length);
}

void BufferCB(const std::uint8_t* buffer, std::size_t length, MeterFormat format) {
    const Peaks peaks = ComputePeaks(buffer, length, format);
    PeakLevels& levels = ThePeakLevels();
    levels.left.store(peaks.left, std::memory_order_relaxed);
    levels.right.store(peaks.right, std::memory_order_relaxed);
}

int LevelIndex(const LevelIndexInput& input) {
    if (!input.powerOn)
        return kVuImageOff;
    // Playback metering shows image 0 unless the transport is playing, while audio input still
    // meters.
    if (input.source == VuSource::Playback && input.transport != TransportState::Playing)
        return 0;
    const std::int32_t k = input.reversedSlider ? 301 - input.sensitivity : input.sensitivity;
    // Multiplying before dividing keeps tenths: k = 20 and a peak of 8000 give q = 16000, which is
    // image 9, while a peak of 16384 gives 32768, the overflow image.
    const std::int32_t q = (k * input.peak) / 10;
    // Overflow only past full scale: at k = 10 a full-scale peak (32767) still shows image 18.
    if (q > 32767)
        return kVuImageOverflow;
    // An 8-bit stream that never reaches its middle gives a negative peak: no deflection.
    return q < 0 ? 0 : q / 1725;
}

void SwitchVuSource(VuSource source, PlaybackGraph* playback, CaptureMonitorGraph* capture) {
    // Only the callback of a source that is not the new one is detached here; the new source's
    // callback is set again below.
    if (source != VuSource::Playback && playback)
        playback->SetMeterCallback(false);
    if (source != VuSource::AudioInput && capture)
        capture->SetCallback(false);
    // The peaks are cleared after the wait, so a callback that finishes during it cannot leave a
    // stale peak behind.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ThePeakLevels().clear();
    // A source other than Playback or AudioInput leaves both callbacks detached.
    if (source == VuSource::Playback && playback)
        playback->SetMeterCallback(true);
    else if (source == VuSource::AudioInput && capture)
        capture->SetCallback(true);
}

} // namespace reelhouse
