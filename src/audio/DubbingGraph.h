// The dubbing graph: what the computer plays, written into a WAV file by the "wavdest" element.
// It records either the default capture source (the monitor of the default output, or
// REELHOUSE_AUDIO_SOURCE) or, directly, the samples the playback graph plays (see
// PlayedSamplesTap). Failures come back as values; the window tells the user.
#pragma once

#include "audio/PlaybackGraph.h"

#include <QString>
#include <cstdint>
#include <mutex>

struct _GstElement;

namespace reelhouse {

// The four ways building the graph can fail, numbered as the user is told them.
enum class DubbingBuildError : int {
    None = 0,
    Graph = 1,         // the pipeline itself
    CaptureDevice = 2, // no capture source could be made or opened
    Writer = 3,        // "Wav Dest" or "File Writer" missing, or the path not taken
    Connection = 4,    // the source cannot be connected through the writer into the file
};

// The capture source the dubbing records when REELHOUSE_AUDIO_SOURCE does not name one: the
// monitor of the sound server's default output.
QByteArray DefaultDubbingSourceDescription();

class DubbingGraph : public PlayedSamplesTap {
public:
    DubbingGraph();
    ~DubbingGraph() override;
    DubbingGraph(const DubbingGraph&) = delete;
    DubbingGraph& operator=(const DubbingGraph&) = delete;

    // Records the capture source into the WAV file at nativePath. With mixLevel, the source's
    // volume is set to 100 % (where it has one; otherwise ignored).
    DubbingBuildError Build(const QString& nativePath, bool mixLevel);
    // Records the samples handed to playedSamples() into the WAV file, in the format of the
    // first samples (later ones are converted to it).
    DubbingBuildError BuildDirect(const QString& nativePath);

    bool Run();
    // Direct recording: digital silence of the given length, before the first played samples
    // when none came yet, else after the last.
    void AddSilence(int milliseconds);
    // Ends the recording so that the file is complete: the end of the stream goes through the
    // writer, which then writes the header's sizes. Waits at most timeoutMs for it; false when
    // it did not arrive in time or the graph was not running.
    bool Stop(int timeoutMs = 5000);
    void Release();

    bool built() const { return pipeline_ != nullptr; }
    bool running() const { return running_; }
    bool direct() const { return direct_; }
    // The mix-level flag: a copy of "maximum recording level" when the graph was built.
    bool mixLevelFlag = false;

    // PlayedSamplesTap (streaming thread of the playback graph).
    void playedSamples(_GstBuffer* buffer, _GstCaps* caps) override;

    friend _GstElement* PipelineOf(const DubbingGraph& graph);

private:
    DubbingBuildError fail(DubbingBuildError error);
    bool startBuild(bool direct);
    DubbingBuildError finishBuild(const QString& nativePath, const char* caps);
    void pushLocked(_GstBuffer* buffer);
    void pushSilenceLocked(std::int64_t frames);
    void setCapsLocked(_GstCaps* caps);

    _GstElement* pipeline_ = nullptr;
    _GstElement* source_ = nullptr;
    _GstElement* format_ = nullptr; // the direct recording's capsfilter (the first format)
    bool direct_ = false;
    bool running_ = false;

    // Direct recording: what reaches the appsrc, under the lock.
    std::mutex lock_;
    _GstCaps* currentCaps_ = nullptr; // of the last samples pushed
    int rate_ = 0;
    int bytesPerFrame_ = 0;
    std::uint64_t timePushed_ = 0; // ns of samples pushed, for the buffers' times
    int pendingSilenceMs_ = 0;     // asked for before the first samples
    bool ended_ = false;
};

} // namespace reelhouse
