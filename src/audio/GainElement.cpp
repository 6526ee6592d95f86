// "reelhousegain": the renderer's volume and balance in hundredths of a decibel, in place on
// interleaved PCM. A change glides over a few milliseconds so that it never clicks.
#include "audio/GstSupport.h"

#include <atomic>
#include <gst/audio/gstaudiofilter.h>
#include <mutex>
#include <vector>

namespace reelhouse {
namespace {

// Length of a glide in frames; at 48 kHz this is 256 / 48000 ≈ 5.3 ms.
constexpr int kRampFrames = 256;

struct GainPrivate {
    std::mutex lock; // a std::mutex, so that ThreadSanitizer sees the handoff
    int volume = 0;  // guarded by lock
    int balance = 0; // guarded by lock
    // A new stream starts (set by a flush, from the thread that seeks): no glide from what was
    // heard before.
    std::atomic<bool> fresh{true};
    // Streaming thread only:
    std::optional<SampleFormat> format;
    int channels = 0;
    // current moves from start toward target over the glide; all three vectors hold one entry per
    // channel.
    std::vector<double> current; // gain per channel now
    std::vector<double> start;   // gain per channel when the glide began
    std::vector<double> target;
    // Frames of the glide done so far; kRampFrames means no glide is under way.
    int rampDone = kRampFrames;
};

struct ReelhouseGain {
    GstAudioFilter parent;
    GainPrivate* d;
};

struct ReelhouseGainClass {
    GstAudioFilterClass parent_class;
};

enum { PropVolume = 1, PropBalance };

G_DEFINE_TYPE(ReelhouseGain, reelhouse_gain, GST_TYPE_AUDIO_FILTER)

ReelhouseGain* Self(gpointer object) {
    return reinterpret_cast<ReelhouseGain*>(object);
}

double LinearFromHundredthsDb(int hundredths) {
    return hundredths <= -10000 ? 0.0 : std::pow(10.0, hundredths / 2000.0);
}

// Positive balance attenuates the left channel, negative the right; other channels follow the
// volume only.
std::vector<double> TargetGains(int volume, int balance, int channels) {
    // Example: volume -600, balance 300, stereo. Both channels start at 0.501, then left becomes
    // 0.501 × 10^-0.15 ≈ 0.355 and right stays at 0.501.
    const double gain = LinearFromHundredthsDb(volume);
    std::vector<double> gains(std::size_t(channels), gain);
    // Mono has no balance to apply.
    if (channels >= 2) {
        if (balance > 0)
            gains[0] *= LinearFromHundredthsDb(-balance);
        else if (balance < 0)
            gains[1] *= LinearFromHundredthsDb(balance);
    }
    return gains;
}

// Only stores the values; TransformInPlace notices a change by comparing the new targets with
// d.target.
void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    GainPrivate& d = *Self(object)->d;
    const std::lock_guard guard(d.lock);
    switch (id) {
    case PropVolume:
        d.volume = g_value_get_int(value);
        break;
    case PropBalance:
        d.balance = g_value_get_int(value);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    GainPrivate& d = *Self(object)->d;
    const std::lock_guard guard(d.lock);
    switch (id) {
    case PropVolume:
        g_value_set_int(value, d.volume);
        break;
    case PropBalance:
        g_value_set_int(value, d.balance);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

// The gain per channel that the volume and balance set now ask for.
std::vector<double> TargetGainsOf(GainPrivate& d) {
    const std::lock_guard guard(d.lock);
    return TargetGains(d.volume, d.balance, d.channels);
}

// A renegotiation jumps straight to the current targets without a glide, since the channel count
// may have changed.
gboolean Setup(GstAudioFilter* filter, const GstAudioInfo* info) {
    GainPrivate& d = *Self(filter)->d;
    d.format = SampleFormatOf(GST_AUDIO_INFO_FORMAT(info));
    d.channels = GST_AUDIO_INFO_CHANNELS(info);
    d.current = TargetGainsOf(d);
    d.target = d.start = d.current;
    d.rampDone = kRampFrames;
    return d.format.has_value();
}

// Exact comparison works for the default: volume 0 and balance 0 give pow(10, 0) = 1.0 exactly.
bool AllUnity(const std::vector<double>& gains) {
    for (double g : gains)
        if (g != 1.0)
            return false;
    return true;
}

GstFlowReturn TransformInPlace(GstBaseTransform* transform, GstBuffer* buffer) {
    GainPrivate& d = *Self(transform)->d;
    std::vector<double> target = TargetGainsOf(d);
    // exchange reads and clears the flag in one step. After a flush the gains jump to the targets,
    // so nothing glides from audio heard before the seek.
    if (d.fresh.exchange(false)) {
        d.current = d.start = d.target = std::move(target);
        d.rampDone = kRampFrames;
    } else if (target != d.target) {
        d.start = d.current;
        d.target = std::move(target);
        d.rampDone = 0;
    }
    // With no glide pending and all gains at 1.0 the buffer is left untouched. A gap buffer is
    // skipped too, and the glide does not advance over it.
    if (!d.format || (d.rampDone >= kRampFrames && AllUnity(d.target)) ||
        GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_GAP))
        return GST_FLOW_OK;
    const bool done = TransformFramesInPlace(buffer, *d.format, d.channels, [&](double* frame) {
        // Linear interpolation per frame. With start 1.0 and target 0.5, the first frame gets
        // 0.998, and frame 256 gets exactly 0.5.
        if (d.rampDone < kRampFrames) {
            ++d.rampDone;
            const double t = double(d.rampDone) / kRampFrames;
            for (int c = 0; c < d.channels; ++c)
                d.current[c] = d.start[c] + (d.target[c] - d.start[c]) * t;
        }
        for (int c = 0; c < d.channels; ++c)
            frame[c] *= d.current[c];
    });
    return done ? GST_FLOW_OK : GST_FLOW_ERROR;
}

// FLUSH_STOP ends a seek's flush and marks the stream fresh; every event is still passed on to the
// parent class's handler.
gboolean SinkEvent(GstBaseTransform* transform, GstEvent* event) {
    if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP)
        Self(transform)->d->fresh.store(true);
    return GST_BASE_TRANSFORM_CLASS(reelhouse_gain_parent_class)->sink_event(transform, event);
}

void Finalize(GObject* object) {
    delete Self(object)->d;
    G_OBJECT_CLASS(reelhouse_gain_parent_class)->finalize(object);
}

void reelhouse_gain_class_init(ReelhouseGainClass* klass) {
    GObjectClass* object = G_OBJECT_CLASS(klass);
    object->set_property = SetProperty;
    object->get_property = GetProperty;
    object->finalize = Finalize;
    const auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
    // The volume can only cut (-10000 to 0), never boost; balance takes up to 100 dB from one
    // side.
    g_object_class_install_property(
        object, PropVolume,
        g_param_spec_int("volume", "Volume", "Volume in hundredths of a dB (-10000 = silence)",
                         -10000, 0, 0, flags));
    g_object_class_install_property(
        object, PropBalance,
        g_param_spec_int("balance", "Balance",
                         "Hundredths of a dB taken from the left (positive) or right channel",
                         -10000, 10000, 0, flags));
    InitInPlaceFilterClass(GST_AUDIO_FILTER_CLASS(klass), "Volume and balance",
                           "Volume and balance in hundredths of a decibel", Setup,
                           TransformInPlace);
    // Installed on the base-transform class so that flush events reach SinkEvent before the
    // default handling.
    GST_BASE_TRANSFORM_CLASS(klass)->sink_event = SinkEvent;
}

void reelhouse_gain_init(ReelhouseGain* self) {
    self->d = new GainPrivate;
    InitInPlaceFilter(GST_BASE_TRANSFORM(self));
}

} // namespace

GType ReelhouseGainGetType() {
    return reelhouse_gain_get_type();
}

} // namespace reelhouse
