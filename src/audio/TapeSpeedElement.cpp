// "reelhousetapespeed": plays the stream `rate` times faster with the pitch following, like a
// tape. Output timestamps run on in real time, and each segment downstream carries rate 1 with
// applied rate `rate` and the file time where it starts, so positions stay in the file's time.
// A change of rate takes effect at the next input buffer without a break in the waveform.
#include "audio/GstSupport.h"
#include "audio/TapeInterpolator.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace reelhouse {
namespace {

// A pointer to this lives in the instance. It is made with new in init and deleted in Finalize,
// which gives these C++ members their constructors and destructors.
struct SpeedPrivate {
    // The property setter stores this without the lock. Chain reads it once per buffer, so a
    // change applies at the next buffer.
    std::atomic<double> requestedRate{1.0};
    // The stream's state below. The streaming thread holds it while it works on a buffer or
    // event; a flush or a stop resets the state from the thread that seeks or stops. (A
    // std::mutex rather than relying on GStreamer's stream lock alone, so that ThreadSanitizer
    // sees the handoff.)
    std::mutex stream;
    TapeInterpolator interpolator;
    GstAudioInfo info;
    // Set from the caps. While it is empty, Chain refuses buffers and EOS drains nothing.
    std::optional<SampleFormat> format;
    // The latest TIME segment from upstream. It is held here and not forwarded; output segments
    // are built from it.
    GstSegment inSegment;
    // The last segment sent downstream. After a change of rate, running time continues from it.
    GstSegment outSegment;
    bool segmentPending = true; // no segment sent downstream since the last input segment
    bool ratePending = false;   // the rate changed since the last segment sent
    // The time that output timestamps count from: the first buffer's PTS, or the segment start
    // when that PTS is invalid.
    GstClockTime firstInput = GST_CLOCK_TIME_NONE;
    // Output timestamps are computed from this count rather than by adding durations, so rounding
    // never accumulates.
    guint64 outFrames = 0;
    // These scratch buffers of decoded interleaved samples are reused from buffer to buffer.
    std::vector<double> input;
    std::vector<double> output;
};

struct ReelhouseTapeSpeed {
    GstElement parent;
    GstPad* sinkPad;
    GstPad* srcPad;
    SpeedPrivate* d;
};

struct ReelhouseTapeSpeedClass {
    GstElementClass parent_class;
};

enum { PropRate = 1 };

G_DEFINE_TYPE(ReelhouseTapeSpeed, reelhouse_tape_speed, GST_TYPE_ELEMENT)

ReelhouseTapeSpeed* Self(gpointer object) {
    // The cast is valid because GstElement is the first member, so the object and this struct
    // share an address.
    return reinterpret_cast<ReelhouseTapeSpeed*>(object);
}

GstStaticPadTemplate SinkTemplate() {
    return GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS,
                                   GST_STATIC_CAPS(kInterleavedPcmCaps));
}

GstStaticPadTemplate SrcTemplate() {
    return GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS,
                                   GST_STATIC_CAPS(kInterleavedPcmCaps));
}

// Runs under the lock on caps, TIME segment, flush-stop and PAUSED to READY. It picks up the
// current requested rate and clears ratePending, because the pending segment will carry that rate
// anyway.
void ResetStream(SpeedPrivate& d) {
    d.interpolator.reset(d.format ? GST_AUDIO_INFO_CHANNELS(&d.info) : 1);
    d.interpolator.setRate(d.requestedRate.load());
    d.segmentPending = true;
    d.ratePending = false;
    d.firstInput = GST_CLOCK_TIME_NONE;
    d.outFrames = 0;
}

// Rounds to the nearest nanosecond: one frame at 44100 Hz is 22675.7 ns, which becomes 22676.
GstClockTime FramesToTime(double frames, int rate) {
    return GstClockTime(frames * GST_SECOND / rate + 0.5);
}

