/*
 * Builds and runs a GStreamer capture graph that converts input audio to 44.1 kHz, 16-bit stereo
 * and hands it to a sample grabber whose tap feeds the level meter. Build drops any earlier graph,
 * makes the source from REELHOUSE_AUDIO_SOURCE or a default, links source, convert, resample, caps
 * filter and grabber, and brings the pipeline to READY; Run then sets it playing. SetCallback only
 * turns the tap's attached flag on or off, leaving the graph as built. Release detaches the tap,
 * stops the pipeline and drops it.
 */
#include "audio/CaptureMonitorGraph.h"

#include "audio/GstSupport.h"

namespace reelhouse {
namespace {

// 44100 samples x 2 bytes x 2 channels = 176400.
constexpr int kCaptureBytesPerSecond = 176400; // 44.1 kHz, 16 bits, stereo

QByteArray DefaultCaptureSource() {
    EnsureGStreamer();
    // The factory lookup only tests whether the pulse plugin is present; the reference it returns
    // is dropped at once.
    GstElementFactory* pulse = gst_element_factory_find("pulsesrc");
    if (pulse) {
        gst_object_unref(pulse);
        return "pulsesrc";
    }
    return "autoaudiosrc";
}

// The buffer unit as the source's period, for sources that have one.
void SuggestBufferSize(GstElement* source, std::uint16_t bufferUnit) {
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(source));
    GValue item = G_VALUE_INIT;
    // Each buffer unit is taken as 160 bytes: e.g. the 50 set after a successful Build gives 50 x
    // 160 x 1000000 / 176400 = 45351 microseconds, multiplied in 64 bits before dividing.
    const gint64 microseconds = gint64(bufferUnit) * 160 * 1000000 / kCaptureBytesPerSecond;
    // Walks every element in the source bin, nested bins included, and sets latency-time only
    // where the element has that property.
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        GObject* element = G_OBJECT(g_value_get_object(&item));
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "latency-time"))
            g_object_set(element, "latency-time", microseconds, nullptr);
        // Resetting the item each round releases the element reference the iterator handed out.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
}

} // namespace

CaptureMonitorGraph::CaptureMonitorGraph() = default;

CaptureMonitorGraph::~CaptureMonitorGraph() {
    Release();
}

bool CaptureMonitorGraph::Build(VuSource currentSource) {
    Release();
    mixLevelFlag = false;
    EnsureGStreamer();
    const QByteArray description =
        DescriptionFromEnvironment("REELHOUSE_AUDIO_SOURCE", DefaultCaptureSource());
    GstElement* source = MakeBinFromDescription(description, "Source Audio");
    if (!source)
        return false;
    // Uses the bufferUnit held now; a successful Build then sets it to 50, so a value set
    // beforehand applies to this build only.
    SuggestBufferSize(source, bufferUnit);
    pipeline_ = gst_pipeline_new("Capture Monitor");
    GstElement* convert = MakeElement("audioconvert", "convert");
    GstElement* resample = MakeElement("audioresample", "resample");
    GstElement* format = MakeElement("capsfilter", "format");
    GstCaps* caps = gst_caps_from_string(
        "audio/x-raw, format=S16LE, layout=interleaved, rate=44100, channels=2");
    g_object_set(format, "caps", caps, nullptr);
    gst_caps_unref(caps);
    grabber_ = MakeSampleGrabber(&tap_, false);
    gst_bin_add_many(GST_BIN(pipeline_), source, convert, resample, format, grabber_, nullptr);
    // The tap is told the format the caps filter forces: 2 channels, 16 bits.
    tap_.format.store({2, 16});
    // Samples reach the tap at once only when the meter is reading the audio input.
    SetCallback(currentSource == VuSource::AudioInput);
    // On a failed link or READY change the half-built graph is released, leaving pipeline_ null.
    if (!gst_element_link_many(source, convert, resample, format, grabber_, nullptr) ||
        gst_element_set_state(pipeline_, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        Release();
        return false;
    }
    SetCurrentMeterFormat({2, 16});
    bufferUnit = 50;
    return true;
}

bool CaptureMonitorGraph::Run() {
    return pipeline_ &&
           gst_element_set_state(pipeline_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

void CaptureMonitorGraph::Release() {
    if (!pipeline_)
        return;
    // Detaching first stops delivery to the tap before the graph is shut down.
    tap_.attached.store(false);
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(pipeline_);
    pipeline_ = nullptr;
    grabber_ = nullptr;
}

void CaptureMonitorGraph::SetCallback(bool on) {
    // With no graph built the flag is left as it is.
    if (grabber_)
        tap_.attached.store(on, std::memory_order_release);
}

bool CaptureMonitorGraph::callbackAttached() const {
    return grabber_ && tap_.attached.load();
}

// Gives the raw pipeline, null when no graph is built.
_GstElement* PipelineOf(const CaptureMonitorGraph& graph) {
    return graph.pipeline_;
}

} // namespace reelhouse
