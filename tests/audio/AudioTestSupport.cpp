/*
 * Supplies the audio tests with inputs, controlled GStreamer surroundings and measurements of
 * output. WriteSineWav builds PCM files sample by sample, and RunLaunchLine and Transcode convert
 * them in a separate gst-launch-1.0 process. HiddenFactories and EnvironmentOverride change the
 * registry or the environment for a scope and undo the change in their destructors. A test names
 * its sink with CaptureSinkDescription, finds it with FindCaptureSink, and calls PullInto
 * repeatedly to collect interleaved floats in CapturedAudio, whose channels FitSine and
 * AnalyseSpectrum then measure. ChainFrom describes how a built graph is linked.
 */
#include "AudioTestSupport.h"

#include "audio/GstSupport.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <cmath>
#include <complex>
#include <gst/app/gstappsink.h>
#include <numbers>

namespace reelhouse::testing {

// Returns at once when any Qt application already exists, so a test's own application is kept.
void EnsureApplication() {
    if (QCoreApplication::instance())
        return;
    // Set before the application is built, because the platform plugin is chosen in its
    // constructor; no display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // These are static because the application keeps referring to argc and argv; the application
    // is never deleted and lasts until the process exits.
    static int argc = 1;
    static char name[] = "audio_tests";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    EnsureGStreamer();
}

// /proc/self/exe resolves to the running executable, so folder is the directory the binary sits
// in; variables that are already set take precedence.
void UseBuildPlugins() {
    const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    if (qEnvironmentVariableIsEmpty("GST_PLUGIN_PATH"))
        qputenv("GST_PLUGIN_PATH", QFile::encodeName(folder));
    if (qEnvironmentVariableIsEmpty("GST_REGISTRY"))
        qputenv("GST_REGISTRY", QFile::encodeName(folder + "/bench-gst-registry.bin"));
}

// done() is checked before the clock, so a condition that is already true returns true without
// waiting; the 2 ms sleep gives streaming threads time between event rounds.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        g_usleep(2000);
    }
    return true;
}

namespace {

// full is 2^(bits-1), and the scaled value is clamped to [-full, full-1]: at 16 bits, 0.5 gives
// 16384 and 1.0 gives 32767 instead of wrapping.
void PutSample(QDataStream& out, int bits, double value) {
    const double full = std::ldexp(1.0, bits - 1);
    const auto v = std::int64_t(std::lrint(std::clamp(value * full, -full, full - 1)));
    switch (bits) {
    case 8:
        // 8-bit WAV samples are unsigned and centred on 128.
        out << quint8(v + 128);
        break;
    case 16:
        out << qint16(v);
        break;
    case 24:
        // Three bytes of the two's complement value, low byte first, because QDataStream has no
        // 24-bit type.
        out << quint8(v & 0xFF) << quint8((v >> 8) & 0xFF) << quint8((v >> 16) & 0xFF);
        break;
    default:
        // Any other width is written as a signed 32-bit integer.
        out << qint32(v);
    }
}

} // namespace

void WriteSineWav(const QString& path, const WavFormat& wavFormat) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    // For the defaults (2 s at 44100 Hz, stereo, 16-bit) this gives 88200 frames, a block
    // alignment of 4, 352800 data bytes and a RIFF size of 352836.
    const quint32 frames = quint32(wavFormat.seconds * wavFormat.rate);
    const quint16 blockAlign = quint16(wavFormat.channels * wavFormat.bits / 8);
    const quint32 dataBytes = frames * blockAlign;
    const bool extensible = wavFormat.channels > 2 || wavFormat.bits > 16;
    const quint32 fmtBytes = extensible ? 40 : 16;
    out.writeRawData("RIFF", 4);
    // The RIFF size counts "WAVE", the fmt chunk header and body, the data chunk header and the
    // samples.
    out << quint32(4 + 8 + fmtBytes + 8 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << fmtBytes << quint16(extensible ? 0xFFFE : 1) << quint16(wavFormat.channels)
        << quint32(wavFormat.rate) << quint32(wavFormat.rate * blockAlign) << blockAlign
        << quint16(wavFormat.bits);
    if (extensible) {
        const quint32 mask = wavFormat.channels == 6 ? 0x3F : (1u << wavFormat.channels) - 1;
        // The extension's size, the valid bits per sample and the channel mask come before the
        // sub-format identifier.
        out << quint16(22) << quint16(wavFormat.bits) << mask;
        // KSDATAFORMAT_SUBTYPE_PCM
        out << quint32(1) << quint16(0) << quint16(0x10);
        const char tail[8] = {char(0x80), 0, 0, char(0xAA), 0, 0x38, char(0x9B), 0x71};
        out.writeRawData(tail, 8);
    }
    out.writeRawData("data", 4);
    out << dataBytes;
    for (quint32 i = 0; i < frames; ++i) {
        for (int c = 0; c < wavFormat.channels; ++c) {
            // frequencies must not be empty; channel c uses entry c, or the last entry when there
            // are fewer entries than channels.
            const double f =
                wavFormat.frequencies[std::min<std::size_t>(c, wavFormat.frequencies.size() - 1)];
            // A zero frequency writes exact silence.
            const double v = f == 0 ? 0.0
                                    : wavFormat.amplitude *
                                          std::sin(2 * std::numbers::pi * f * i / wavFormat.rate);
            PutSample(out, wavFormat.bits, v);
        }
    }
}

