// The "panswap" element: an in-place audio filter that rewrites stereo PCM in one of the four
// channel modes. The mode is read once per buffer, atomically, so a change made while a buffer is
// being rewritten takes effect from the next buffer and never inside one. The rest of the state
// (dirty flag, persisted pair) is kept under the object lock.
#include "PanswapElement.h"

#include "PanswapTransform.h"

#include <gst/audio/audio.h>
#include <gst/audio/gstaudiofilter.h>
#include <gst/base/gstbasetransform.h>

GST_DEBUG_CATEGORY_STATIC(panswap_debug);
#define GST_CAT_DEFAULT panswap_debug

namespace {

struct GstPanswap {
    GstAudioFilter parent;
    PanswapState state; // mode atomic, the rest under the object lock
    // Format of the negotiated caps; written during negotiation on the streaming thread.
    gint channels;
    gint bytes_per_sample;
    gint rate;
};

struct GstPanswapClass {
    GstAudioFilterClass parent_class;
};

enum { PROP_0, PROP_CHANNEL_MODE };

// Interleaved PCM of 8-bit unsigned, 16-bit and 32-bit signed little-endian samples; any rate
// and channel count. 24-bit and float audio are refused here.
constexpr const char* kCaps = "audio/x-raw, format = (string) { U8, S16LE, S32LE }, "
                              "layout = (string) interleaved, rate = (int) [ 1, MAX ], "
                              "channels = (int) [ 1, MAX ]";

GType gst_panswap_get_type();

G_DEFINE_TYPE(GstPanswap, gst_panswap, GST_TYPE_AUDIO_FILTER)

GstPanswap* asPanswap(gpointer object) {
    return G_TYPE_CHECK_INSTANCE_CAST(object, gst_panswap_get_type(), GstPanswap);
}

GstPanswap* panswapOrNull(GstElement* element) {
    if (element == nullptr || !G_TYPE_CHECK_INSTANCE_TYPE(element, gst_panswap_get_type()))
        return nullptr;
    return asPanswap(element);
}

void setProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    GstPanswap* self = asPanswap(object);
    switch (id) {
    case PROP_CHANNEL_MODE:
        GST_OBJECT_LOCK(self);
        panswap_put_channel_mode(&self->state, g_value_get_int(value));
        GST_OBJECT_UNLOCK(self);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        break;
    }
}

void getProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    GstPanswap* self = asPanswap(object);
    switch (id) {
    case PROP_CHANNEL_MODE: {
        int32_t mode = 0;
        GST_OBJECT_LOCK(self);
        panswap_get_channel_mode(&self->state, &mode);
        GST_OBJECT_UNLOCK(self);
        g_value_set_int(value, mode);
        break;
    }
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        break;
    }
}

gboolean setup(GstAudioFilter* filter, const GstAudioInfo* info) {
    GstPanswap* self = asPanswap(filter);
    self->channels = GST_AUDIO_INFO_CHANNELS(info);
    self->bytes_per_sample = GST_AUDIO_INFO_WIDTH(info) / 8;
    self->rate = GST_AUDIO_INFO_RATE(info);
    GST_DEBUG_OBJECT(self, "%d channels, %d bytes per sample, %d Hz", self->channels,
                     self->bytes_per_sample, self->rate);
    return TRUE;
}

GstFlowReturn transformInPlace(GstBaseTransform* base, GstBuffer* buffer) {
    GstPanswap* self = asPanswap(base);
    if (GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_GAP))
        return GST_FLOW_OK; // silence stays silence in every mode

    int32_t mode = PANSWAP_MODE_STEREO;
    panswap_get_channel_mode(&self->state, &mode); // atomic: one value for the whole buffer

    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READWRITE)) {
        GST_ELEMENT_ERROR(self, STREAM, FAILED, (nullptr), ("cannot map the buffer"));
        return GST_FLOW_ERROR;
    }
    panswap_transform(map.data, map.size, self->channels, self->bytes_per_sample, mode);
    gst_buffer_unmap(buffer, &map);
    return GST_FLOW_OK;
}

void gst_panswap_class_init(GstPanswapClass* klass) {
    GObjectClass* objectClass = G_OBJECT_CLASS(klass);
    objectClass->set_property = setProperty;
    objectClass->get_property = getProperty;
    g_object_class_install_property(
        objectClass, PROP_CHANNEL_MODE,
        g_param_spec_int("channel-mode", "Channel mode",
                         "0 stereo, 1 mono, 2 change (left and right exchanged), 3 karaoke (half "
                         "of right minus left); any other value passes the audio through",
                         G_MININT, G_MAXINT, PANSWAP_MODE_STEREO,
                         GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));

    gst_element_class_set_static_metadata(
        GST_ELEMENT_CLASS(klass), "Panswap", "Filter/Effect/Audio",
        "Rewrites stereo PCM as stereo, mono, exchanged channels or half their difference",
        "Reelhouse");

    GstCaps* caps = gst_caps_from_string(kCaps);
    gst_audio_filter_class_add_pad_templates(GST_AUDIO_FILTER_CLASS(klass), caps);
    gst_caps_unref(caps);

    GST_AUDIO_FILTER_CLASS(klass)->setup = setup;
    GST_BASE_TRANSFORM_CLASS(klass)->transform_ip = transformInPlace;
    GST_BASE_TRANSFORM_CLASS(klass)->transform_ip_on_passthrough = FALSE;
}

void gst_panswap_init(GstPanswap* self) {
    panswap_state_init(&self->state);
    self->channels = 0;
    self->bytes_per_sample = 0;
    self->rate = 0;
    gst_base_transform_set_in_place(GST_BASE_TRANSFORM(self), TRUE);
    gst_base_transform_set_gap_aware(GST_BASE_TRANSFORM(self), TRUE);
}

gboolean pluginInit(GstPlugin* plugin) {
    GST_DEBUG_CATEGORY_INIT(panswap_debug, "panswap", 0, "Panswap channel filter");
    return gst_element_register(plugin, "panswap", GST_RANK_NONE, gst_panswap_get_type());
}

} // namespace

extern "C" {

int32_t panswap_element_save(GstElement* element, uint8_t* out, size_t capacity, int clear_dirty) {
    GstPanswap* self = panswapOrNull(element);
    if (self == nullptr)
        return PANSWAP_E_POINTER;
    GST_OBJECT_LOCK(self);
    int32_t result = panswap_save(&self->state, out, capacity, clear_dirty);
    GST_OBJECT_UNLOCK(self);
    return result;
}

int32_t panswap_element_load(GstElement* element, const uint8_t* data, size_t length) {
    GstPanswap* self = panswapOrNull(element);
    if (self == nullptr)
        return PANSWAP_E_POINTER;
    GST_OBJECT_LOCK(self);
    int32_t result = panswap_load(&self->state, data, length);
    GST_OBJECT_UNLOCK(self);
    return result;
}

int32_t panswap_element_is_dirty(GstElement* element) {
    GstPanswap* self = panswapOrNull(element);
    if (self == nullptr)
        return PANSWAP_E_POINTER;
    GST_OBJECT_LOCK(self);
    int32_t result = panswap_is_dirty(&self->state);
    GST_OBJECT_UNLOCK(self);
    return result;
}

} // extern "C"

#define PACKAGE "reelhouse"
// GStreamer finds the entry point by the file name, so the plugin is named as its file is.
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, Panswap,
                  "Panswap channel filter: stereo, mono, exchanged channels, karaoke", pluginInit,
                  REELHOUSE_VERSION, GST_LICENSE_UNKNOWN, "Reelhouse", "Reelhouse")