// The segment for output that starts at the next output frame, read at input position
// `position` (frames since the first input frame).
bool PushSegment(ReelhouseTapeSpeed* self, double position) {
    SpeedPrivate& d = *self->d;
    const int rate = GST_AUDIO_INFO_RATE(&d.info);
    // This is reached when EOS arrives before any buffer; the segment start is used then.
    if (d.firstInput == GST_CLOCK_TIME_NONE)
        d.firstInput = d.inSegment.start;
    // This is the PTS the next output buffer will get, so the segment begins exactly at the data.
    const GstClockTime outStart = d.firstInput + FramesToTime(double(d.outFrames), rate);
    GstSegment segment;
    gst_segment_init(&segment, GST_FORMAT_TIME);
    segment.rate = d.inSegment.rate;
    // rate stays the upstream playback rate. applied_rate tells downstream the content already
    // runs tape-rate times faster on top of any upstream applied rate.
    segment.applied_rate = d.inSegment.applied_rate * d.interpolator.rate();
    segment.start = outStart;
    segment.position = outStart;
    segment.flags = d.inSegment.flags;
    const guint64 fileStart =
        gst_segment_to_stream_time(&d.inSegment, GST_FORMAT_TIME, d.firstInput);
    // Maps the output start to file time. At 48 kHz, with the first input at stream time 0 and
    // position 96000, time is 2 s, even though only 1 s of output played at rate 2.
    segment.time = fileStart + FramesToTime(position, rate);
    // After a new input segment, output running time starts where the first input's did. After a
    // change of rate within it, running time continues from the previous output segment at
    // outStart, so the clock sees no jump.
    segment.base = d.segmentPending
                       ? gst_segment_to_running_time(&d.inSegment, GST_FORMAT_TIME, d.firstInput)
                       : gst_segment_to_running_time(&d.outSegment, GST_FORMAT_TIME, outStart);
    d.outSegment = segment;
    d.segmentPending = false;
    d.ratePending = false;
    return gst_pad_push_event(self->srcPad, gst_event_new_segment(&segment));
}

// Encodes d.output in the negotiated format into a new buffer. Any pending segment is pushed
// first, so downstream sees it before the data. firstPosition is the input position of the
// buffer's first frame. With no output, nothing is pushed and segments stay pending.
GstFlowReturn PushOutput(ReelhouseTapeSpeed* self, double firstPosition) {
    SpeedPrivate& d = *self->d;
    const int channels = GST_AUDIO_INFO_CHANNELS(&d.info);
    const std::size_t frames = d.output.size() / channels;
    if (frames == 0)
        return GST_FLOW_OK;
    if (d.segmentPending || d.ratePending)
        PushSegment(self, firstPosition);
    const int bytesPerFrame = GST_AUDIO_INFO_BPF(&d.info);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, frames * bytesPerFrame, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    WithCodec(*d.format, [&](auto codec) {
        using Codec = decltype(codec);
        for (std::size_t i = 0; i < d.output.size(); ++i)
            Codec::store(map.data + i * Codec::kBytes, d.output[i]);
    });
    gst_buffer_unmap(buffer, &map);
    const int rate = GST_AUDIO_INFO_RATE(&d.info);
    const GstClockTime start = d.firstInput + FramesToTime(double(d.outFrames), rate);
    d.outFrames += frames;
    GST_BUFFER_PTS(buffer) = start;
    // The duration is the difference of two rounded times, so consecutive buffers tile without
    // gaps or overlaps.
    GST_BUFFER_DURATION(buffer) = d.firstInput + FramesToTime(double(d.outFrames), rate) - start;
    d.output.clear();
    return gst_pad_push(self->srcPad, buffer);
}

// At rate 1 with nothing pending the buffer goes on as it is, restamped; only its last frames
// are kept for a later change of rate.
GstFlowReturn PassThrough(ReelhouseTapeSpeed* self, GstBuffer* buffer) {
    SpeedPrivate& d = *self->d;
    const int channels = GST_AUDIO_INFO_CHANNELS(&d.info);
    const int bytesPerFrame = GST_AUDIO_INFO_BPF(&d.info);
    const std::size_t frames = gst_buffer_get_size(buffer) / bytesPerFrame;
    if (frames == 0) {
        gst_buffer_unref(buffer);
        return GST_FLOW_OK;
    }
    // This is the input position of this buffer's first frame, taken before passThrough moves it,
    // and is needed for the segment time.
    const double firstPosition = d.interpolator.position();
    const std::size_t tailFrames = std::min<std::size_t>(frames, TapeInterpolator::kHalfTaps);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        gst_buffer_unref(buffer);
        return GST_FLOW_ERROR;
    }
    d.input.resize(tailFrames * channels);
    // Only the last frames are decoded, to keep as filter history; the buffer's own bytes go
    // downstream untouched.
    const std::uint8_t* tail = map.data + (frames - tailFrames) * bytesPerFrame;
    WithCodec(*d.format, [&](auto codec) {
        using Codec = decltype(codec);
        for (std::size_t i = 0; i < d.input.size(); ++i)
            d.input[i] = Codec::load(tail + i * Codec::kBytes);
    });
    gst_buffer_unmap(buffer, &map);
    // Advances the position by every frame, keeping it in step with outFrames for a later switch
    // to interpolation.
    d.interpolator.passThrough(d.input.data(), frames);
    if (d.segmentPending || d.ratePending)
        PushSegment(self, firstPosition);
    const int rate = GST_AUDIO_INFO_RATE(&d.info);
    // Restamping PTS and duration needs a writable buffer.
    buffer = gst_buffer_make_writable(buffer);
    const GstClockTime start = d.firstInput + FramesToTime(double(d.outFrames), rate);
    d.outFrames += frames;
    GST_BUFFER_PTS(buffer) = start;
    GST_BUFFER_DURATION(buffer) = d.firstInput + FramesToTime(double(d.outFrames), rate) - start;
    return gst_pad_push(self->srcPad, buffer);
}

