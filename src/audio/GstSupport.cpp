/*
 * Starts GStreamer once per process and registers the program's three elements before any element
 * is made. It then offers creation by factory name or by launch description, a per-object mark
 * that sets helper elements apart, and the class and instance setup shared by the in-place audio
 * filters. MakeElement and MakeBinFromDescription both call EnsureGStreamer first, so callers need
 * no separate start-up step. The helper mark is object data stored under one process-wide quark:
 * MarkHelper sets it and IsHelper reads it.
 */
#include "audio/GstSupport.h"

#include <mutex>

namespace reelhouse {
namespace {

GQuark HelperQuark() {
    // The quark is interned once, and MarkHelper and IsHelper must use this same key for the mark
    // to be found.
    static const GQuark quark = g_quark_from_static_string("reelhouse-helper");
    return quark;
}

} // namespace

void EnsureGStreamer() {
    static std::once_flag once;
    // call_once makes concurrent first calls wait until registration is done; gst_is_initialized
    // skips gst_init when the host already started GStreamer.
    std::call_once(once, [] {
        if (!gst_is_initialized())
            gst_init(nullptr, nullptr);
        // A null plugin makes these factories static to this process, and GST_RANK_NONE keeps
        // autopluggers from choosing them, so they appear only where made by name.
        gst_element_register(nullptr, kEqualizerFactory, GST_RANK_NONE, ReelhouseEqGetType());
        gst_element_register(nullptr, kTapeSpeedFactory, GST_RANK_NONE,
                             ReelhouseTapeSpeedGetType());
        gst_element_register(nullptr, kGainFactory, GST_RANK_NONE, ReelhouseGainGetType());
    });
}

GstElement* MakeElement(const char* factory, const char* name) {
    EnsureGStreamer();
    return gst_element_factory_make(factory, name);
}

GstElement* MakeBinFromDescription(const QByteArray& description, const char* name) {
    EnsureGStreamer();
    GError* error = nullptr;
    // TRUE asks for ghost pads on the bin's unlinked pads; FATAL_ERRORS asks for null rather than
    // a partly built bin on error.
    GstElement* bin = gst_parse_bin_from_description_full(description.constData(), TRUE, nullptr,
                                                          GST_PARSE_FLAG_FATAL_ERRORS, &error);
    if (error) {
        g_warning("cannot make \"%s\": %s", description.constData(), error->message);
        g_clear_error(&error);
        // A bin returned along with an error is released, so only a fully made bin ever reaches
        // the caller.
        if (bin)
            gst_object_unref(bin);
        return nullptr;
    }
    if (bin && name)
        gst_object_set_name(GST_OBJECT(bin), name);
    return bin;
}

QByteArray DescriptionFromEnvironment(const char* variable, const QByteArray& fallback) {
    // Whitespace-only values count as unset: "   " falls back to the default, and " pulsesink "
    // becomes "pulsesink".
    const QByteArray value = qgetenv(variable).trimmed();
    return value.isEmpty() ? fallback : value;
}

void MarkHelper(GstElement* element) {
    // The value only has to differ from null, which is all IsHelper tests.
    g_object_set_qdata(G_OBJECT(element), HelperQuark(), GINT_TO_POINTER(1));
}

bool IsHelper(GstElement* element) {
    return g_object_get_qdata(G_OBJECT(element), HelperQuark()) != nullptr;
}

void InitInPlaceFilterClass(GstAudioFilterClass* klass, const char* longName,
                            const char* description,
                            gboolean (*setup)(GstAudioFilter*, const GstAudioInfo*),
                            GstFlowReturn (*transformInPlace)(GstBaseTransform*, GstBuffer*)) {
    gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(klass), longName, "Filter/Effect/Audio",
                                          description, "Reelhouse");
    GstCaps* caps = gst_caps_from_string(kInterleavedPcmCaps);
    gst_audio_filter_class_add_pad_templates(klass, caps);
    gst_caps_unref(caps);
    klass->setup = setup;
    GstBaseTransformClass* transform = GST_BASE_TRANSFORM_CLASS(klass);
    transform->transform_ip = transformInPlace;
    // Called even when the base class would pass buffers through: our elements decide that.
    transform->transform_ip_on_passthrough = FALSE;
}

void InitInPlaceFilter(GstBaseTransform* filter) {
    // Working in place rewrites the incoming buffer instead of allocating an output buffer; gap
    // awareness keeps the gap flag on the output.
    gst_base_transform_set_in_place(filter, TRUE);
    gst_base_transform_set_gap_aware(filter, TRUE);
}

// Only the little-endian formats listed in kInterleavedPcmCaps map to a SampleFormat, and any
// other format gives nullopt; S24LE is GStreamer's packed three-byte layout.
std::optional<SampleFormat> SampleFormatOf(GstAudioFormat format) {
    switch (format) {
    case GST_AUDIO_FORMAT_S8:
        return SampleFormat::S8;
    case GST_AUDIO_FORMAT_U8:
        return SampleFormat::U8;
    case GST_AUDIO_FORMAT_S16LE:
        return SampleFormat::S16;
    case GST_AUDIO_FORMAT_S24LE:
        return SampleFormat::S24;
    case GST_AUDIO_FORMAT_S32LE:
        return SampleFormat::S32;
    case GST_AUDIO_FORMAT_F32LE:
        return SampleFormat::F32;
    case GST_AUDIO_FORMAT_F64LE:
        return SampleFormat::F64;
    default:
        return std::nullopt;
    }
}

} // namespace reelhouse
