// The transport on real playback graphs: generated WAV files played in real time into a
// synchronised fakesink, the 100 ms tick on the event loop.
#include "EngineFixture.h"
#include "audio/GstSupport.h"
#include "cassette/CassetteReference.h"

#include <QElapsedTimer>
#include <gst/gst.h>
#include <mutex>

namespace reelhouse::testing {
namespace {

class TransportTest : public EngineTest {
protected:
    // Side A: a0 6 s (END 5.5 s), a1 5 s (BEGINNING 0.5 s); side B: b0 1 s.
    void writeTwoFileSide() {
        folder.writeCassette({{"a0.wav", 6.0}, {"a1.wav", 5.0}}, {{"b0.wav", 1.0}});
        folder.writeCommands("a0.wav", {-1, 55, {}});
        folder.writeCommands("a1.wav", {5, -1, {}});
    }
    Engine& loaded(WorkPhase phase = WorkPhase::PlaybackTest) {
        Engine& e = engine(phase);
        EXPECT_TRUE(e.load(folder.cassetteStored()));
        return e;
    }
    // A skip that ran out of the side: stopped at the position, and the deck told that playback
    // ended (the dubbing dialog is not).
    static void expectSkipEndedPlayback(const Engine& e, MediaTime position) {
        EXPECT_EQ(e.position(), position);
        EXPECT_EQ(e.transportState(), TransportState::Stopped);
        EXPECT_FALSE(e.transport.timerRunning());
        EXPECT_EQ(e.views.deck.count("playbackEnded"), 1);
        EXPECT_EQ(e.views.dubbingNotices, 0);
    }
    // Pulls what the capture sink renders into output until it has played past streamTime.
    static bool PlayedPast(GstElement* capture, CapturedAudio& output, GstClockTime streamTime) {
        return WaitUntil(
            [&] {
                while (PullInto(capture, output, 0)) {
                }
                return !output.streamTimes.empty() && output.streamTimes.back().second > streamTime;
            },
            4000);
    }
    // Puts the stopped transport at a position on the current file.
    static void placeAt(Engine& e, MediaTime position) {
        e.transport.ShowPosition(position);
        ASSERT_EQ(e.position(), position);
    }
};

TEST(TransportMapping, ValuesOntoTheGraph) {
    EXPECT_NEAR(RateForPitch(400), 1.3195, 1e-4);
    EXPECT_NEAR(RateForPitch(-400), 0.7579, 1e-4);
    EXPECT_EQ(RateForPitch(0), 1.0);
    EXPECT_EQ(RateForPitch(263), double(std::exp2(0.263f)));
    const std::pair<int, int> volumes[] = {{1, 0},         {0, 0},          {-600, -600},
                                           {-2999, -2999}, {-3000, -10000}, {-5000, -10000}};
    for (const auto& [slider, graph] : volumes) {
        EXPECT_EQ(GraphVolume(slider), graph) << slider;
    }
    EXPECT_EQ(ChannelButtonFor(0), 0);
    EXPECT_EQ(ChannelButtonFor(1), 1);
    EXPECT_EQ(ChannelButtonFor(2), 2);
    EXPECT_EQ(ChannelButtonFor(3), 2);
    // Width 230: 15-pixel margins, 200 pixels of travel.
    EXPECT_EQ(TimeSliderClickValue(600, 115, 230), 300);
    EXPECT_EQ(TimeSliderClickValue(600, 5, 230), 0);
    EXPECT_EQ(TimeSliderClickValue(600, 229, 230), 600);
    EXPECT_EQ(TimeSliderClickValue(600, 16, 230), 3);
    EXPECT_FALSE(TimeSliderClickValue(600, 10, 30).has_value());
}

TEST_F(TransportTest, EndBelowDurationStopsAndRewindsOneTickAfterPassingIt) {
    folder.writeCassette({{"a0.wav", 3.0}}, {{"b0.wav", 1.0}});
    folder.writeCommands("a0.wav", {5, 15, {}});
    Engine& e = loaded();
    placeAt(e, Seconds(1.2));
    MediaTime lastPlayingPosition = 0;
    e.transport.Play();
    ASSERT_TRUE(e.transport.timerRunning());
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (e.transportState() == TransportState::Playing) {
                lastPlayingPosition = e.position();
            }
            return e.views.deck.contains("playbackEnded");
        },
        3000));
    EXPECT_EQ(e.transportState(), TransportState::Stopped);
    EXPECT_GT(lastPlayingPosition, Seconds(1.5));
    EXPECT_LT(lastPlayingPosition, Seconds(1.6) + Seconds(0.15));
    ExpectStoppedNear(e, Seconds(0.5));
    EXPECT_EQ(e.views.timeValue(), 5);
    EXPECT_EQ(e.views.timeText, "0:00:00.5");
    EXPECT_FALSE(e.transport.timerRunning());
    EXPECT_EQ(e.views.deck.count("playbackEnded"), 1);
    EXPECT_EQ(e.views.dubbingNotices, 1);
}