// Holds the stream lock for the whole buffer. It applies a new requested rate, fixes firstInput,
// then either forwards the buffer restamped or decodes, resamples and pushes whatever the
// interpolator can emit.
GstFlowReturn Chain(GstPad*, GstObject* parent, GstBuffer* buffer) {
    ReelhouseTapeSpeed* self = Self(parent);
    SpeedPrivate& d = *self->d;
    const std::lock_guard guard(d.stream);
    if (!d.format) {
        gst_buffer_unref(buffer);
        return GST_FLOW_NOT_NEGOTIATED;
    }
    const double wanted = d.requestedRate.load();
    // Marks the rate so the next push sends a segment with the new applied rate.
    if (wanted != d.interpolator.rate()) {
        d.interpolator.setRate(wanted);
        d.ratePending = true;
    }
    if (d.firstInput == GST_CLOCK_TIME_NONE)
        d.firstInput = GST_BUFFER_PTS_IS_VALID(buffer) ? GST_BUFFER_PTS(buffer) : d.inSegment.start;
    // Once process has run, the interpolator stays on the filtering path until the next reset,
    // even back at rate 1.
    if (d.interpolator.passesThrough())
        return PassThrough(self, buffer);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        gst_buffer_unref(buffer);
        return GST_FLOW_ERROR;
    }
    const int channels = GST_AUDIO_INFO_CHANNELS(&d.info);
    // A partial frame at the end of the buffer is not counted.
    const std::size_t frames = map.size / GST_AUDIO_INFO_BPF(&d.info);
    d.input.resize(frames * channels);
    WithCodec(*d.format, [&](auto codec) {
        using Codec = decltype(codec);
        for (std::size_t i = 0; i < d.input.size(); ++i)
            d.input[i] = Codec::load(map.data + i * Codec::kBytes);
    });
    gst_buffer_unmap(buffer, &map);
    gst_buffer_unref(buffer);
    const double firstPosition = d.interpolator.position();
    d.interpolator.process(d.input.data(), frames, d.output);
    return PushOutput(self, firstPosition);
}

// Caps, TIME segments, flush-stop and EOS change stream state under the lock. Except for caps that
// fail to parse and TIME segments, each event then goes to the default handler.
gboolean SinkEvent(GstPad* pad, GstObject* parent, GstEvent* event) {
    ReelhouseTapeSpeed* self = Self(parent);
    SpeedPrivate& d = *self->d;
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_CAPS: {
        const std::lock_guard guard(d.stream);
        GstCaps* caps;
        gst_event_parse_caps(event, &caps);
        // Caps that cannot be read are dropped and refused.
        if (!gst_audio_info_from_caps(&d.info, caps)) {
            gst_event_unref(event);
            return FALSE;
        }
        d.format = SampleFormatOf(GST_AUDIO_INFO_FORMAT(&d.info));
        // The reset comes after the new info, so the interpolator takes the new channel count.
        ResetStream(d);
        break;
    }
    case GST_EVENT_SEGMENT: {
        const GstSegment* segment;
        gst_event_parse_segment(event, &segment);
        // A segment in another format goes on unchanged and leaves the stream state as it was.
        if (segment->format != GST_FORMAT_TIME)
            break; // passed on as it is; nothing to map
        const std::lock_guard guard(d.stream);
        gst_segment_copy_into(segment, &d.inSegment);
        ResetStream(d);
        gst_event_unref(event);
        return TRUE; // sent with the first output
    }
    case GST_EVENT_FLUSH_STOP: {
        const std::lock_guard guard(d.stream);
        // Taking the lock waits for any buffer Chain is still working on. The reset then drops the
        // history, so no audio from before the flush comes out after it.
        ResetStream(d);
        break;
    }
    case GST_EVENT_EOS: {
        const std::lock_guard guard(d.stream);
        if (d.format) {
            const double firstPosition = d.interpolator.position();
            // Emits the frames held back by the filter's lookahead, pushed before EOS goes on.
            d.interpolator.drain(d.output);
            PushOutput(self, firstPosition);
            // If no output followed the last input segment, a segment is still sent so that one
            // precedes EOS.
            if (d.segmentPending)
                PushSegment(self, firstPosition);
        }
        break;
    }
    default:
        break;
    }
    return gst_pad_event_default(pad, parent, event);
}

