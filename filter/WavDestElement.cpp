// The "wavdest" element: the WAV writer that dubbing hands its PCM to. A bin around wavenc whose
// ghost pads take interleaved PCM and give a RIFF WAV stream for a file sink; wavenc rewrites the
// header's sizes at the end of the stream, so the sink must be seekable (filesink is).
#include <gst/gst.h>

GST_DEBUG_CATEGORY_STATIC(wavdest_debug);
#define GST_CAT_DEFAULT wavdest_debug

namespace {

struct GstWavDest {
    GstBin parent;
    GstElement* encoder; // owned by the bin; null when wavenc is not installed
};

struct GstWavDestClass {
    GstBinClass parent_class;
};

GstStaticPadTemplate sinkTemplate = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-raw, format = (string) { U8, S16LE, S24LE, S32LE, F32LE, F64LE }, "
                    "layout = (string) interleaved, rate = (int) [ 1, MAX ], "
                    "channels = (int) [ 1, 65535 ]"));

GstStaticPadTemplate srcTemplate =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("audio/x-wav"));

GType gst_wav_dest_get_type();

G_DEFINE_TYPE(GstWavDest, gst_wav_dest, GST_TYPE_BIN)

GstWavDest* asWavDest(gpointer object) {
    return G_TYPE_CHECK_INSTANCE_CAST(object, gst_wav_dest_get_type(), GstWavDest);
}

void addGhostPad(GstWavDest* self, const char* name) {
    GstPadTemplate* padTemplate =
        gst_element_class_get_pad_template(GST_ELEMENT_GET_CLASS(self), name);
    GstPad* pad = gst_ghost_pad_new_no_target_from_template(name, padTemplate);
    if (self->encoder != nullptr) {
        GstPad* target = gst_element_get_static_pad(self->encoder, name);
        gst_ghost_pad_set_target(GST_GHOST_PAD(pad), target);
        gst_object_unref(target);
    }
    gst_element_add_pad(GST_ELEMENT(self), pad);
}

GstStateChangeReturn changeState(GstElement* element, GstStateChange transition) {
    GstWavDest* self = asWavDest(element);
    if (transition == GST_STATE_CHANGE_NULL_TO_READY && self->encoder == nullptr) {
        GST_ELEMENT_ERROR(self, CORE, MISSING_PLUGIN, ("The wavenc element is not installed."),
                          (nullptr));
        return GST_STATE_CHANGE_FAILURE;
    }
    return GST_ELEMENT_CLASS(gst_wav_dest_parent_class)->change_state(element, transition);
}

void gst_wav_dest_class_init(GstWavDestClass* klass) {
    GstElementClass* elementClass = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(elementClass, &sinkTemplate);
    gst_element_class_add_static_pad_template(elementClass, &srcTemplate);
    gst_element_class_set_static_metadata(elementClass, "WavDest", "Codec/Muxer/Audio",
                                          "Writes PCM audio as a RIFF WAV stream", "Reelhouse");
    elementClass->change_state = changeState;
}

void gst_wav_dest_init(GstWavDest* self) {
    self->encoder = gst_element_factory_make("wavenc", "encoder");
    if (self->encoder != nullptr)
        gst_bin_add(GST_BIN(self), self->encoder);
    else
        GST_WARNING_OBJECT(self, "wavenc is not installed");
    addGhostPad(self, "sink");
    addGhostPad(self, "src");
}

gboolean pluginInit(GstPlugin* plugin) {
    GST_DEBUG_CATEGORY_INIT(wavdest_debug, "wavdest", 0, "WavDest WAV writer");
    return gst_element_register(plugin, "wavdest", GST_RANK_NONE, gst_wav_dest_get_type());
}

} // namespace

#define PACKAGE "reelhouse"
// GStreamer finds the entry point by the file name, so the plugin is named as its file is.
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, WavDest, "WavDest WAV writer", pluginInit,
                  REELHOUSE_VERSION, GST_LICENSE_UNKNOWN, "Reelhouse", "Reelhouse")
