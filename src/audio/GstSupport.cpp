#include "audio/GstSupport.h"

#include <mutex>

namespace reelhouse {
namespace {

GQuark HelperQuark() {
    static const GQuark quark = g_quark_from_static_string("reelhouse-helper");
    return quark;
}

} // namespace

void EnsureGStreamer() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!gst_is_initialized())
            gst_init(nullptr, nullptr);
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
    GstElement* bin = gst_parse_bin_from_description_full(description.constData(), TRUE, nullptr,
                                                          GST_PARSE_FLAG_FATAL_ERRORS, &error);
    if (error) {
        g_warning("cannot make \"%s\": %s", description.constData(), error->message);
        g_clear_error(&error);
        if (bin)
            gst_object_unref(bin);
        return nullptr;
    }
    if (bin && name)
        gst_object_set_name(GST_OBJECT(bin), name);
    return bin;
}

QByteArray DescriptionFromEnvironment(const char* variable, const QByteArray& fallback) {
    const QByteArray value = qgetenv(variable).trimmed();
    return value.isEmpty() ? fallback : value;
}

void MarkHelper(GstElement* element) {
    g_object_set_qdata(G_OBJECT(element), HelperQuark(), GINT_TO_POINTER(1));
}

bool IsHelper(GstElement* element) {
    return g_object_get_qdata(G_OBJECT(element), HelperQuark()) != nullptr;
}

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