GstStateChangeReturn ChangeState(GstElement* element, GstStateChange transition) {
    // The parent's change_state runs first, so on PAUSED to READY streaming has stopped before the
    // state is cleared.
    const GstStateChangeReturn result =
        GST_ELEMENT_CLASS(reelhouse_tape_speed_parent_class)->change_state(element, transition);
    if (transition == GST_STATE_CHANGE_PAUSED_TO_READY) {
        SpeedPrivate& d = *Self(element)->d;
        const std::lock_guard guard(d.stream);
        // A later start then begins from a fresh segment, not the previous stream's.
        gst_segment_init(&d.inSegment, GST_FORMAT_TIME);
        ResetStream(d);
    }
    return result;
}

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    if (id == PropRate)
        Self(object)->d->requestedRate.store(g_value_get_double(value));
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PropRate)
        g_value_set_double(value, Self(object)->d->requestedRate.load());
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

// d is deleted before the parent finalizes the object.
void Finalize(GObject* object) {
    delete Self(object)->d;
    G_OBJECT_CLASS(reelhouse_tape_speed_parent_class)->finalize(object);
}

void reelhouse_tape_speed_class_init(ReelhouseTapeSpeedClass* klass) {
    GObjectClass* object = G_OBJECT_CLASS(klass);
    object->set_property = SetProperty;
    object->get_property = GetProperty;
    object->finalize = Finalize;
    // The range matches the clamp in TapeInterpolator::setRate.
    g_object_class_install_property(
        object, PropRate,
        g_param_spec_double("rate", "Rate", "Tape speed: 1 = as recorded", 0.05, 20.0, 1.0,
                            GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    static GstStaticPadTemplate sink = SinkTemplate();
    static GstStaticPadTemplate src = SrcTemplate();
    gst_element_class_add_static_pad_template(element, &sink);
    gst_element_class_add_static_pad_template(element, &src);
    gst_element_class_set_static_metadata(element, "Tape speed", "Filter/Effect/Audio",
                                          "Speed and pitch together, positions in file time",
                                          "Reelhouse");
    element->change_state = ChangeState;
}

void reelhouse_tape_speed_init(ReelhouseTapeSpeed* self) {
    self->d = new SpeedPrivate;
    gst_audio_info_init(&self->d->info);
    gst_segment_init(&self->d->inSegment, GST_FORMAT_TIME);
    gst_segment_init(&self->d->outSegment, GST_FORMAT_TIME);
    GstElementClass* klass = GST_ELEMENT_GET_CLASS(self);
    self->sinkPad =
        gst_pad_new_from_template(gst_element_class_get_pad_template(klass, "sink"), "sink");
    self->srcPad =
        gst_pad_new_from_template(gst_element_class_get_pad_template(klass, "src"), "src");
    gst_pad_set_chain_function(self->sinkPad, Chain);
    gst_pad_set_event_function(self->sinkPad, SinkEvent);
    // With proxy caps, caps queries pass through to the peers, so the element takes any format
    // both neighbours accept within the template.
    GST_PAD_SET_PROXY_CAPS(self->sinkPad);
    GST_PAD_SET_PROXY_CAPS(self->srcPad);
    GST_PAD_SET_PROXY_ALLOCATION(self->sinkPad);
    gst_element_add_pad(GST_ELEMENT(self), self->sinkPad);
    gst_element_add_pad(GST_ELEMENT(self), self->srcPad);
}

} // namespace

GType ReelhouseTapeSpeedGetType() {
    return reelhouse_tape_speed_get_type();
}

} // namespace reelhouse
