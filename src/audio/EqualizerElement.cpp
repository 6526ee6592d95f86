// "reelhouseeq": the single peaking band of sound correction, in place on interleaved PCM of
// any common width. Properties change while playing; gain 0 passes the audio untouched.
#include "audio/GstSupport.h"
#include "audio/PeakingEqualizer.h"

#include <gst/audio/gstaudiofilter.h>
#include <mutex>

namespace reelhouse {
namespace {

// State split between two sides: property setters on any thread write parameters under lock and
// raise dirty, and the streaming thread reads them with ParametersOf and owns the rest.
struct EqPrivate {
    std::mutex lock;                // a std::mutex, so that ThreadSanitizer sees the handoff
    EqualizerParameters parameters; // guarded by lock
    bool dirty = true;              // guarded by lock
    // Streaming thread only:
    BiquadChain chain;
    // True while chain holds coefficients and history for the current stream. Setup and a zero
    // gain clear it, so the next processed buffer resets the chain first.
    bool active = false;
    // Empty when SampleFormatOf does not know the negotiated format; Setup then refuses the caps.
    std::optional<SampleFormat> format;
    int channels = 0;
    int rate = 0;
};

// GObject instance layout: the parent must come first so that Self can cast the object pointer. d
// is allocated in reelhouse_eq_init and deleted in Finalize.
struct ReelhouseEq {
    GstAudioFilter parent;
    EqPrivate* d;
};

struct ReelhouseEqClass {
    GstAudioFilterClass parent_class;
};

// Property ids start at 1 because GObject reserves 0.
enum { PropFrequency = 1, PropBandwidth, PropGain };

G_DEFINE_TYPE(ReelhouseEq, reelhouse_eq, GST_TYPE_AUDIO_FILTER)

ReelhouseEq* Self(gpointer object) {
    return reinterpret_cast<ReelhouseEq*>(object);
}

// The parameters as set; `changed` (when given) learns whether they changed since it last asked.
EqualizerParameters ParametersOf(EqPrivate& d, bool* changed = nullptr) {
    // Reading and clearing dirty under the same lock as SetProperty means a change made between
    // the two steps cannot be lost.
    const std::lock_guard guard(d.lock);
    if (changed) {
        *changed = d.dirty;
        d.dirty = false;
    }
    return d.parameters;
}

// Marks the parameters dirty after any set, so the streaming thread recomputes the coefficients on
// its next buffer.
void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    EqPrivate& d = *Self(object)->d;
    const std::lock_guard guard(d.lock);
    EqualizerParameters& p = d.parameters;
    switch (id) {
    case PropFrequency:
        p.centerHz = float(g_value_get_double(value));
        break;
    case PropBandwidth:
        p.bandwidthSemitones = float(g_value_get_double(value));
        break;
    case PropGain:
        p.gainDb = float(g_value_get_double(value));
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
    d.dirty = true;
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    // Passes no `changed`, so reading a property never consumes the dirty flag meant for the
    // streaming thread.
    const EqualizerParameters p = ParametersOf(*Self(object)->d);
    switch (id) {
    case PropFrequency:
        g_value_set_double(value, p.centerHz);
        break;
    case PropBandwidth:
        g_value_set_double(value, p.bandwidthSemitones);
        break;
    case PropGain:
        g_value_set_double(value, p.gainDb);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

// Runs when caps are negotiated. Clearing active makes the next buffer reset the chain for the new
// channel count and recompute the coefficients for the new rate.
gboolean Setup(GstAudioFilter* filter, const GstAudioInfo* info) {
    EqPrivate& d = *Self(filter)->d;
    d.format = SampleFormatOf(GST_AUDIO_INFO_FORMAT(info));
    d.channels = GST_AUDIO_INFO_CHANNELS(info);
    d.rate = GST_AUDIO_INFO_RATE(info);
    d.active = false;
    return d.format.has_value();
}

GstFlowReturn TransformInPlace(GstBaseTransform* transform, GstBuffer* buffer) {
    EqPrivate& d = *Self(transform)->d;
    bool changed = false;
    const EqualizerParameters parameters = ParametersOf(d, &changed);
    // Gain 0 leaves the buffer untouched and drops active. Raising the gain again therefore starts
    // from a reset chain, not from stale filter history.
    if (parameters.gainDb == 0.0f || !d.format) {
        d.active = false;
        return GST_FLOW_OK;
    }
    // Example: the gain goes from 0 to 6 dB, so the chain is reset and its coefficients set. If
    // only the frequency changes later, changed recomputes the coefficients but the history is
    // kept.
    if (!d.active)
        d.chain.reset(d.channels);
    if (!d.active || changed)
        d.chain.setCoefficients(PeakingBiquad(d.rate, parameters));
    d.active = true;
    // A gap buffer is left as it is, but the chain's coefficients and active state stay current
    // for the next buffer.
    if (GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_GAP))
        return GST_FLOW_OK;
    // The lambda gets one frame as d.channels doubles, and each channel runs through its own
    // biquad state; a false return becomes a flow error.
    const bool done = TransformFramesInPlace(buffer, *d.format, d.channels, [&](double* frame) {
        for (int c = 0; c < d.channels; ++c)
            frame[c] = d.chain.step(c, frame[c]);
    });
    return done ? GST_FLOW_OK : GST_FLOW_ERROR;
}

void Finalize(GObject* object) {
    delete Self(object)->d;
    G_OBJECT_CLASS(reelhouse_eq_parent_class)->finalize(object);
}

void reelhouse_eq_class_init(ReelhouseEqClass* klass) {
    GObjectClass* object = G_OBJECT_CLASS(klass);
    object->set_property = SetProperty;
    object->get_property = GetProperty;
    object->finalize = Finalize;
    // GST_PARAM_CONTROLLABLE lets control bindings drive the band while playing.
    const auto flags =
        GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_CONTROLLABLE);
    // The defaults (8000 Hz, 36 semitones, 0 dB) mean a fresh element passes audio unchanged until
    // a gain is set.
    g_object_class_install_property(object, PropFrequency,
                                    g_param_spec_double("frequency", "Frequency",
                                                        "Centre frequency in Hz", 1.0, 200000.0,
                                                        8000.0, flags));
    g_object_class_install_property(object, PropBandwidth,
                                    g_param_spec_double("bandwidth", "Bandwidth",
                                                        "Band width in semitones", 0.01, 120.0,
                                                        36.0, flags));
    g_object_class_install_property(
        object, PropGain,
        g_param_spec_double("gain", "Gain", "Gain at the centre in dB", -40.0, 40.0, 0.0, flags));

    InitInPlaceFilterClass(GST_AUDIO_FILTER_CLASS(klass), "Parametric equaliser",
                           "One peaking band: centre, bandwidth in semitones, gain", Setup,
                           TransformInPlace);
}

void reelhouse_eq_init(ReelhouseEq* self) {
    self->d = new EqPrivate;
    InitInPlaceFilter(GST_BASE_TRANSFORM(self));
}

} // namespace

GType ReelhouseEqGetType() {
    return reelhouse_eq_get_type();
}

} // namespace reelhouse
