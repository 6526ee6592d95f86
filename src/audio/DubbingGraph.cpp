#include "audio/DubbingGraph.h"

#include "audio/GstSupport.h"

#include <QFile>
#include <gst/app/gstappsrc.h>
#include <gst/audio/streamvolume.h>

namespace reelhouse {
namespace {

// The capture's format: what the capture monitor and the stereo mix of old delivered.
constexpr const char* kCaptureCaps =
    "audio/x-raw, format=S16LE, layout=interleaved, rate=44100, channels=2";
// Direct recording before any played samples came: silence needs some format.
constexpr const char* kFallbackCaps =
    "audio/x-raw, format=S16LE, layout=interleaved, rate=44100, channels=2";
// The direct recording's queue never blocks the playback graph; a minute of 8-channel 96 kHz
// float is more than the writer can fall behind.
constexpr guint64 kDirectQueueBytes = 256ull * 1024 * 1024;

GstElement* AddNamed(GstElement* pipeline, const char* factory, const char* name) {
    GstElement* element = MakeElement(factory, name);
    if (element && !gst_bin_add(GST_BIN(pipeline), element)) {
        gst_object_unref(element);
        return nullptr;
    }
    return element;
}

// Sets every recording stream's own volume inside the source to 100 %.
void SetFullVolume(GstElement* source) {
    auto set = [](GstElement* element) {
        if (GST_IS_STREAM_VOLUME(element))
            gst_stream_volume_set_volume(GST_STREAM_VOLUME(element),
                                         GST_STREAM_VOLUME_FORMAT_LINEAR, 1.0);
    };
    set(source);
    if (!GST_IS_BIN(source))
        return;
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(source));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        set(GST_ELEMENT(g_value_get_object(&item)));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
}

// Waits for the end of the stream (or an error) on the pipeline's bus.
bool WaitForEnd(GstElement* pipeline, int timeoutMs) {
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message =
        gst_bus_timed_pop_filtered(bus, GstClockTime(timeoutMs) * GST_MSECOND,
                                   GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ended = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    return ended;
}

// The name of the sound server's default output as its device monitor reports it (PulseAudio,
// and PipeWire through its PulseAudio layer); empty when none is known.
QByteArray DefaultSinkName() {
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Audio/Sink", nullptr);
    QByteArray name;
    if (gst_device_monitor_start(monitor)) {
        GList* devices = gst_device_monitor_get_devices(monitor);
        for (GList* item = devices; item && name.isEmpty(); item = item->next) {
            auto* device = GST_DEVICE(item->data);
            GstStructure* properties = gst_device_get_properties(device);
            gboolean isDefault = FALSE;
            const bool chosen = properties &&
                                gst_structure_get_boolean(properties, "is-default", &isDefault) &&
                                isDefault;
            if (properties)
                gst_structure_free(properties);
            GstElement* sink = chosen ? gst_device_create_element(device, nullptr) : nullptr;
            if (sink && g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "device")) {
                gchar* device = nullptr;
                g_object_get(sink, "device", &device, nullptr);
                name = device;
                g_free(device);
            }
            if (sink)
                gst_object_unref(sink);
        }
        g_list_free_full(devices, gst_object_unref);
        gst_device_monitor_stop(monitor);
    }
    gst_object_unref(monitor);
    return name;
}

} // namespace

QByteArray DefaultDubbingSourceDescription() {
    EnsureGStreamer();
    GstElementFactory* pulse = gst_element_factory_find("pulsesrc");
    if (!pulse)
        return "autoaudiosrc";
    gst_object_unref(pulse);
    // Every output of the sound server has a monitor source named after it; the server itself
    // also knows the default one's by the special name.
    const QByteArray sink = DefaultSinkName();
    const QByteArray monitor = sink.isEmpty() ? QByteArray("@DEFAULT_MONITOR@") : sink + ".monitor";
    return "pulsesrc device=\"" + monitor + "\"";
}

DubbingGraph::DubbingGraph() = default;

DubbingGraph::~DubbingGraph() {
    Release();
}

