// Helpers for the audio tests: audio files made at test time, factories hidden from the
// registry, environment overrides, an appsink capture of the graph's output and the signal
// measurements the sound-quality checks need.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <gst/gst.h>
#include <vector>

namespace reelhouse::testing {

// A Qt application for queued signals (offscreen), made once per process.
void EnsureApplication();

// For programs run outside CTest (the benchmarks): points GStreamer at the plugins built beside
// the executable (Panswap.so in bin/), with a registry of their own, unless the environment
// already names them. Call before GStreamer starts; child processes inherit it.
void UseBuildPlugins();

// Processes Qt events until done() or the time-out; true when done() came true.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs);

struct WavFormat {
    int rate = 44100;
    int channels = 2;
    int bits = 16;
    double seconds = 2.0;
    // Per channel: the sine's frequency (0 = silence); the last one repeats for later channels.
    std::vector<double> frequencies{1000.0};
    double amplitude = 0.5; // of full scale
};

// Writes a PCM WAV file (format tag 1, or extensible above 2 channels or 16 bits).
void WriteSineWav(const QString& path, const WavFormat& wavFormat);

// Runs "filesrc location=<input> ! <middle> ! filesink location=<output>" to its end; false
// when an element of the description is missing or it fails.
bool Transcode(const QString& input, const QByteArray& middle, const QString& output);
// Runs a whole launch line to its end, in a gst-launch-1.0 process of its own.
bool RunLaunchLine(const QByteArray& line);

// Removes factories from the registry for the object's lifetime (as if not installed).
class HiddenFactories {
public:
    explicit HiddenFactories(const QStringList& names);
    ~HiddenFactories();
    HiddenFactories(const HiddenFactories&) = delete;
    HiddenFactories& operator=(const HiddenFactories&) = delete;

private:
    std::vector<GstPluginFeature*> hidden_;
};

bool FactoryExists(const char* name);

// Sets an environment variable for the object's lifetime.
class EnvironmentOverride {
public:
    EnvironmentOverride(const char* name, const QByteArray& value);
    ~EnvironmentOverride();

private:
    QByteArray name_;
    QByteArray old_;
    bool had_;
};

// The description of a capturing sink: appsink "capture" delivering interleaved F32.
QByteArray CaptureSinkDescription(bool sync, int maxBuffers);

// Output samples pulled from the "capture" appsink, with the segment of each buffer.
struct CapturedAudio {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved
    // Index (in frames) where each new segment begins, and its applied rate.
    std::vector<std::pair<std::size_t, double>> segments;
    // The stream (file) time of the first frame of every buffer: frame index -> time in ns.
    std::vector<std::pair<std::size_t, GstClockTime>> streamTimes;

    std::vector<double> channel(int c, std::size_t from = 0, std::size_t count = SIZE_MAX) const;
    std::size_t frames() const { return channels ? samples.size() / channels : 0; }
};

GstElement* FindCaptureSink(GstElement* pipeline); // a new reference, or null
// Pulls one sample (waiting up to timeoutMs); false at the end of the stream or time-out.
bool PullInto(GstElement* appsink, CapturedAudio& audio, int timeoutMs);

// Amplitude of a sine of known frequency in a signal (least squares).
struct SineFit {
    double amplitude = 0;
    double phase = 0;
    double maxResidual = 0;
};
SineFit FitSine(const std::vector<double>& signal, double cyclesPerSample);

struct Spectrum {
    double peakHz = 0;
    double peakDb = 0;
    double worstOtherDb = 0; // highest level outside the peak's main lobe, relative to the peak
};
// Blackman-Harris windowed spectrum of the first 2^k samples of the signal.
Spectrum AnalyseSpectrum(const std::vector<double>& signal, double rate);

// "A → B → {C | D}" from an element following the links downstream, naming only the elements
// of the filter list (helpers crossed over); branches of a tee sorted by name.
QString ChainFrom(GstElement* pipeline, const char* firstName);

} // namespace reelhouse::testing