// In a gst-launch-1.0 process of its own, on the system's plugins with a registry of its own:
// the encoders (FFmpeg's above all) never load into the test process, where a sanitizer build's
// leak check cannot cope with the libraries they bring in, and an uninstrumented scan never
// meets the sanitizer build's plugins.
bool RunLaunchLine(const QByteArray& line) {
    // Without GST_PLUGIN_PATH the child sees only the system's plugins; the ".tools" suffix gives
    // it a registry file of its own instead of rewriting the test process's registry.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("GST_PLUGIN_PATH");
    if (environment.contains("GST_REGISTRY"))
        environment.insert("GST_REGISTRY", environment.value("GST_REGISTRY") + ".tools");
    QProcess launch;
    launch.setProcessEnvironment(environment);
    // splitCommand keeps quoted parts together, so a location containing spaces stays one
    // argument; -q silences progress output.
    launch.start("gst-launch-1.0",
                 QStringList{"-q"} + QProcess::splitCommand(QString::fromUtf8(line)));
    // False when the tool cannot start, runs past 60 s, crashes or exits with a non-zero status.
    return launch.waitForFinished(60000) && launch.exitStatus() == QProcess::NormalExit &&
           launch.exitCode() == 0;
}

bool Transcode(const QString& input, const QByteArray& middle, const QString& output) {
    // File names are inserted as local 8-bit bytes inside double quotes.
    return RunLaunchLine("filesrc location=\"" + QFile::encodeName(input) + "\" ! wavparse ! " +
                         middle + " ! filesink location=\"" + QFile::encodeName(output) + "\"");
}

HiddenFactories::HiddenFactories(const QStringList& names) {
    EnsureGStreamer();
    GstRegistry* registry = gst_registry_get();
    // Names with no registry feature are skipped; the reference the lookup returns is kept in
    // hidden_ until the destructor.
    for (const QString& name : names) {
        GstPluginFeature* feature =
            gst_registry_lookup_feature(registry, name.toUtf8().constData());
        if (!feature)
            continue;
        // Loaded first, so that a later load of its plugin cannot bring it back.
        if (GstPluginFeature* loaded = gst_plugin_feature_load(feature))
            gst_object_unref(loaded);
        gst_registry_remove_feature(registry, feature);
        hidden_.push_back(feature);
    }
}

// Puts every hidden feature back and drops the reference taken by the lookup.
HiddenFactories::~HiddenFactories() {
    for (GstPluginFeature* feature : hidden_) {
        gst_registry_add_feature(gst_registry_get(), feature);
        gst_object_unref(feature);
    }
}

bool FactoryExists(const char* name) {
    EnsureGStreamer();
    GstElementFactory* factory = gst_element_factory_find(name);
    if (factory)
        gst_object_unref(factory);
    return factory != nullptr;
}

// had_ tells an unset variable apart from one set to an empty value, which qgetenv alone cannot,
// so the destructor can unset the variable instead of leaving it empty.
EnvironmentOverride::EnvironmentOverride(const char* name, const QByteArray& value)
    : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    qputenv(name, value);
}

EnvironmentOverride::~EnvironmentOverride() {
    if (had_)
        qputenv(name_.constData(), old_);
    else
        qunsetenv(name_.constData());
}

