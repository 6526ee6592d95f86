// GStreamer helpers shared by the audio graphs: start-up, element creation by factory name,
// elements described in the environment, and the mark on helper elements that the filter list
// leaves out (converters, caps filters, the tape-speed stage).
#pragma once

#include "audio/SampleCodec.h"

#include <QByteArray>
#include <gst/audio/audio.h>
#include <gst/audio/gstaudiofilter.h>
#include <gst/gst.h>
#include <optional>

namespace reelhouse {

// Factory names of the elements this program registers in-process.
inline constexpr const char* kEqualizerFactory = "reelhouseeq";
inline constexpr const char* kTapeSpeedFactory = "reelhousetapespeed";
inline constexpr const char* kGainFactory = "reelhousegain";

// Initialises GStreamer once and registers our own elements.
void EnsureGStreamer();

// A new element of the factory with the given name, or null when the factory is unknown.
GstElement* MakeElement(const char* factory, const char* name);

// A bin made from a launch description (ghost pads for its unlinked pads), or null.
GstElement* MakeBinFromDescription(const QByteArray& description, const char* name);

// The environment variable's text, or the default when it is unset or empty.
QByteArray DescriptionFromEnvironment(const char* variable, const QByteArray& fallback);

void MarkHelper(GstElement* element);
bool IsHelper(GstElement* element);

// The caps our own sample-by-sample elements accept: interleaved PCM of every common width.
inline constexpr const char* kInterleavedPcmCaps =
    "audio/x-raw, format=(string){ S8, U8, S16LE, S24LE, S32LE, F32LE, F64LE }, "
    "layout=(string)interleaved, rate=(int)[ 1, max ], channels=(int)[ 1, 64 ]";

std::optional<SampleFormat> SampleFormatOf(GstAudioFormat format);

// Rewrites every whole frame of a writable buffer in place: fn(double* frame) gets the frame's
// samples (channels of them, at most 64 as the caps allow, in their own scale) and may change
// them.
template <typename Fn>
bool TransformFramesInPlace(GstBuffer* buffer, SampleFormat format, int channels, Fn&& fn) {
    GstMapInfo map;
    constexpr int kMostChannels = 64;
    if (channels <= 0 || channels > kMostChannels ||
        !gst_buffer_map(buffer, &map, GST_MAP_READWRITE))
        return false;
    double frame[kMostChannels];
    WithCodec(format, [&](auto codec) {
        using Codec = decltype(codec);
        const std::size_t frameBytes = std::size_t(channels) * Codec::kBytes;
        for (std::size_t at = 0; at + frameBytes <= map.size; at += frameBytes) {
            for (int c = 0; c < channels; ++c)
                frame[c] = Codec::load(map.data + at + c * Codec::kBytes);
            fn(frame);
            for (int c = 0; c < channels; ++c)
                Codec::store(map.data + at + c * Codec::kBytes, frame[c]);
        }
    });
    gst_buffer_unmap(buffer, &map);
    return true;
}

// The common part of our in-place sample filters (equaliser, volume and balance): the class's
// metadata, pads for kInterleavedPcmCaps, its setup and in-place transform; and each instance set
// to work in place and to leave gap buffers alone.
void InitInPlaceFilterClass(GstAudioFilterClass* klass, const char* longName,
                            const char* description,
                            gboolean (*setup)(GstAudioFilter*, const GstAudioInfo*),
                            GstFlowReturn (*transformInPlace)(GstBaseTransform*, GstBuffer*));
void InitInPlaceFilter(GstBaseTransform* filter);

// Registration of the three elements (called by EnsureGStreamer).
GType ReelhouseEqGetType();
GType ReelhouseTapeSpeedGetType();
GType ReelhouseGainGetType();

} // namespace reelhouse
