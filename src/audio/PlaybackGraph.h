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

class QPainter;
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

struct GraphBuildContext {
    WorkPhase phase = WorkPhase::PitchAdjust;
    VuSource vuSource = VuSource::Playback;
    VideoWindow* videoWindow = nullptr; // may be null (no video shown)
    EqualizerSettings equalizer;
};

class PlaybackGraph : public QObject {
    Q_OBJECT
public:
    PlaybackGraph();
    ~PlaybackGraph() override;

    // Builds the graph for a native path; returns the usable flag. Sets loadErrorReported when
    // it has shown a message of its own. The graph is left prerolled and stopped at 0.
    bool BuildPlaybackGraph(const QString& nativePath, const GraphBuildContext& context,
                            bool& loadErrorReported);
    void ReleasePlaybackGraph();

    bool usable() const;
    bool channelFilterPresent() const;
    int fileKind() const; // AudioFileKind value, -1 before the first build
    bool pcmMeterFlag() const;
    bool hasGrabber() const;
    bool meterCallbackAttached() const;
    bool hasVideoRenderer() const;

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

    // Puts each element's name and a line feed in front of text (reverse enumeration order).
    QString ListGraphFilterNames(const QString& text) const;
    void FitVideo(int width, int height);
    // Repaints the video into the window and paints the client area outside the video black
    // (all of it when there is no video).
    void PaintVideoWindow(QPainter& painter, const QRect& clientArea);
    QRect videoRectangle() const;

    friend _GstElement* PipelineOf(const PlaybackGraph& graph);

signals:
    void endOfStream();

private:
    Q_INVOKABLE void deliverEndOfStream(quint64 generation);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace reelhouse
