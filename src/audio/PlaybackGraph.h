// The playback graph: one GStreamer pipeline for the current audio (or video) file, built per
// AudioFileKind with every element named as the user sees it in the filter list ("SourceAudio",
// "WaveParser", "ParametricEq", "Panswap", "InfTee", "Sample Grabber", ...). Driven on the UI
// thread; the end of stream arrives as the endOfStream signal on the UI thread.
#pragma once

#include "cassette/CassettePaths.h"
#include "cassette/Records.h"

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QtGui/qwindowdefs.h>
#include <memory>

struct _GstBuffer;
struct _GstCaps;
struct _GstElement;

namespace reelhouse {

enum class TransportState : int { None = 0, Stopped = 1, Playing = 2, Paused = 3 };
enum class VuSource : int { Playback = 0, AudioInput = 1, None = 2 };

// The window the video is drawn into (CShowFrame implements it).
class VideoWindow {
public:
    virtual ~VideoWindow() = default;
    virtual WId videoWindowId() = 0;
    virtual QSize videoClientSize() = 0;
    virtual void setVideoShown(bool shown) = 0;
};

// Sound correction's equaliser values as stored in the settings (section equalization).
struct EqualizerSettings {
    int center = 1296578;
    int bandwidth = 36;
    int gain = 0;
};

// Receives every buffer the audio output renders, when it renders it, with its caps: what is
// heard, after the equaliser, Panswap, tape speed, volume and balance, and never a buffer that a
// seek or a stop dropped before it was played. Called on the graph's streaming thread.
class PlayedSamplesTap {
public:
    virtual ~PlayedSamplesTap() = default;
    virtual void playedSamples(_GstBuffer* buffer, _GstCaps* caps) = 0;
};

struct GraphBuildContext {
    // The tee and the sample grabber that feed the deck's VU meters.
    bool meterBranch = false;
    VuSource vuSource = VuSource::Playback;
    VideoWindow* videoWindow = nullptr; // may be null (no video shown)
    EqualizerSettings equalizer;
};

// Why a build could not make the graph it was asked for. A missing second decoder does not end
// the build by itself.
enum class GraphProblem {
    None,
    ParserMissing,        // no parser (or decoder) for the file's kind
    SecondDecoderMissing, // MP3 or WavPack: the decoder after the parser
    SourceMissing,        // the file does not exist or cannot be read
};

struct GraphBuildResult {
    bool usable = false;
    GraphProblem problem = GraphProblem::None;
};

class PlaybackGraph : public QObject {
    Q_OBJECT
public:
    PlaybackGraph();
    ~PlaybackGraph() override;

    // Builds the graph for a native path. The graph is left prerolled and stopped at 0.
    GraphBuildResult BuildPlaybackGraph(const QString& nativePath,
                                        const GraphBuildContext& context);
    void ReleasePlaybackGraph();

    bool usable() const;
    bool channelFilterPresent() const;
    int fileKind() const; // AudioFileKind value, -1 before the first build
    bool pcmMeterFlag() const;
    bool hasGrabber() const;
    bool meterCallbackAttached() const;
    bool hasVideoRenderer() const;
    // No audio output could be opened: the graph plays on its clock, silently.
    bool audioOutputMissing() const;
    // Changes with every build and release.
    quint64 generation() const;

    TransportState QueryTransportState() const;
    // Flushing, accurate; returns once the graph has settled at the new position.
    bool Seek(MediaTime position);
    // In the file's own time whatever the rate; 100-ns units.
    MediaTime CurrentPosition() const;
    MediaTime Duration() const;
    bool Run();
    bool Pause();
    bool Stop();
    bool SetRate(double rate);           // tape speed: pitch follows; applied live
    bool SetVolume(int hundredthsOfDb);  // -10000 = silence
    bool SetBalance(int hundredthsOfDb); // > 0 attenuates the left channel
    void SetChannelMode(int mode);
    void SetMeterCallback(bool on);
    void SetEqualizer(const EqualizerSettings& settings);
    // Sound correction's ApplyEqualizer: 2 when the settings reached the equaliser, 0 when
    // there is none.
    int ApplyEqualizer(const EqualizerSettings& settings);
    // Hands what the audio output renders to `tap` from now on, in this graph and every graph
    // built later, until it is set to null (after which it is never called again). A graph
    // built without the branch for it is built again at the same position; the caller applies
    // its rate, volume, balance and channel mode again. The receiver of the samples is called
    // on a streaming thread.
    void SetPlayedSamplesTap(PlayedSamplesTap* tap);

    // Puts each element's name and a line feed in front of text (reverse enumeration order).
    QString ListGraphFilterNames(const QString& text) const;
    void FitVideo(int width, int height);
    // Asks the video sink to draw the current frame into the window again.
    void ExposeVideo();
    // Where the video is drawn in the window; empty when there is no video.
    QRect videoRectangle() const;

    friend _GstElement* PipelineOf(const PlaybackGraph& graph);

signals:
    // Both arrive on the UI thread, and only from the graph that is current then.
    void endOfStream();
    // Playing could not go on (the file went away or was cut, the output device was lost);
    // detail is GStreamer's own text, for the log.
    void playbackError(const QString& detail);

private:
    Q_INVOKABLE void deliverEndOfStream(quint64 generation);
    Q_INVOKABLE void deliverError(quint64 generation, const QString& detail);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace reelhouse