DubbingBuildError DubbingGraph::fail(DubbingBuildError error) {
    // The interfaces obtained so far stay until the graph is released, as the pipeline holds
    // them; nothing runs.
    if (pipeline_)
        gst_element_set_state(pipeline_, GST_STATE_NULL);
    return error;
}

bool DubbingGraph::startBuild(bool direct) {
    Release();
    direct_ = direct;
    EnsureGStreamer();
    pipeline_ = gst_pipeline_new("Dubbing Graph");
    return pipeline_ != nullptr;
}

// The writer into the file, then the source joined to it through the converters; with caps the
// recording's format is fixed now, else by the first samples.
DubbingBuildError DubbingGraph::finishBuild(const QString& nativePath, const char* caps) {
    GstElement* wavDest = AddNamed(pipeline_, "wavdest", "Wav Dest");
    GstElement* fileWriter = AddNamed(pipeline_, "filesink", "File Writer");
    if (!wavDest || !fileWriter || nativePath.isEmpty())
        return fail(DubbingBuildError::Writer);
    g_object_set(fileWriter, "location", QFile::encodeName(nativePath).constData(), nullptr);
    if (!gst_element_link(wavDest, fileWriter))
        return fail(DubbingBuildError::Writer);

    GstElement* convert = AddNamed(pipeline_, "audioconvert", "convert");
    GstElement* resample = AddNamed(pipeline_, "audioresample", "resample");
    format_ = AddNamed(pipeline_, "capsfilter", "format");
    if (!convert || !resample || !format_)
        return fail(DubbingBuildError::Connection);
    if (caps) {
        GstCaps* fixed = gst_caps_from_string(caps);
        g_object_set(format_, "caps", fixed, nullptr);
        gst_caps_unref(fixed);
    }
    if (!gst_element_link_many(source_, convert, resample, format_, wavDest, nullptr) ||
        gst_element_set_state(pipeline_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return fail(DubbingBuildError::Connection);
    return DubbingBuildError::None;
}

DubbingBuildError DubbingGraph::Build(const QString& nativePath, bool mixLevel) {
    if (!startBuild(false))
        return DubbingBuildError::Graph;
    mixLevelFlag = mixLevel;
    source_ = MakeBinFromDescription(
        DescriptionFromEnvironment("REELHOUSE_AUDIO_SOURCE", DefaultDubbingSourceDescription()),
        "Source Audio");
    if (!source_ || !gst_bin_add(GST_BIN(pipeline_), source_)) {
        if (source_)
            gst_object_unref(source_);
        source_ = nullptr;
        return fail(DubbingBuildError::CaptureDevice);
    }
    if (mixLevelFlag)
        SetFullVolume(source_);
    // Opening the device (the connection to the sound server) is taking it.
    if (gst_element_set_state(source_, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE)
        return fail(DubbingBuildError::CaptureDevice);
    return finishBuild(nativePath, kCaptureCaps);
}

DubbingBuildError DubbingGraph::BuildDirect(const QString& nativePath) {
    if (!startBuild(true))
        return DubbingBuildError::Graph;
    mixLevelFlag = false;
    source_ = AddNamed(pipeline_, "appsrc", "Source Audio");
    if (!source_)
        return fail(DubbingBuildError::CaptureDevice);
    g_object_set(source_, "format", GST_FORMAT_TIME, "is-live", FALSE, "block", FALSE, "max-bytes",
                 guint64(kDirectQueueBytes), nullptr);
    // Passed through untouched while the format stays the first one's; converted to it when a
    // later file differs.
    return finishBuild(nativePath, nullptr);
}

bool DubbingGraph::Run() {
    if (!pipeline_ ||
        gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    running_ = true;
    return true;
}

void DubbingGraph::setCapsLocked(GstCaps* caps) {
    GstAudioInfo info;
    if (!gst_audio_info_from_caps(&info, caps))
        return;
    if (!currentCaps_)
        g_object_set(format_, "caps", caps, nullptr); // the first format is the file's
    gst_caps_replace(&currentCaps_, caps);
    rate_ = GST_AUDIO_INFO_RATE(&info);
    bytesPerFrame_ = GST_AUDIO_INFO_BPF(&info);
    gst_app_src_set_caps(GST_APP_SRC(source_), caps);
}

void DubbingGraph::pushLocked(GstBuffer* buffer) {
    const gsize bytes = gst_buffer_get_size(buffer);
    const guint64 frames = bytesPerFrame_ > 0 ? bytes / bytesPerFrame_ : 0;
    const GstClockTime duration = gst_util_uint64_scale_int(frames, GST_SECOND, rate_);
    // One continuous stream, whatever seeks and files the playback went through.
    GST_BUFFER_PTS(buffer) = timePushed_;
    GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
    GST_BUFFER_DURATION(buffer) = duration;
    GST_BUFFER_OFFSET(buffer) = GST_BUFFER_OFFSET_NONE;
    GST_BUFFER_OFFSET_END(buffer) = GST_BUFFER_OFFSET_NONE;
    GST_BUFFER_FLAG_UNSET(buffer, GST_BUFFER_FLAG_DISCONT);
    GST_BUFFER_FLAG_UNSET(buffer, GST_BUFFER_FLAG_GAP);
    timePushed_ += duration;
    gst_app_src_push_buffer(GST_APP_SRC(source_), buffer);
}

void DubbingGraph::pushSilenceLocked(std::int64_t frames) {
    if (frames <= 0 || bytesPerFrame_ <= 0)
        return;
    GstAudioInfo info;
    gst_audio_info_from_caps(&info, currentCaps_);
    const gsize bytes = gsize(frames) * gsize(bytesPerFrame_);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    gst_audio_format_info_fill_silence(info.finfo, map.data, map.size);
    gst_buffer_unmap(buffer, &map);
    pushLocked(buffer);
}

void DubbingGraph::playedSamples(GstBuffer* buffer, GstCaps* caps) {
    std::lock_guard guard(lock_);
    if (!direct_ || ended_ || !source_ || !caps)
        return;
    const bool first = currentCaps_ == nullptr;
    if (first || !gst_caps_is_equal(caps, currentCaps_))
        setCapsLocked(caps);
    if (!currentCaps_)
        return;
    if (first && pendingSilenceMs_ > 0) {
        pushSilenceLocked(gint64(rate_) * pendingSilenceMs_ / 1000);
        pendingSilenceMs_ = 0;
    }
    // A new buffer of the same memory, with times of our own.
    pushLocked(gst_buffer_copy_region(buffer, GST_BUFFER_COPY_MEMORY, 0, -1));
}

void DubbingGraph::AddSilence(int milliseconds) {
    std::lock_guard guard(lock_);
    if (!direct_ || ended_ || milliseconds <= 0)
        return;
    if (!currentCaps_) {
        pendingSilenceMs_ += milliseconds;
        return;
    }
    pushSilenceLocked(gint64(rate_) * milliseconds / 1000);
}

bool DubbingGraph::Stop(int timeoutMs) {
    if (!pipeline_ || !running_)
        return false;
    running_ = false;
    if (direct_) {
        std::lock_guard guard(lock_);
        if (!currentCaps_) {
            GstCaps* caps = gst_caps_from_string(kFallbackCaps);
            setCapsLocked(caps);
            gst_caps_unref(caps);
            pushSilenceLocked(gint64(rate_) * pendingSilenceMs_ / 1000);
        }
        ended_ = true;
        gst_app_src_end_of_stream(GST_APP_SRC(source_));
    } else {
        gst_element_send_event(pipeline_, gst_event_new_eos());
    }
    const bool ended = WaitForEnd(pipeline_, timeoutMs);
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    return ended;
}

void DubbingGraph::Release() {
    {
        // From here on the playback graph's samples are turned away.
        std::lock_guard guard(lock_);
        ended_ = true;
    }
    if (pipeline_) {
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
    }
    pipeline_ = nullptr;
    running_ = false;
    std::lock_guard guard(lock_);
    source_ = format_ = nullptr;
    gst_caps_replace(&currentCaps_, nullptr);
    rate_ = bytesPerFrame_ = 0;
    timePushed_ = 0;
    pendingSilenceMs_ = 0;
    ended_ = false;
}

_GstElement* PipelineOf(const DubbingGraph& graph) {
    return graph.pipeline_;
}

} // namespace reelhouse