TEST_F(TransportTest, PlayCloseToTheEndRestartsFromZero) {
    folder.writeCassette({{"a0.wav", 2.0}}, {{"b0.wav", 1.0}});
    folder.writeCommands("a0.wav", {5, -1, {}});
    Engine& e = loaded();
    e.state.graph.Seek(e.state.graph.Duration() - 500'000);
    e.transport.Play();
    EXPECT_EQ(e.transportState(), TransportState::Playing);
    EXPECT_LT(e.position(), Seconds(0.3)); // from 0, not from BEGINNING
    e.transport.Stop();
    EXPECT_FALSE(e.transport.timerRunning());
}

TEST_F(TransportTest, SkipBackAcrossAFileBoundary) {
    writeTwoFileSide();
    Engine& e = loaded();
    e.transport.SelectAudioFile(1);
    ASSERT_EQ(e.state.currentAudioFile, 1);
    EXPECT_EQ(e.position(), Seconds(0.5)); // a file starts at its BEGINNING

    // "< 5 sec" 2 s after BEGINNING of the second file: 3 s before END of the first.
    placeAt(e, Seconds(2.5));
    e.transport.SkipBack(kSkip5Seconds);
    EXPECT_EQ(e.state.currentAudioFile, 0);
    EXPECT_EQ(e.views.selectedAudioFile, 0);
    EXPECT_EQ(e.position(), Seconds(2.5));
    EXPECT_EQ(e.views.timeValue(), 25);
    EXPECT_EQ(e.transport.lastSliderTenths(), 25);
    EXPECT_EQ(e.transportState(), TransportState::Stopped);

    // The same while playing keeps playing.
    e.transport.SelectAudioFile(1);
    placeAt(e, Seconds(2.5));
    e.transport.Play();
    e.transport.SkipBack(kSkip5Seconds);
    EXPECT_EQ(e.state.currentAudioFile, 0);
    EXPECT_EQ(e.transportState(), TransportState::Playing);
    EXPECT_TRUE(e.transport.timerRunning());
    EXPECT_GE(e.position(), Seconds(2.5));
    EXPECT_LT(e.position(), Seconds(2.5) + Seconds(0.3));
    EXPECT_FALSE(e.views.deck.contains("playbackEnded"));
    e.transport.Stop();
}

TEST_F(TransportTest, SkipBackOnTheFirstFileStopsAtBeginningAsEndOfPlayback) {
    writeTwoFileSide();
    folder.writeCommands("a0.wav", {10, 55, {}});
    Engine& e = loaded();
    placeAt(e, Seconds(3.0));
    e.transport.Play();
    e.transport.SkipBack(kSkip5Seconds);
    EXPECT_EQ(e.state.currentAudioFile, 0);
    expectSkipEndedPlayback(e, Seconds(1.0));
}

TEST_F(TransportTest, SkipForwardAcrossFilesAndPastTheLastOne) {
    writeTwoFileSide();
    Engine& e = loaded();
    // 2 s before END of the first file, "5 sec >" lands 3 s after BEGINNING of the second.
    placeAt(e, Seconds(3.5));
    e.transport.Play();
    e.transport.SkipForward(kSkip5Seconds);
    EXPECT_EQ(e.state.currentAudioFile, 1);
    EXPECT_EQ(e.transportState(), TransportState::Playing);
    EXPECT_GE(e.position(), Seconds(3.5));
    EXPECT_LT(e.position(), Seconds(3.5) + Seconds(0.3));
    EXPECT_FALSE(e.views.deck.contains("playbackEnded"));

    // From the last file, a skip past END lands 0.5 s before END, stopped.
    e.transport.Stop();
    placeAt(e, Seconds(1.0));
    e.transport.Play();
    e.transport.SkipForward(kSkip3Minutes);
    expectSkipEndedPlayback(e, MediaTime(e.state.end) * kMediaTimePerTenth - Seconds(0.5));
}

TEST_F(TransportTest, RewindReturnsToBeginningOfTheSidesFirstFile) {
    writeTwoFileSide();
    folder.writeCommands("a0.wav", {7, 55, {}});
    Engine& e = loaded();
    e.transport.SelectAudioFile(1);
    placeAt(e, Seconds(2.0));
    e.transport.Play();
    e.transport.Rewind();
    EXPECT_EQ(e.state.currentAudioFile, 0);
    EXPECT_EQ(e.views.selectedAudioFile, 0);
    EXPECT_EQ(e.position(), Seconds(0.7));
    EXPECT_EQ(e.transportState(), TransportState::Stopped);
    EXPECT_FALSE(e.transport.timerRunning());

    placeAt(e, Seconds(4.0));
    e.transport.Rewind();
    EXPECT_EQ(e.position(), Seconds(0.7));
    EXPECT_EQ(e.views.timeValue(), 7);
    EXPECT_EQ(e.views.timeText, "0:00:00.7");
}

// What an appsink renders (prerolled buffers are not rendered), pulled on its streaming thread.
class RenderedBuffers {
public:
    explicit RenderedBuffers(GstElement* appsink) : appsink_(appsink) {
        g_object_set(appsink_, "emit-signals", TRUE, nullptr);
        handler_ =
            g_signal_connect(appsink_, "new-sample", G_CALLBACK(&RenderedBuffers::rendered), this);
    }
    ~RenderedBuffers() { g_signal_handler_disconnect(appsink_, handler_); }
    CapturedAudio audio() {
        std::lock_guard lock(mutex_);
        return audio_;
    }

private:
    static GstFlowReturn rendered(GstElement* appsink, RenderedBuffers* self) {
        std::lock_guard lock(self->mutex_);
        PullInto(appsink, self->audio_, 0);
        return GST_FLOW_OK;
    }

    GstElement* appsink_;
    gulong handler_ = 0;
    std::mutex mutex_;
    CapturedAudio audio_;
};

// REWIND while playing stops the graph before it goes back: nothing from the BEGINNING reaches
// the output on the way, and the graph stands exactly at the BEGINNING (a flush seek on a running
// graph plays on from its new place until the stop arrives).
TEST_F(TransportTest, RewindWhilePlayingSendsNothingFromTheBeginningToTheOutput) {
    setSink(CaptureSinkDescription(true, 0));
    folder.writeCassette({{"a0.wav", 6.0}}, {{"b0.wav", 1.0}});
    folder.writeCommands("a0.wav", {5, -1, {}});
    Engine& e = loaded();
    GstElement* capture = FindCaptureSink(PipelineOf(e.state.graph));
    ASSERT_NE(capture, nullptr);
    placeAt(e, Seconds(3.0));
    e.transport.Play();
    CapturedAudio played;
    ASSERT_TRUE(PlayedPast(capture, played, GstClockTime(3'200'000'000)));
    CapturedAudio renderedDuringRewind;
    {
        RenderedBuffers rendered(capture);
        e.transport.Rewind();
        renderedDuringRewind = rendered.audio();
    }
    gst_object_unref(capture);
    EXPECT_EQ(e.position(), Seconds(0.5));
    EXPECT_EQ(e.transportState(), TransportState::Stopped);
    for (const auto& [frame, streamTime] : renderedDuringRewind.streamTimes)
        EXPECT_GE(streamTime, GstClockTime(3'000'000'000)) << "rendered from " << streamTime;
}

TEST_F(TransportTest, AdvancesToTheNextFileAndKeepsPlaying) {
    writeTwoFileSide();
    folder.writeCommands("a0.wav", {-1, 20, {}});
    Engine& e = loaded(WorkPhase::PitchAdjust);
    placeAt(e, Seconds(1.5));
    e.transport.Play();
    // A command recorded while playing is saved before the next file is loaded.
    e.transport.WriteTimedCommand(CommandFunction::Volume, -1500);
    ASSERT_TRUE(WaitUntil([&] { return e.state.currentAudioFile == 1; }, 3000));
    EXPECT_EQ(e.transportState(), TransportState::Playing);
    EXPECT_TRUE(e.transport.timerRunning());
    EXPECT_EQ(e.views.selectedAudioFile, 1);
    const CommandFileData saved = folder.readCommands("a0.wav");
    ASSERT_EQ(saved.commands.size(), 1);
    EXPECT_EQ(saved.commands[0].value, -1500);
    EXPECT_EQ(saved.end, 20);
    e.transport.Stop();
}

TEST_F(TransportTest, AnErrorWhilePlayingStopsKeepsTheWorkAndTellsOnce) {
    writeTwoFileSide();
    Engine& e = loaded(WorkPhase::IndexCreation);
    e.state.index.append(Item(Seconds(0.5), "kept"));
    e.state.indexModified = true;
    e.transport.Play();
    ASSERT_EQ(e.transportState(), TransportState::Playing);
    // What a source reports when its file was cut or removed, twice, as elements often do.
    GstElement* pipeline = PipelineOf(e.state.graph);
    for (int i = 0; i < 2; ++i) {
        GError* error = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, "cut");
        gst_element_post_message(pipeline, gst_message_new_error(GST_OBJECT(pipeline), error, ""));
        g_error_free(error);
    }
    ASSERT_TRUE(WaitUntil([&] { return !messages.texts().isEmpty(); }, 3000));
    WaitUntil([] { return false; }, 200); // a second message would arrive by now
    EXPECT_EQ(messages.texts(), QStringList{kPlaybackErrorMessage});
    EXPECT_NE(e.transportState(), TransportState::Playing);
    EXPECT_FALSE(e.transport.timerRunning());
    EXPECT_EQ(e.views.closeRequests, 0);
    EXPECT_FALSE(e.state.loadErrorReported);
    ASSERT_TRUE(e.loader.SaveCurrentWork());
    const QList<IndexItem> saved = folder.readIndex("a0.wav");
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].artist, "kept");
}

// Every audio output autoaudiosink could choose from.
QStringList AudioOutputFactories() {
    EnsureGStreamer();
    GList* sinks = gst_element_factory_list_get_elements(
        GST_ELEMENT_FACTORY_TYPE_SINK | GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO, GST_RANK_MARGINAL);
    QStringList names;
    for (GList* sink = sinks; sink; sink = sink->next)
        names << QString::fromUtf8(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(sink->data)));
    gst_plugin_feature_list_free(sinks);
    return names;
}

TEST_F(TransportTest, WithoutAnAudioOutputTheFirstPlaySaysSoAndTheClockRuns) {
    writeTwoFileSide();
    setSink("autoaudiosink");
    HiddenFactories noOutputs(AudioOutputFactories());
    Engine& e = loaded(WorkPhase::PlaybackTest);
    ASSERT_TRUE(e.state.graph.audioOutputMissing());
    const MediaTime start = e.position();
    e.transport.Play();
    EXPECT_EQ(messages.texts(), QStringList{kNoAudioOutputMessage});
    EXPECT_TRUE(WaitUntil([&] { return e.position() >= start + Seconds(0.3); }, 3000))
        << "the position runs on the silent clock";
    e.transport.Stop();
    e.transport.Play();
    EXPECT_EQ(messages.texts().size(), 1) << "said once";
    e.transport.Stop();
}

TEST_F(TransportTest, AnOpenedAudioOutputIsNotMissing) {
    writeTwoFileSide();
    Engine& e = loaded(WorkPhase::PlaybackTest);
    EXPECT_FALSE(e.state.graph.audioOutputMissing());
    e.transport.Play();
    EXPECT_TRUE(messages.texts().isEmpty());
    e.transport.Stop();
}

// Plays side A to its end in a reverse mode and watches what follows.
class ReverseModeTest : public TransportTest {
protected:
    void SetUp() override {
        TransportTest::SetUp();
        folder.writeCassette({{"a0.wav", 1.0}}, {{"b0.wav", 1.0}});
    }
    Engine& playSideAToItsEnd(ReverseMode mode, WorkPhase phase) {
        Engine& e = engine(phase);
        e.state.settings.reverse = mode;
        EXPECT_TRUE(e.load(folder.cassetteStored()));
        placeAt(e, Seconds(0.6));
        e.transport.Play();
        return e;
    }
};

TEST_F(ReverseModeTest, AOrBRewindsAndEndsPlayback) {
    for (WorkPhase phase : {WorkPhase::PlaybackTest, WorkPhase::IndexCreation}) {
        // In IndexCreation every reverse mode counts as "A / B".
        const ReverseMode mode =
            phase == WorkPhase::IndexCreation ? ReverseMode::AToB : ReverseMode::AB;
        Engine& e = playSideAToItsEnd(mode, phase);
        ASSERT_TRUE(WaitUntil([&] { return e.views.deck.contains("playbackEnded"); }, 3000));
        EXPECT_EQ(e.state.currentSide, 0);
        EXPECT_EQ(e.transportState(), TransportState::Stopped);
        ExpectStoppedNear(e, 0);
        EXPECT_FALSE(e.transport.timerRunning());
        EXPECT_EQ(e.views.dubbingNotices, 1);
        engines.clear();
    }
}

TEST_F(ReverseModeTest, AToBPlaysOnWithSideBThenStopsOnSideA) {
    Engine& e = playSideAToItsEnd(ReverseMode::AToB, WorkPhase::PlaybackTest);
    bool leftPlaying = false;
    ASSERT_TRUE(WaitUntil(
        [&] {
            leftPlaying = leftPlaying || e.transportState() != TransportState::Playing;
            return e.state.currentSide == 1;
        },
        3000));
    EXPECT_FALSE(leftPlaying);
    EXPECT_EQ(e.transportState(), TransportState::Playing);
    EXPECT_TRUE(e.transport.timerRunning());
    EXPECT_EQ(e.views.markedSide, 1);
    EXPECT_EQ(e.views.sideTitle, "B面");
    EXPECT_TRUE(e.views.deck.contains("refreshUnlessIndexList"));
    EXPECT_FALSE(e.views.deck.contains("playbackEnded"));

    ASSERT_TRUE(WaitUntil([&] { return e.views.deck.contains("playbackEnded"); }, 3000));
    EXPECT_EQ(e.state.currentSide, 0);
    EXPECT_EQ(e.views.markedSide, 0);
    EXPECT_EQ(e.transportState(), TransportState::Stopped);
    EXPECT_EQ(e.position(), 0);
    EXPECT_EQ(e.views.dubbingNotices, 1);
}

TEST_F(ReverseModeTest, ContAlternatesSidesUntilStopped) {
    Engine& e = playSideAToItsEnd(ReverseMode::Cont, WorkPhase::PlaybackTest);
    ASSERT_TRUE(WaitUntil([&] { return e.state.currentSide == 1; }, 3000));
    EXPECT_EQ(e.transportState(), TransportState::Playing);
    ASSERT_TRUE(WaitUntil([&] { return e.state.currentSide == 0; }, 3000));
    EXPECT_EQ(e.transportState(), TransportState::Playing);
    EXPECT_FALSE(e.views.deck.contains("playbackEnded"));
    e.transport.Stop();
    EXPECT_FALSE(e.transport.timerRunning());
}

TEST_F(TransportTest, VolumeCommandIsAppliedByTheFirstTickAtOrBeyondItsTime) {
    folder.writeCassette({{"a0.wav", 3.0}}, {{"b0.wav", 1.0}});
    const MediaTime commandTime = Seconds(1.0);
    folder.writeCommands("a0.wav", {-1, -1, {{CommandFunction::Volume, commandTime, -1000}}});
    Engine& e = loaded();
    placeAt(e, Seconds(0.4));
    std::optional<MediaTime> appliedAt;
    e.views.onSetLevel = [&](LevelSlider slider, int value) {
        if (slider == LevelSlider::Volume && value == -1000 && !appliedAt) {
            appliedAt = e.position();
        }
    };
    e.transport.Play();
    ASSERT_TRUE(WaitUntil([&] { return appliedAt.has_value(); }, 3000));
    RecordProperty("volume_applied_after_command_ms", int((*appliedAt - commandTime) / 10'000));
    EXPECT_GE(*appliedAt, commandTime);
    // One tick is 100 ms; allow for the timer's lateness on a busy machine.
    EXPECT_LT(*appliedAt, commandTime + Seconds(0.1) + Seconds(0.06));
    EXPECT_EQ(e.views.levelTexts[LevelSlider::Volume], "-1000");
    EXPECT_EQ(e.transport.nextCommand(), 1);
    e.transport.Stop();
}

// The peak of every 5 ms block of captured output, by the block's position in the file.
std::vector<std::pair<MediaTime, float>> BlockPeaks(const CapturedAudio& audio) {
    std::vector<std::pair<MediaTime, float>> peaks;
    const std::size_t block = std::size_t(audio.rate) / 200;
    for (std::size_t b = 0; b < audio.streamTimes.size(); ++b) {
        const auto [first, time] = audio.streamTimes[b];
        const std::size_t end =
            b + 1 < audio.streamTimes.size() ? audio.streamTimes[b + 1].first : audio.frames();
        for (std::size_t frame = first; frame + block <= end; frame += block) {
            float peak = 0;
            for (std::size_t i = frame * audio.channels; i < (frame + block) * audio.channels;
                 ++i) {
                peak = std::max(peak, std::abs(audio.samples[i]));
            }
            const GstClockTime at =
                time + gst_util_uint64_scale_int(frame - first, GST_SECOND, audio.rate);
            peaks.emplace_back(MediaTime(at / 100), peak);
        }
    }
    return peaks;
}

float PeakBetween(const std::vector<std::pair<MediaTime, float>>& peaks, MediaTime from,
                  MediaTime to) {
    float peak = 0;
    for (const auto& [time, value] : peaks) {
        if (time >= from && time < to) {
            peak = std::max(peak, value);
        }
    }
    return peak;
}

TEST_F(TransportTest, VolumeCommandChangesTheOutputSamplesWithinOneTickOfItsTime) {
    setSink(CaptureSinkDescription(true, 0));
    folder.writeCassette({{"a0.wav", 0}}, {{"b0.wav", 1.0}});
    WriteWav(folder.native("a0.wav"), 2.5, 44100);
    const MediaTime commandTime = Seconds(1.0);
    folder.writeCommands("a0.wav", {-1, -1, {{CommandFunction::Volume, commandTime, -1000}}});
    Engine& e = loaded();
    GstElement* capture = FindCaptureSink(PipelineOf(e.state.graph));
    ASSERT_NE(capture, nullptr);
    placeAt(e, Seconds(0.5));
    CapturedAudio prerolled;
    while (PullInto(capture, prerolled, 0)) {
    }
    CapturedAudio output;
    e.transport.Play();
    ASSERT_TRUE(PlayedPast(capture, output, GstClockTime(1'600'000'000)));
    e.transport.Stop();
    gst_object_unref(capture);
    const std::vector<std::pair<MediaTime, float>> peaks = BlockPeaks(output);

    // The default volume (-600) before, -1000 after: 4 dB less.
    const float before = PeakBetween(peaks, Seconds(0.6), commandTime);
    const float after = PeakBetween(peaks, Seconds(1.4), Seconds(1.6));
    ASSERT_GT(before, 0.05f);
    EXPECT_NEAR(after / before, std::pow(10.0, -400 / 2000.0), 0.01);
    const float middle = (before + after) / 2;
    MediaTime changed = -1;
    for (const auto& [time, peak] : peaks) {
        if (time >= Seconds(0.6) && peak < middle) {
            changed = time;
            break;
        }
    }
    ASSERT_GE(changed, 0);
    RecordProperty("volume_change_after_command_ms", int((changed - commandTime) / 10'000));
    EXPECT_GE(changed, commandTime);
    // One tick of 100 ms, the buffer on its way to the sink, and the timer's lateness.
    EXPECT_LT(changed, commandTime + Seconds(0.1) + Seconds(0.1));
}

TEST_F(TransportTest, ChannelChangeWithShiftIsRecordedAsKaraoke) {
    folder.writeCassette({{"a0.wav", 2.0}}, {{"b0.wav", 1.0}});
    Engine& e = loaded(WorkPhase::PitchAdjust);
    placeAt(e, Seconds(0.8));
    keys.shift = true;
    e.transport.OnChannelButton(2);
    keys.shift = false;
    e.transport.OnChannelButton(2);
    keys.shift = true;
    e.transport.OnChannelButton(1); // Shift matters for CHANGE only
    ASSERT_EQ(e.state.commands.size(), 3);
    const int values[] = {3, 2, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(e.state.commands[i].function, CommandFunction::ChannelMode);
        EXPECT_EQ(e.state.commands[i].time, Seconds(0.8));
        EXPECT_EQ(e.state.commands[i].value, values[i]);
    }
    EXPECT_EQ(e.views.commandRows.size(), 3);
    e.transport.SyncToPosition(Seconds(0.8));
    EXPECT_EQ(e.views.channelButton, 1);
}

TEST_F(TransportTest, CommandsOfEqualTimeKeepTheirOrderAndTheLaterWins) {
    folder.writeCassette({{"a0.wav", 2.0}}, {{"b0.wav", 1.0}});
    Engine& e = loaded(WorkPhase::PitchAdjust);
    placeAt(e, Seconds(1.05));
    e.transport.WriteTimedCommand(CommandFunction::Volume, -100);
    e.transport.WriteTimedCommand(CommandFunction::Volume, -200);
    // Same tenth, earlier time: before both, in the list and in the view alike.
    placeAt(e, Seconds(1.01));
    e.transport.WriteTimedCommand(CommandFunction::Pitch, 50);
    placeAt(e, Seconds(0.5));
    e.transport.WriteTimedCommand(CommandFunction::Balance, 600);

    const QList<TimedCommand> expected = {
        {CommandFunction::Balance, Seconds(0.5), 600},
        {CommandFunction::Pitch, Seconds(1.01), 50},
        {CommandFunction::Volume, Seconds(1.05), -100},
        {CommandFunction::Volume, Seconds(1.05), -200},
    };
    EXPECT_EQ(e.state.commands, expected);
    EXPECT_EQ(e.views.commandRows, expected);

    e.transport.SyncToPosition(Seconds(1.05));
    EXPECT_EQ(e.views.levels[LevelSlider::Volume], -200);
    EXPECT_EQ(e.views.levels[LevelSlider::Pitch], 50);
    EXPECT_EQ(e.views.levels[LevelSlider::Balance], 600);
    EXPECT_EQ(e.transport.nextCommand(), 4);
    e.transport.SyncToPosition(Seconds(1.0));
    EXPECT_EQ(e.views.levels[LevelSlider::Volume], -600);
    EXPECT_EQ(e.views.levels[LevelSlider::Pitch], 0);
    EXPECT_EQ(e.transport.nextCommand(), 1);

    ASSERT_TRUE(e.loader.SaveCurrentWork());
    const CommandFileData saved = folder.readCommands("a0.wav");
    EXPECT_EQ(saved.commands, expected);
}

TEST_F(TransportTest, DeletingACommandKeepsTheNextCommandInPlace) {
    folder.writeCassette({{"a0.wav", 2.0}}, {{"b0.wav", 1.0}});
    folder.writeCommands("a0.wav", {-1,
                                    -1,
                                    {{CommandFunction::Volume, Seconds(0.2), -100},
                                     {CommandFunction::Volume, Seconds(0.4), -200},
                                     {CommandFunction::Volume, Seconds(1.5), -300}}});
    Engine& e = loaded(WorkPhase::PitchAdjust);
    placeAt(e, Seconds(0.5));
    ASSERT_EQ(e.transport.nextCommand(), 2);
    e.transport.DeleteCommand(1);
    EXPECT_EQ(e.state.commands.size(), 2);
    EXPECT_EQ(e.views.commandRows.size(), 2);
    EXPECT_EQ(e.transport.nextCommand(), 1);
    EXPECT_EQ(e.views.levels[LevelSlider::Volume], -100);
}

TEST_F(TransportTest, BeginningAndEndButtons) {
    folder.writeCassette({{"a0.wav", 2.0}}, {{"b0.wav", 1.0}});
    Engine& e = loaded(WorkPhase::PitchAdjust);
    ASSERT_EQ(e.state.end, 20);
    ScrollTime(e, ScrollCode::ThumbPosition, 15);
    e.transport.WriteBeginning();
    EXPECT_EQ(e.state.beginning, 15);
    EXPECT_EQ(e.views.beginningText, "0:00:01.5");
    EXPECT_EQ(e.views.selectionBegin, 15);

    // The TIME slider stays inside BEGINNING...END, so END cannot go below BEGINNING.
    ScrollTime(e, ScrollCode::ThumbPosition, 10);
    EXPECT_EQ(e.views.timeValue(), 15);
    e.transport.WriteEnd();
    EXPECT_EQ(messages.texts(), QStringList{kEndBeforeBeginningMessage});
    EXPECT_EQ(e.state.end, 20);

    ScrollTime(e, ScrollCode::ThumbPosition, 18);
    e.transport.WriteEnd();
    EXPECT_EQ(e.state.end, 18);
    EXPECT_EQ(e.views.endText, "0:00:01.8");
    EXPECT_EQ(e.views.selectionEnd, 18);
    e.transport.WriteBeginning();
    EXPECT_EQ(messages.texts(),
              QStringList({kEndBeforeBeginningMessage, kBeginningAfterEndMessage}));
    EXPECT_EQ(e.state.beginning, 15);

    e.transport.ResetBeginning();
    EXPECT_EQ(e.state.beginning, 0);
    EXPECT_EQ(e.views.timeValue(), 18); // the thumb is not before BEGINNING: it stays
    e.transport.ResetEnd();
    EXPECT_EQ(e.state.end, 20);

    // END moved before the thumb pulls the thumb and the position along.
    e.transport.SetEnd(12);
    EXPECT_EQ(e.views.timeValue(), 12);
    EXPECT_EQ(e.position(), Seconds(1.2));
    EXPECT_EQ(e.views.timeText, "0:00:01.2");
    // BEGINNING after the thumb likewise.
    e.transport.SetBeginning(5, false);
    ScrollTime(e, ScrollCode::ThumbPosition, 6);
    e.transport.SetBeginning(8, false);
    EXPECT_EQ(e.views.timeValue(), 8);
    EXPECT_EQ(e.position(), Seconds(0.8));

    // Both values go to the command file.
    ASSERT_TRUE(e.loader.SaveCurrentWork());
    const CommandFileData saved = folder.readCommands("a0.wav");
    EXPECT_EQ(saved.beginning, 8);
    EXPECT_EQ(saved.end, 12);
}

TEST_F(TransportTest, TimeSliderClampsAndJumpsToTheClickedPoint) {
    folder.writeCassette({{"a0.wav", 2.0}}, {{"b0.wav", 1.0}});
    folder.writeCommands("a0.wav", {5, 15, {{CommandFunction::Pitch, Seconds(0.9), 120}}});
    Engine& e = loaded();
    struct Case {
        ScrollCode code;
        int value;
        std::optional<Transport::PageClick> click;
        int expect;
    };
    const Case cases[] = {
        {ScrollCode::ThumbPosition, 19, std::nullopt, 15},
        {ScrollCode::ThumbPosition, 2, std::nullopt, 5},
        {ScrollCode::LineDown, 12, std::nullopt, 12},
        {ScrollCode::PageDown, 14, Transport::PageClick{115, 230}, 10}, // middle of 0...20
        {ScrollCode::PageUp, 3, Transport::PageClick{0, 230}, 5},       // 0, clamped
        {ScrollCode::PageDown, 17, std::nullopt, 15},                   // outside: page step
    };
    for (const Case& c : cases) {
        ScrollTime(e, c.code, c.value, c.click);
        EXPECT_EQ(e.views.timeValue(), c.expect);
        EXPECT_EQ(e.position(), MediaTime(c.expect) * kMediaTimePerTenth);
        EXPECT_EQ(e.transport.lastSliderTenths(), c.expect);
        EXPECT_EQ(e.views.levels[LevelSlider::Pitch], c.expect >= 9 ? 120 : 0);
    }

    // Dragging seeks and sets the tracking flag but applies no commands until released.
    ScrollTime(e, ScrollCode::ThumbPosition, 5);
    ScrollTime(e, ScrollCode::ThumbTrack, 11);
    EXPECT_TRUE(e.transport.tracking());
    EXPECT_EQ(e.position(), Seconds(1.1));
    EXPECT_EQ(e.views.timeText, "0:00:01.1");
    EXPECT_EQ(e.views.levels[LevelSlider::Pitch], 0);
    EXPECT_EQ(e.transport.lastSliderTenths(), 5);
    ScrollTime(e, ScrollCode::ThumbPosition, 11);
    EXPECT_FALSE(e.transport.tracking());
    EXPECT_EQ(e.views.levels[LevelSlider::Pitch], 120);
}

TEST_F(TransportTest, LevelSlidersApplyTheirMappingAndShowTheirValue) {
    folder.writeCassette({{"a0.wav", 2.0}}, {{"b0.wav", 1.0}});
    Engine& e = loaded(WorkPhase::PitchAdjust);
    e.transport.OnLevelSliderScroll(LevelSlider::Pitch, ScrollCode::ThumbTrack, 263);
    EXPECT_TRUE(e.transport.tracking());
    EXPECT_EQ(e.views.levelTexts[LevelSlider::Pitch], "263");
    e.transport.OnLevelSliderScroll(LevelSlider::Pitch, ScrollCode::ThumbPosition, 263);
    EXPECT_FALSE(e.transport.tracking());
    e.transport.OnLevelSliderScroll(LevelSlider::Volume, ScrollCode::LineDown, -2999);
    EXPECT_EQ(e.views.levelTexts[LevelSlider::Volume], "-2999");
    e.transport.WriteTimedCommand(CommandFunction::Volume, -2999);
    EXPECT_EQ(e.state.commands.size(), 1);

    e.transport.SetResetVolume(-300);
    e.transport.ResetVolume();
    EXPECT_EQ(e.views.levels[LevelSlider::Volume], -300);
    EXPECT_EQ(e.views.levelTexts[LevelSlider::Volume], "-300");
    e.transport.ResetPitch();
    EXPECT_EQ(e.views.levels[LevelSlider::Pitch], 0);
    e.transport.CenterBalance();
    EXPECT_EQ(e.views.levels[LevelSlider::Balance], 0);
}

TEST_F(TransportTest, WithoutAGraphNothingHappensAndLabelsAreEmpty) {
    Engine& e = engine();
    e.transport.Play();
    e.transport.SkipForward(kSkip5Seconds);
    e.transport.WriteTimedCommand(CommandFunction::Volume, -100);
    e.transport.WriteBeginning();
    e.transport.SetBeginning(3, true);
    ScrollTime(e, ScrollCode::ThumbPosition, 3);
    e.transport.SyncToPosition(0);
    e.transport.Rewind();
    EXPECT_FALSE(e.transport.timerRunning());
    EXPECT_TRUE(e.state.commands.isEmpty());
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(e.views.beginningText, "");
    EXPECT_EQ(e.views.timeText, "");
    EXPECT_EQ(e.views.levelTexts[LevelSlider::Volume], "");
    // Without a cassette a side button only clears itself.
    EXPECT_FALSE(e.transport.SelectSide(1));
    EXPECT_EQ(e.views.markedSide, -1);
    EXPECT_EQ(e.views.closeRequests, 0);
}

TEST_F(TransportTest, SideAndFileChangesSaveTheWorkFirst) {
    folder.writeCassette({{"a0.wav", 2.0}, {"a1.wav", 2.0}}, {{"b0.wav", 1.0}});
    Engine& e = loaded(WorkPhase::IndexCreation);
    IndexItem item;
    item.time = Seconds(0.5);
    item.title = QStringLiteral("曲");
    e.state.index.append(item);
    e.state.indexModified = true;
    e.transport.SelectAudioFile(1);
    EXPECT_EQ(e.state.currentAudioFile, 1);
    QList<IndexItem> items = folder.readIndex("a0.wav");
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].title, "曲");

    e.state.index.append(item);
    e.state.indexModified = true;
    ASSERT_TRUE(e.transport.SelectSide(1));
    EXPECT_EQ(e.state.currentSide, 1);
    EXPECT_EQ(e.state.currentAudioFile, 0);
    EXPECT_EQ(e.views.audioFileNames, QStringList{"b0.wav"});
    EXPECT_EQ(folder.readIndex("a1.wav").size(), 1);
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(TransportTest, FailureOnAnotherFileSavesFirstThenEndsTheProgram) {
    folder.writeCassette({{"a0.wav", 2.0}, {"gone.wav", 0}}, {{"gone.wav", 0}});
    for (bool side : {false, true}) {
        SCOPED_TRACE(side ? "side" : "file");
        messages.shown.clear();
        QFile::remove(folder.commandNative("a0.wav"));
        Engine& e = loaded(WorkPhase::PitchAdjust);
        placeAt(e, Seconds(0.3));
        e.transport.WriteTimedCommand(CommandFunction::Pitch, 40);
        if (side) {
            EXPECT_FALSE(e.transport.SelectSide(1));
        } else {
            e.transport.SelectAudioFile(1);
        }
        EXPECT_TRUE(e.state.loadErrorReported);
        EXPECT_EQ(e.views.closeRequests, 1);
        // A side change adds no message of its own to the graph's; a file change always
        // shows the loading message.
        ASSERT_FALSE(messages.texts().isEmpty());
        if (side) {
            EXPECT_EQ(messages.texts().size(), 1);
        } else {
            EXPECT_EQ(messages.texts().last(), kLoadFailureMessage);
        }
        // The work of the file left was written before.
        const CommandFileData saved = folder.readCommands("a0.wav");
        ASSERT_EQ(saved.commands.size(), 1);
        EXPECT_EQ(saved.commands[0].value, 40);
        // And nothing is written after the failure.
        const QByteArray before = ReadBytes(folder.commandNative("a0.wav"));
        EXPECT_TRUE(e.loader.SaveAndCloseCassette());
        EXPECT_EQ(ReadBytes(folder.commandNative("a0.wav")), before);
        engines.clear();
    }
}

} // namespace
} // namespace reelhouse::testing