// With sync false and 4 buffers the result is "appsink name=capture
// caps=audio/x-raw,format=F32LE,layout=interleaved sync=false max-buffers=4
// enable-last-sample=false".
QByteArray CaptureSinkDescription(bool sync, int maxBuffers) {
    return "appsink name=capture caps=audio/x-raw,format=F32LE,layout=interleaved sync=" +
           QByteArray(sync ? "true" : "false") + " max-buffers=" + QByteArray::number(maxBuffers) +
           " enable-last-sample=false";
}

std::vector<double> CapturedAudio::channel(int c, std::size_t from, std::size_t count) const {
    std::vector<double> out;
    // A count of SIZE_MAX means up to the last frame and avoids overflowing from + count; with 100
    // frames, channel(1, 90, 20) returns frames 90 to 99, and a from past the end returns nothing.
    const std::size_t end = std::min(frames(), count == SIZE_MAX ? frames() : from + count);
    for (std::size_t i = from; i < end; ++i)
        out.push_back(samples[i * channels + c]);
    return out;
}

GstElement* FindCaptureSink(GstElement* pipeline) {
    return gst_bin_get_by_name(GST_BIN(pipeline), "capture");
}

bool PullInto(GstElement* appsink, CapturedAudio& audio, int timeoutMs) {
    GstSample* sample =
        gst_app_sink_try_pull_sample(GST_APP_SINK(appsink), GstClockTime(timeoutMs) * GST_MSECOND);
    if (!sample)
        return false;
    GstAudioInfo info;
    gst_audio_info_from_caps(&info, gst_sample_get_caps(sample));
    // Rate and channel count are read again from every sample's caps, so they always describe the
    // latest buffer.
    audio.rate = GST_AUDIO_INFO_RATE(&info);
    audio.channels = GST_AUDIO_INFO_CHANNELS(&info);
    const GstSegment* segment = gst_sample_get_segment(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    // The new buffer's first frame index is the number of frames already held, which ties both the
    // segment list and the stream-time list to positions in samples.
    const std::size_t firstFrame = audio.frames();
    // A segment entry is added only for the first buffer and when the applied rate changes, so a
    // new segment with the same rate is not recorded again.
    if (audio.segments.empty() || audio.segments.back().second != segment->applied_rate)
        audio.segments.emplace_back(firstFrame, segment->applied_rate);
    audio.streamTimes.emplace_back(
        firstFrame, gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer)));
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_READ);
    // The caps require interleaved F32LE, so the mapped bytes are read as floats, map.size / 4 of
    // them across all channels.
    const auto* data = reinterpret_cast<const float*>(map.data);
    audio.samples.insert(audio.samples.end(), data, data + map.size / sizeof(float));
    gst_buffer_unmap(buffer, &map);
    gst_sample_unref(sample);
    return true;
}

