/*
 * Builds the meter's grabber bin and reads back the format that reaches it. The bin holds a
 * fakesink, optionally behind a leaky queue. A buffer probe on the fakesink's pad maps each buffer
 * and hands it to BufferCB while the MeterTap is attached. The probe runs on the streaming thread
 * and keeps a raw pointer to the tap with no destroy notify, so the tap must outlive the bin.
 */
#include "audio/SampleGrabber.h"

#include "audio/GstSupport.h"

namespace reelhouse {
namespace {

GstPadProbeReturn OnBuffer(GstPad*, GstPadProbeInfo* info, gpointer data) {
    const auto* tap = static_cast<const MeterTap*>(data);
    // While detached, buffers pass untouched. The flag is read for every buffer, so attaching or
    // detaching takes effect at the next one.
    if (!tap->attached.load(std::memory_order_acquire))
        return GST_PAD_PROBE_OK;
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstMapInfo map;
    // A buffer that cannot be mapped is skipped. The probe always returns OK, so the meter never
    // blocks or drops data on the sink's path.
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        BufferCB(map.data, map.size, tap->format.load());
        gst_buffer_unmap(buffer, &map);
    }
    return GST_PAD_PROBE_OK;
}

} // namespace

GstElement* MakeSampleGrabber(MeterTap* tap, bool decoupled) {
    GstElement* bin = gst_bin_new("Sample Grabber");
    GstElement* sink = MakeElement("fakesink", "grabber");
    // The decoupled sink waits on the clock so the meter sees buffers at playback pace; otherwise
    // it takes them at once. With enable-last-sample off, the sink does not hold on to the latest
    // buffer.
    g_object_set(sink, "sync", decoupled, "enable-last-sample", FALSE, nullptr);
    gst_bin_add(GST_BIN(bin), sink);
    GstElement* first = sink;
    if (decoupled) {
        GstElement* queue = MakeElement("queue", "grabber queue");
        // The queue is bounded only by time, one second. When it is full, the oldest buffers are
        // dropped, so an upstream tee is never blocked by this branch.
        g_object_set(queue, "leaky", 2 /* downstream: drop the oldest */, "max-size-buffers", 0,
                     "max-size-bytes", 0, "max-size-time", guint64(GST_SECOND), nullptr);
        gst_bin_add(GST_BIN(bin), queue);
        gst_element_link(queue, sink);
        first = queue;
    }
    GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
    // The probe sits after the queue, so buffers the queue drops never reach the meter.
    gst_pad_add_probe(sinkPad, GST_PAD_PROBE_TYPE_BUFFER, OnBuffer, tap, nullptr);
    gst_object_unref(sinkPad);
    GstPad* target = gst_element_get_static_pad(first, "sink");
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", target));
    gst_object_unref(target);
    return bin;
}

// With no current caps, or caps that are not audio, known stays false. pcm is true only for U8 or
// S16LE with at most two channels; for example, stereo F32 gives known with width 32 but pcm
// false.
GrabbedFormat GrabbedFormatOf(GstElement* grabber) {
    GrabbedFormat result;
    GstPad* pad = gst_element_get_static_pad(grabber, "sink");
    GstCaps* caps = pad ? gst_pad_get_current_caps(pad) : nullptr;
    GstAudioInfo info;
    if (caps && gst_audio_info_from_caps(&info, caps)) {
        result.known = true;
        result.format = {std::uint16_t(GST_AUDIO_INFO_CHANNELS(&info)),
                         std::uint16_t(GST_AUDIO_INFO_WIDTH(&info))};
        const GstAudioFormat format = GST_AUDIO_INFO_FORMAT(&info);
        const bool plainPcm = format == GST_AUDIO_FORMAT_U8 || format == GST_AUDIO_FORMAT_S16LE;
        result.pcm = plainPcm && GST_AUDIO_INFO_CHANNELS(&info) <= 2;
    }
    if (caps)
        gst_caps_unref(caps);
    if (pad)
        gst_object_unref(pad);
    return result;
}

} // namespace reelhouse