// Least squares for a·sin(wn) + b·cos(wn): the sums form the 2×2 normal equations, which are
// solved below by Cramer's rule.
SineFit FitSine(const std::vector<double>& signal, double cyclesPerSample) {
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    const double w = 2 * std::numbers::pi * cyclesPerSample;
    for (std::size_t n = 0; n < signal.size(); ++n) {
        const double s = std::sin(w * n), c = std::cos(w * n);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += signal[n] * s;
        yc += signal[n] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    SineFit fit;
    // The amplitude is sqrt(a²+b²) and the phase is measured from the sine term; the second pass
    // finds the largest absolute deviation from the fitted curve.
    fit.amplitude = std::hypot(a, b);
    fit.phase = std::atan2(b, a);
    for (std::size_t n = 0; n < signal.size(); ++n)
        fit.maxResidual = std::max(fit.maxResidual,
                                   std::abs(signal[n] - a * std::sin(w * n) - b * std::cos(w * n)));
    return fit;
}

namespace {

// An in-place iterative radix-2 transform whose size must be a power of two. The first loop puts
// the elements in bit-reversed index order; for example, with n = 8, index 1 (001) swaps with
// index 4 (100).
void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    // Butterflies over blocks of 2, 4 and so on up to n, with the twiddle factor advanced by step
    // for each pair.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const auto step = std::polar(1.0, -2 * std::numbers::pi / double(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (std::size_t k = 0; k < len / 2; ++k, w *= step) {
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

} // namespace

Spectrum AnalyseSpectrum(const std::vector<double>& signal, double rate) {
    // n is the largest power of two not above the signal length, so 3000 samples use the first
    // 2048.
    std::size_t n = 1;
    while (n * 2 <= signal.size())
        n *= 2;
    std::vector<std::complex<double>> bins(n);
    const double pi = std::numbers::pi;
    for (std::size_t i = 0; i < n; ++i) {
        // x runs from 0 to 2π across the block, so the four-term Blackman-Harris window is
        // symmetric over the n samples.
        const double x = 2 * pi * double(i) / double(n - 1);
        const double window =
            0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        bins[i] = signal[i] * window;
    }
    Fft(bins);
    std::vector<double> db(n / 2);
    std::size_t peak = 1;
    for (std::size_t k = 0; k < n / 2; ++k) {
        // The tiny offset keeps log10 finite for a bin that is exactly zero.
        db[k] = 20 * std::log10(std::abs(bins[k]) + 1e-300);
        // Bin 0 holds DC and is never chosen as the peak.
        if (k > 0 && db[k] > db[peak])
            peak = k;
    }
    // Gaussian interpolation between the bins around the peak.
    const double l = db[peak - 1], c = db[peak], r = db[peak + 1];
    // A parabola through the three dB values, which is a Gaussian in magnitude, gives the peak's
    // fractional offset in bins.
    const double offset = 0.5 * (l - r) / (l - 2 * c + r);
    Spectrum s;
    // Each bin spans rate / n Hz: at 44100 Hz and n = 4096 that is about 10.77 Hz, so a 1000 Hz
    // tone sits near bin 92.9.
    s.peakHz = (double(peak) + offset) * rate / double(n);
    s.peakDb = c;
    // Bins more than 6 away from the peak count as outside its main lobe; -400 dB stands for none
    // found.
    s.worstOtherDb = -400;
    for (std::size_t k = 1; k < n / 2; ++k)
        if (k + 6 < peak || k > peak + 6)
            s.worstOtherDb = std::max(s.worstOtherDb, db[k] - c);
    return s;
}

namespace {

// Returns the element downstream of srcPad with a reference the caller owns, or null when the pad
// is unlinked.
GstElement* NextElement(GstPad* srcPad) {
    GstPad* peer = gst_pad_get_peer(srcPad);
    if (!peer)
        return nullptr;
    // Ghost pads lead into bins: the element is the bin itself.
    GstObject* parent = gst_pad_get_parent(peer);
    gst_object_unref(peer);
    // When the peer belongs to a ghost pad rather than to an element, one more step up gives the
    // bin that owns the ghost pad.
    if (parent && GST_IS_GHOST_PAD(parent)) {
        GstObject* owner = gst_pad_get_parent(GST_PAD(parent));
        gst_object_unref(parent);
        parent = owner;
    }
    return parent ? GST_ELEMENT(parent) : nullptr;
}

// Takes over the reference to element and releases each element it passes; helpers are walked
// through but not named.
QString Describe(GstElement* element) {
    QStringList names;
    QString tail;
    while (element) {
        if (!IsHelper(element)) {
            gchar* name = gst_object_get_name(GST_OBJECT(element));
            names << QString::fromUtf8(name);
            g_free(name);
        }
        QList<GstElement*> next;
        for (GList* pad = element->srcpads; pad; pad = pad->next)
            if (GstElement* e = NextElement(GST_PAD(pad->data)))
                next << e;
        gst_object_unref(element);
        element = nullptr;
        // A single downstream element continues the walk. Several end it, with each branch
        // described recursively and the branches sorted, as in "a → b → {c | d}".
        if (next.size() == 1) {
            element = next.front();
        } else if (next.size() > 1) {
            QStringList branches;
            for (GstElement* e : next)
                branches << Describe(e);
            branches.sort();
            tail = " → {" + branches.join(" | ") + "}";
        }
    }
    return names.join(" → ") + tail;
}

} // namespace

// Returns an empty string when the pipeline has no element of that name; Describe releases the
// reference that gst_bin_get_by_name returned.
QString ChainFrom(GstElement* pipeline, const char* firstName) {
    GstElement* first = gst_bin_get_by_name(GST_BIN(pipeline), firstName);
    return first ? Describe(first) : QString();
}

} // namespace reelhouse::testing
