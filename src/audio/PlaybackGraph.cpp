#include "audio/PlaybackGraph.h"

#include "audio/GstSupport.h"
#include "audio/PeakingEqualizer.h"
#include "audio/SampleGrabber.h"
#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <functional>
#include <gst/app/gstappsink.h>
#include <gst/video/video.h>
#include <mutex>
#include <optional>
#include <vector>

namespace reelhouse {
namespace {

constexpr GstClockTime kPrerollTimeout = 20 * GST_SECOND;
constexpr int kDurationTimeoutMs = 2000;
constexpr GstClockTime kSeekTimeout = 5 * GST_SECOND;
constexpr GstClockTime kNanosecondsPerMediaUnit = 100;

const char* const kVideoExtensions[] = {
    "AVI", "WMV", "MPEG", "MPG", "VOB",  "FLV", "MP4", "WEBM", "MKV", "DIVX", "ASF", "MPE", "M1V",
    "M2V", "TP",  "TS",   "MTS", "M2TS", "M2T", "RM",  "RMVB", "OGM", "OGV",  "MQV", "MOV"};

bool IsVideoFile(const QString& storedPath) {
    const QStringView extension = ExtensionOf(storedPath);
    return std::any_of(
        std::begin(kVideoExtensions), std::end(kVideoExtensions),
        [&](const char* video) { return ExtensionEquals(extension, QLatin1StringView(video)); });
}

GstElement* AddTo(GstBin* bin, GstElement* element) {
    if (!element)
        return nullptr;
    if (!gst_bin_add(bin, element)) {
        gst_object_unref(element);
        return nullptr;
    }
    return element;
}

GstElement* MakeHelper(const char* factory, const char* name) {
    GstElement* element = MakeElement(factory, name);
    if (element)
        MarkHelper(element);
    return element;
}

void AddGhostPad(GstElement* bin, GstElement* inner, const char* padName) {
    GstPad* target = gst_element_get_static_pad(inner, padName);
    gst_element_add_pad(bin, gst_ghost_pad_new(padName, target));
    gst_object_unref(target);
}

// A bin of elements linked in a row, or null when any factory is missing.
GstElement* MakeChainBin(const char* name, const std::vector<GstElement*>& elements) {
    if (std::find(elements.begin(), elements.end(), nullptr) != elements.end()) {
        for (GstElement* element : elements)
            if (element)
                gst_object_unref(element);
        return nullptr;
    }
    GstElement* bin = gst_bin_new(name);
    GstElement* previous = nullptr;
    for (GstElement* element : elements) {
        gst_bin_add(GST_BIN(bin), element);
        if (previous)
            gst_element_link(previous, element);
        previous = element;
    }
    AddGhostPad(bin, elements.front(), "sink");
    if (GstPad* last = gst_element_get_static_pad(previous, "src")) {
        gst_object_unref(last);
        AddGhostPad(bin, previous, "src");
    }
    return bin;
}

GstElement* SixteenBitPcm(const char* name) {
    GstElement* filter = MakeElement("capsfilter", name);
    if (filter) {
        GstCaps* caps = gst_caps_from_string("audio/x-raw, format=S16LE");
        g_object_set(filter, "caps", caps, nullptr);
        gst_caps_unref(caps);
    }
    return filter;
}

// A queue behind a frame parser, so that while the graph prerolls the parser reads far enough
// ahead to estimate the file's duration (it does so only after a second or more of frames).
GstElement* MakeReadAhead(const char* name) {
    GstElement* queue = MakeElement("queue", name);
    if (queue)
        g_object_set(queue, "max-size-buffers", 0, "max-size-bytes", 0, "max-size-time",
                     guint64(3 * GST_SECOND), nullptr);
    return queue;
}

// An AC3 decoder delivering 16-bit PCM, the one sample format the rest of the chain takes for AC3.
GstElement* MakeAc3Decoder(const char* name, const char* decoderFactory) {
    return MakeChainBin(name, {MakeElement("ac3parse", "parse"), MakeReadAhead("read ahead"),
                               MakeElement(decoderFactory, "decode"),
                               MakeElement("audioconvert", "convert"), SixteenBitPcm("pcm")});
}

// The kind's parser, splitter or decoder after the source, falling back for AC3 and MP3.
GstElement* MakeParser(AudioFileKind kind, bool& fallback) {
    fallback = false;
    GstElement* parser = nullptr;
    switch (kind) {
    case AudioFileKind::Wav:
        return MakeElement("wavparse", "WaveParser");
    case AudioFileKind::Ac3:
        parser = MakeAc3Decoder("AC3Filter", "a52dec");
        if (!parser) {
            fallback = true;
            parser = MakeAc3Decoder("ffdshow Audio Decoder", "avdec_ac3");
        }
        return parser;
    case AudioFileKind::Mp3:
        parser = MakeElement("mpegaudioparse", "MP3Parser");
        if (!parser) {
            fallback = true;
            parser = MakeChainBin("ffdshow Audio Decoder", {MakeElement("mpegaudioparse", "parse"),
                                                            MakeReadAhead("read ahead"),
                                                            MakeElement("avdec_mp3", "decode")});
        }
        return parser;
    case AudioFileKind::WavPack:
        return MakeElement("wavpackparse", "WavPack Audio Splitter");
    case AudioFileKind::Other:
        break;
    }
    return nullptr;
}

// What the parser of each kind delivers, for finding a decoder in its place.
const char* const kStreamCaps[4] = {
    nullptr, nullptr, "audio/mpeg, mpegversion=(int)1, layer=(int)3", "audio/x-wavpack"};

GstElement* MakeSecondDecoder(AudioFileKind kind) {
    if (kind == AudioFileKind::Mp3)
        return MakeElement("mpg123audiodec", "mpg123");
    return MakeElement("wavpackdec", "WavPack Audio Decoder");
}

GstCaps* OutputCapsOf(GstElement* element) {
    GstPad* pad = gst_element_get_static_pad(element, "src");
    if (!pad)
        return nullptr;
    GstCaps* caps = gst_pad_query_caps(pad, nullptr);
    gst_object_unref(pad);
    return caps;
}

// Links upstream to downstream; where their formats cannot meet, puts in a decoder from the
// registry that can. `stream` narrows
// what upstream delivers when its pad says too little before data flows.
bool Connect(GstBin* graph, GstElement* upstream, GstElement* downstream,
             const char* stream = nullptr) {
    if (gst_element_link(upstream, downstream))
        return true;
    GstCaps* caps = stream ? gst_caps_from_string(stream) : OutputCapsOf(upstream);
    if (!caps)
        return false;
    GList* decoders = gst_element_factory_list_get_elements(
        GST_ELEMENT_FACTORY_TYPE_DECODER | GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO, GST_RANK_MARGINAL);
    GList* fitting = gst_element_factory_list_filter(decoders, caps, GST_PAD_SINK, FALSE);
    fitting = g_list_sort(fitting, gst_plugin_feature_rank_compare_func);
    bool linked = false;
    for (GList* item = fitting; item && !linked; item = item->next) {
        auto* factory = GST_ELEMENT_FACTORY(item->data);
        GstElement* decoder =
            AddTo(graph,
                  gst_element_factory_create(factory, gst_element_factory_get_metadata(
                                                          factory, GST_ELEMENT_METADATA_LONGNAME)));
        if (!decoder)
            continue;
        // Decoders may deliver planar samples; a converter makes them what downstream takes.
        GstElement* convert = AddTo(graph, MakeHelper("audioconvert", nullptr));
        linked = convert && gst_element_link_many(upstream, decoder, convert, downstream, nullptr);
        if (!linked) {
            gst_element_unlink(upstream, decoder);
            gst_bin_remove(graph, decoder);
            if (convert)
                gst_bin_remove(graph, convert);
        }
    }
    gst_plugin_feature_list_free(fitting);
    gst_plugin_feature_list_free(decoders);
    gst_caps_unref(caps);
    return linked;
}

// A queue that lets two branches preroll apart but holds no more than the buffer in hand, so that
// a change of volume or balance is heard as soon as without it.
GstElement* MakeOneBufferQueue(const char* name) {
    GstElement* queue = MakeHelper("queue", name);
    if (queue)
        g_object_set(queue, "max-size-buffers", 1u, "max-size-bytes", 0u, "max-size-time",
                     guint64(0), nullptr);
    return queue;
}

// The audio output: volume and balance, conversion to what the sink takes, the sink from
// REELHOUSE_AUDIO_SINK (default autoaudiosink). Behind a tee it starts with its own queue. With
// `played`, what leaves the volume stage is also handed, as it is rendered, to a branch that
// keeps time with the sink (see PlayedSamplesTap).
GstElement* MakeAudioRenderer(bool queued, GstElement** gain, GstElement* played) {
    GstElement* sink = MakeBinFromDescription(
        DescriptionFromEnvironment("REELHOUSE_AUDIO_SINK", "autoaudiosink"), "sink");
    *gain = MakeElement(kGainFactory, "Volume");
    std::vector<GstElement*> elements = {*gain, MakeElement("audioconvert", "convert"),
                                         MakeElement("audioresample", "resample"), sink};
    if (queued)
        elements.insert(elements.begin(), MakeElement("queue", "queue"));
    GstElement* tee = nullptr;
    if (played) {
        tee = MakeHelper("tee", "Played Tee");
        elements.insert(std::find(elements.begin(), elements.end(), *gain) + 1,
                        {tee, MakeOneBufferQueue("Output Queue")});
    }
    GstElement* renderer = MakeChainBin("Audio Renderer", elements);
    if (!renderer) {
        *gain = nullptr;
        if (played)
            gst_object_unref(played);
        return nullptr;
    }
    if (played) {
        GstElement* queue = MakeOneBufferQueue("Played Queue");
        gst_bin_add_many(GST_BIN(renderer), queue, played, nullptr);
        gst_element_link_many(tee, queue, played, nullptr);
    }
    return renderer;
}

// autoaudiosink puts a silent sink of this name in place when no output device can be opened
// (no sound server, no sound card): the graph then runs on its clock and nothing is heard.
bool PlaysIntoNothing(GstElement* renderer) {
    GstElement* fallback = gst_bin_get_by_name(GST_BIN(renderer), "fake-audio-sink");
    if (!fallback)
        return false;
    gst_object_unref(fallback);
    return true;
}

GstElement* MakeVideoRenderer() {
    GstElement* sink = MakeBinFromDescription(
        DescriptionFromEnvironment("REELHOUSE_VIDEO_SINK", "autovideosink"), "sink");
    return MakeChainBin("VMR9",
                        {MakeElement("queue", "queue"), MakeElement("videoconvert", "convert"),
                         MakeElement("videoscale", "scale"), sink});
}

void ForEachChild(GstElement* bin, const std::function<void(GstElement*)>& fn) {
    GstIterator* it = gst_bin_iterate_elements(GST_BIN(bin));
    GValue item = G_VALUE_INIT;
    bool done = false;
    while (!done) {
        switch (gst_iterator_next(it, &item)) {
        case GST_ITERATOR_OK:
            fn(GST_ELEMENT(g_value_get_object(&item)));
            g_value_reset(&item);
            break;
        case GST_ITERATOR_RESYNC:
            gst_iterator_resync(it);
            break;
        default:
            done = true;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(it);
}

QString NameOf(GstElement* element) {
    gchar* name = gst_object_get_name(GST_OBJECT(element));
    const QString text = QString::fromUtf8(name);
    g_free(name);
    return text;
}

} // namespace

struct PlaybackGraph::Impl {
    explicit Impl(PlaybackGraph* owner) : owner(owner) {}

    PlaybackGraph* owner;
    GstElement* pipeline = nullptr;
    // Elements of the graph, owned by the pipeline.
    GstElement* source = nullptr;
    GstElement* parser = nullptr;
    GstElement* secondDecoder = nullptr;
    GstElement* equalizer = nullptr;
    GstElement* channelFilter = nullptr;
    GstElement* speed = nullptr;
    GstElement* tee = nullptr;
    GstElement* grabber = nullptr;
    GstElement* renderer = nullptr;
    GstElement* gain = nullptr;
    GstElement* videoRenderer = nullptr;
    std::mutex dynamicLinking; // the elements above while automatic rendering adds them
    bool visual = false;

    MeterTap tap;
    QRect videoRect;
    std::atomic<guintptr> windowHandle{0};
    std::atomic<quint64> generation{0};
    EqualizerSettings equalizerSettings;
    // What the last build was asked for, to build it again with the played-samples branch.
    QString builtPath;
    GraphBuildContext builtContext;
    // The receiver of the rendered samples; the lock keeps it from going while it is called.
    std::mutex playedLock;
    PlayedSamplesTap* playedTap = nullptr;
    GstElement* playedSink = nullptr;

    bool usable = false;
    bool audioOutputMissing = false;
    bool channelFilterPresent = false;
    int fileKind = -1;
    bool pcmMeterFlag = false;
    TransportState logicalState = TransportState::Stopped;
    mutable MediaTime lastPosition = 0;
    // Where the graph stands prerolled with nothing changed since it got there; a seek to that
    // place would only bring back the buffer already waiting at the sink.
    std::optional<MediaTime> settledAt;

    GraphBuildResult build(const QString& nativePath, const GraphBuildContext& context);
    bool buildFileChain(AudioFileKind kind, const QString& nativePath, GraphProblem& problem);
    bool buildAutomatic(const QString& nativePath);
    GstElement* finishAudio(GstElement* last);
    GstElement* makePlayedSink();
    static GstFlowReturn OnPlayedSample(GstAppSink* sink, gpointer data);
    bool preroll();
    void waitForDuration();
    void readMeterFormat(VuSource vuSource);
    void showVideo(const QString& storedPath, VideoWindow* window);
    void release();
    void refreshPreroll();

    // Takes the pipeline to `state`, which the transport knows as `logical`.
    bool enter(GstState state, TransportState logical) {
        if (!usable || gst_element_set_state(pipeline, state) == GST_STATE_CHANGE_FAILURE)
            return false;
        logicalState = logical;
        settledAt.reset();
        return true;
    }

    // Sets a property of one of the graph's elements while it plays or stands; false when the
    // graph is not usable or lacks the element.
    template <typename T> bool setLive(GstElement* element, const char* property, T value) {
        if (!usable || !element)
            return false;
        g_object_set(element, property, value, nullptr);
        refreshPreroll();
        return true;
    }

    static GstBusSyncReply OnBusMessage(GstBus*, GstMessage* message, gpointer data);
    static void OnPadAdded(GstElement*, GstPad* pad, gpointer data);
    void linkAudioPad(GstPad* pad);
    void linkVideoPad(GstPad* pad);
};

GraphBuildResult PlaybackGraph::Impl::build(const QString& nativePath,
                                            const GraphBuildContext& context) {
    GraphBuildResult result;
    usable = false;
    pcmMeterFlag = false;
    builtPath = nativePath;
    builtContext = context;
    const QString storedPath = StoredPath(nativePath);
    const AudioFileKind kind = AudioFileKindOf(storedPath);
    fileKind = int(kind);
    visual = context.meterBranch;
    equalizerSettings = context.equalizer;
    windowHandle = context.videoWindow ? guintptr(context.videoWindow->videoWindowId()) : 0;
    EnsureGStreamer();

    pipeline = gst_pipeline_new("Filter Graph");
    GstBus* bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, OnBusMessage, this, nullptr);
    gst_object_unref(bus);

    const bool built = kind == AudioFileKind::Other
                           ? buildAutomatic(nativePath)
                           : buildFileChain(kind, nativePath, result.problem);
    if (!built || !preroll()) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        return result;
    }
    usable = true;
    {
        std::lock_guard lock(dynamicLinking);
        audioOutputMissing = renderer && PlaysIntoNothing(renderer);
    }
    logicalState = TransportState::Stopped;
    lastPosition = 0;
    settledAt = 0;
    if (kind == AudioFileKind::Other) {
        showVideo(storedPath, context.videoWindow);
    } else if (context.videoWindow) {
        // The equaliser got its values while the chain was made, before the preroll.
        context.videoWindow->setVideoShown(false);
    }
    readMeterFormat(context.vuSource);
    result.usable = true;
    return result;
}

bool PlaybackGraph::Impl::buildFileChain(AudioFileKind kind, const QString& nativePath,
                                         GraphProblem& problem) {
    GstBin* graph = GST_BIN(pipeline);
    const int k = int(kind);
    channelFilterPresent = false;
    if (kind == AudioFileKind::Wav || kind == AudioFileKind::Ac3) {
        channelFilter = AddTo(graph, MakeElement("panswap", "Panswap"));
        channelFilterPresent = channelFilter != nullptr;
    }
    if (visual)
        tee = AddTo(graph, MakeElement("tee", "InfTee"));

    bool fallback = false;
    GstElement* created = MakeParser(kind, fallback);
    if (!created) {
        problem = GraphProblem::ParserMissing;
        return false;
    }
    if (!(parser = AddTo(graph, created)))
        return false;

    const bool wantsSecond =
        kind == AudioFileKind::WavPack || (kind == AudioFileKind::Mp3 && !fallback);
    if (wantsSecond) {
        secondDecoder = AddTo(graph, MakeSecondDecoder(kind));
        if (!secondDecoder)
            problem = GraphProblem::SecondDecoderMissing;
    }
    if (kind != AudioFileKind::Ac3) {
        equalizer = AddTo(graph, MakeElement(kEqualizerFactory, "ParametricEq"));
        if (!equalizer)
            return false;
        owner->SetEqualizer(equalizerSettings);
    }

    const QFileInfo file(nativePath);
    source = file.isFile() && file.isReadable()
                 ? AddTo(graph, MakeElement("filesrc", "SourceAudio"))
                 : nullptr;
    if (!source) {
        problem = GraphProblem::SourceMissing;
        return false;
    }
    g_object_set(source, "location", QFile::encodeName(nativePath).constData(), nullptr);

    if (!Connect(graph, source, parser))
        return false;
    GstElement* last = parser;
    if (kind == AudioFileKind::Mp3 && !fallback) {
        GstElement* readAhead = AddTo(graph, MakeReadAhead("MP3 Read Ahead"));
        if (!readAhead || !gst_element_link(parser, readAhead))
            return false;
        MarkHelper(readAhead);
        last = readAhead;
    }
    if (secondDecoder) {
        if (!Connect(graph, last, secondDecoder))
            return false;
        last = secondDecoder;
    }
    if (equalizer) {
        if (!Connect(graph, last, equalizer, kStreamCaps[k]))
            return false;
        last = equalizer;
    }
    if (channelFilter) {
        // Panswap takes 8, 16 and 32-bit integers only; the converter passes others over.
        GstElement* convert = AddTo(graph, MakeHelper("audioconvert", "Panswap Converter"));
        if (!convert || !gst_element_link_many(last, convert, channelFilter, nullptr))
            return false;
        last = channelFilter;
    }
    return finishAudio(last) != nullptr;
}

// The common end of every audio chain: the tape-speed stage, the tee with the grabber in the
// visual phase, and the renderer. Returns the renderer, or null when a link failed.
GstElement* PlaybackGraph::Impl::finishAudio(GstElement* last) {
    GstBin* graph = GST_BIN(pipeline);
    speed = AddTo(graph, MakeHelper(kTapeSpeedFactory, "Tape Speed"));
    if (!speed || !gst_element_link(last, speed))
        return nullptr;
    last = speed;
    if (tee) {
        if (!gst_element_link(last, tee))
            return nullptr;
        grabber = AddTo(graph, MakeSampleGrabber(&tap, true));
        if (!grabber || !gst_element_link(tee, grabber))
            return nullptr;
        last = tee;
    }
    renderer = AddTo(graph, MakeAudioRenderer(tee != nullptr, &gain, makePlayedSink()));
    if (!renderer || !gst_element_link(last, renderer))
        return nullptr;
    return renderer;
}

bool PlaybackGraph::Impl::buildAutomatic(const QString& nativePath) {
    // The source is named after the file's stored path; the filter list leaves it out by its
    // ":\".
    const QByteArray name = StoredPath(nativePath).toUtf8();
    source = AddTo(GST_BIN(pipeline), MakeElement("uridecodebin", name.constData()));
    gchar* uri =
        source ? gst_filename_to_uri(QFile::encodeName(nativePath).constData(), nullptr) : nullptr;
    if (!uri)
        return false;
    g_object_set(source, "uri", uri, nullptr);
    g_free(uri);
    g_signal_connect(source, "pad-added", G_CALLBACK(OnPadAdded), this);
    return true;
}

void PlaybackGraph::Impl::OnPadAdded(GstElement*, GstPad* pad, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const QByteArray media = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    gst_caps_unref(caps);
    std::lock_guard lock(self->dynamicLinking);
    if (media.startsWith("audio/") && !self->renderer)
        self->linkAudioPad(pad);
    else if (media.startsWith("video/") && !self->videoRenderer)
        self->linkVideoPad(pad);
}

void PlaybackGraph::Impl::linkAudioPad(GstPad* pad) {
    GstBin* graph = GST_BIN(pipeline);
    GstElement* convert = AddTo(graph, MakeHelper("audioconvert", "Audio Converter"));
    if (!convert)
        return;
    // The tee held back until now joins only when there is audio to split.
    if (visual)
        tee = AddTo(graph, MakeElement("tee", "InfTee"));
    if (!finishAudio(convert))
        return;
    for (GstElement* element : {renderer, grabber, tee, speed, convert})
        if (element)
            gst_element_sync_state_with_parent(element);
    GstPad* sinkPad = gst_element_get_static_pad(convert, "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
}

void PlaybackGraph::Impl::linkVideoPad(GstPad* pad) {
    videoRenderer = AddTo(GST_BIN(pipeline), MakeVideoRenderer());
    if (!videoRenderer)
        return; // plays without its picture
    GstElement* overlay = gst_bin_get_by_interface(GST_BIN(videoRenderer), GST_TYPE_VIDEO_OVERLAY);
    if (overlay) {
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(overlay), "force-aspect-ratio"))
            g_object_set(overlay, "force-aspect-ratio", TRUE, nullptr); // letterbox
        gst_object_unref(overlay);
    }
    gst_element_sync_state_with_parent(videoRenderer);
    GstPad* sinkPad = gst_element_get_static_pad(videoRenderer, "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
}

// The branch that hands rendered buffers to the tap: an appsink keeping time with the clock, so
// that a buffer counts only once it is played (a prerolled buffer a seek drops never does).
GstElement* PlaybackGraph::Impl::makePlayedSink() {
    {
        std::lock_guard lock(playedLock);
        if (!playedTap)
            return nullptr;
    }
    playedSink = MakeHelper("appsink", "Played Samples");
    if (!playedSink)
        return nullptr;
    g_object_set(playedSink, "sync", TRUE, "emit-signals", FALSE, "enable-last-sample", FALSE,
                 "max-buffers", 0u, "drop", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = OnPlayedSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(playedSink), &callbacks, this, nullptr);
    return playedSink;
}

GstFlowReturn PlaybackGraph::Impl::OnPlayedSample(GstAppSink* sink, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    {
        std::lock_guard lock(self->playedLock);
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstCaps* caps = gst_sample_get_caps(sample);
        if (self->playedTap && buffer && caps)
            self->playedTap->playedSamples(buffer, caps);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

bool PlaybackGraph::Impl::preroll() {
    if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return false;
    const GstStateChangeReturn result =
        gst_element_get_state(pipeline, nullptr, nullptr, kPrerollTimeout);
    if (result != GST_STATE_CHANGE_SUCCESS && result != GST_STATE_CHANGE_NO_PREROLL)
        return false;
    {
        std::lock_guard lock(dynamicLinking);
        if (!renderer && !videoRenderer)
            return false;
    }
    waitForDuration();
    return true;
}

// The frame parsers (MP3, AC3) estimate the duration from what they have read ahead, which may
// take them a moment after the first buffer reached the sink. The caller reads the duration
// right after the build (END, the TIME slider), so wait a bounded while until it is known.
void PlaybackGraph::Impl::waitForDuration() {
    gint64 nanoseconds = -1;
    for (int waited = 0; waited < kDurationTimeoutMs; waited += 2) {
        if (gst_element_query_duration(pipeline, GST_FORMAT_TIME, &nanoseconds) && nanoseconds >= 0)
            return;
        g_usleep(2000);
    }
}

void PlaybackGraph::Impl::readMeterFormat(VuSource vuSource) {
    if (!grabber)
        return;
    const GrabbedFormat grabbed = GrabbedFormatOf(grabber);
    if (!grabbed.known)
        return;
    SetCurrentMeterFormat(grabbed.format);
    tap.format.store(grabbed.format);
    pcmMeterFlag = grabbed.pcm;
    owner->SetMeterCallback(vuSource == VuSource::Playback);
}

void PlaybackGraph::Impl::showVideo(const QString& storedPath, VideoWindow* window) {
    if (!window)
        return;
    const bool shown = IsVideoFile(storedPath);
    window->setVideoShown(shown);
    if (shown) {
        const QSize size = window->videoClientSize();
        owner->FitVideo(size.width(), size.height());
    }
}

GstBusSyncReply PlaybackGraph::Impl::OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        // To the UI thread; Qt copies the argument, so nothing of ours crosses the threads.
        QMetaObject::invokeMethod(self->owner, "deliverEndOfStream", Qt::QueuedConnection,
                                  Q_ARG(quint64, self->generation.load()));
        break;
    case GST_MESSAGE_ELEMENT:
        if (gst_is_video_overlay_prepare_window_handle_message(message) && self->windowHandle)
            gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(GST_MESSAGE_SRC(message)),
                                                self->windowHandle.load());
        break;
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        const QString detail = QString::fromUtf8(error ? error->message : "error");
        g_clear_error(&error);
        QMetaObject::invokeMethod(self->owner, "deliverError", Qt::QueuedConnection,
                                  Q_ARG(quint64, self->generation.load()), Q_ARG(QString, detail));
        break;
    }
    default:
        break;
    }
    return GST_BUS_DROP;
}

// A setting changed while not playing must already hold for the buffer waiting at the sink,
// the first one heard on the next run: flush it and preroll again where the graph stands.
void PlaybackGraph::Impl::refreshPreroll() {
    if (!usable || logicalState == TransportState::Playing)
        return;
    settledAt.reset();
    owner->Seek(owner->CurrentPosition());
}

void PlaybackGraph::Impl::release() {
    if (pipeline) {
        tap.attached.store(false);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        GstBus* bus = gst_element_get_bus(pipeline);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(pipeline);
    }
    // Only now that its threads are stopped: an end of stream the graph posted until then
    // carries the generation before this one and is never delivered.
    ++generation;
    pipeline = source = parser = secondDecoder = equalizer = channelFilter = nullptr;
    speed = tee = grabber = renderer = gain = videoRenderer = playedSink = nullptr;
    videoRect = QRect();
    usable = false;
    audioOutputMissing = false;
    channelFilterPresent = false;
    logicalState = TransportState::Stopped;
    lastPosition = 0;
    settledAt.reset();
}

// GStreamer is brought up by the first build, so that a program starting it on another thread
// can make its graph object without waiting for it.
PlaybackGraph::PlaybackGraph() : impl_(std::make_unique<Impl>(this)) {}

PlaybackGraph::~PlaybackGraph() {
    impl_->release();
}

GraphBuildResult PlaybackGraph::BuildPlaybackGraph(const QString& nativePath,
                                                   const GraphBuildContext& context) {
    impl_->release();
    return impl_->build(nativePath, context);
}

void PlaybackGraph::ReleasePlaybackGraph() {
    impl_->release();
}

// An end of stream or an error of a graph released since is not delivered.
void PlaybackGraph::deliverEndOfStream(quint64 generation) {
    if (impl_->generation.load() == generation && impl_->usable)
        emit endOfStream();
}

void PlaybackGraph::deliverError(quint64 generation, const QString& detail) {
    if (impl_->generation.load() == generation && impl_->usable)
        emit playbackError(detail);
}

quint64 PlaybackGraph::generation() const {
    return impl_->generation.load();
}

bool PlaybackGraph::usable() const {
    return impl_->usable;
}

bool PlaybackGraph::channelFilterPresent() const {
    return impl_->channelFilterPresent;
}

int PlaybackGraph::fileKind() const {
    return impl_->fileKind;
}

bool PlaybackGraph::pcmMeterFlag() const {
    return impl_->pcmMeterFlag;
}

bool PlaybackGraph::hasGrabber() const {
    return impl_->grabber != nullptr;
}

bool PlaybackGraph::meterCallbackAttached() const {
    return impl_->grabber && impl_->tap.attached.load();
}

bool PlaybackGraph::audioOutputMissing() const {
    return impl_->audioOutputMissing;
}

bool PlaybackGraph::hasVideoRenderer() const {
    return impl_->videoRenderer != nullptr;
}

TransportState PlaybackGraph::QueryTransportState() const {
    if (!impl_->usable)
        return TransportState::None;
    GstState current = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
    const GstStateChangeReturn result =
        gst_element_get_state(impl_->pipeline, &current, &pending, 0);
    if (result == GST_STATE_CHANGE_FAILURE)
        return TransportState::None;
    // While a change is under way, the state it is going to (an intermediate success).
    const GstState state =
        result == GST_STATE_CHANGE_ASYNC && pending != GST_STATE_VOID_PENDING ? pending : current;
    if (state == GST_STATE_PLAYING)
        return TransportState::Playing;
    if (state == GST_STATE_PAUSED && impl_->logicalState == TransportState::Paused)
        return TransportState::Paused;
    return TransportState::Stopped;
}

bool PlaybackGraph::Seek(MediaTime position) {
    if (!impl_->usable)
        return false;
    position = std::max<MediaTime>(position, 0);
    if (impl_->settledAt == position)
        return true;
    impl_->settledAt.reset();
    if (!gst_element_seek_simple(impl_->pipeline, GST_FORMAT_TIME,
                                 GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                 position * kNanosecondsPerMediaUnit))
        return false;
    const GstStateChangeReturn settled =
        gst_element_get_state(impl_->pipeline, nullptr, nullptr, kSeekTimeout);
    impl_->lastPosition = position;
    // A playing graph moves on from the new place at once.
    if (settled == GST_STATE_CHANGE_SUCCESS && impl_->logicalState != TransportState::Playing)
        impl_->settledAt = position;
    return true;
}

MediaTime PlaybackGraph::CurrentPosition() const {
    if (!impl_->usable)
        return 0;
    gint64 nanoseconds = 0;
    // Between a flush and the next buffer the sinks cannot tell; keep the last answer.
    if (gst_element_query_position(impl_->pipeline, GST_FORMAT_TIME, &nanoseconds) &&
        nanoseconds >= 0)
        impl_->lastPosition = nanoseconds / gint64(kNanosecondsPerMediaUnit);
    return impl_->lastPosition;
}

MediaTime PlaybackGraph::Duration() const {
    if (!impl_->usable)
        return 0;
    gint64 nanoseconds = -1;
    if (!gst_element_query_duration(impl_->pipeline, GST_FORMAT_TIME, &nanoseconds) ||
        nanoseconds < 0)
        return 0;
    return nanoseconds / gint64(kNanosecondsPerMediaUnit);
}

bool PlaybackGraph::Run() {
    return impl_->enter(GST_STATE_PLAYING, TransportState::Playing);
}

bool PlaybackGraph::Pause() {
    return impl_->enter(GST_STATE_PAUSED, TransportState::Paused);
}

// The stopped graph stays prerolled (paused) so that it can still seek and report positions.
bool PlaybackGraph::Stop() {
    return impl_->enter(GST_STATE_PAUSED, TransportState::Stopped);
}

bool PlaybackGraph::SetRate(double rate) {
    return rate > 0 && impl_->setLive(impl_->speed, "rate", std::clamp(rate, 0.05, 20.0));
}

bool PlaybackGraph::SetVolume(int hundredthsOfDb) {
    return impl_->setLive(impl_->gain, "volume", std::clamp(hundredthsOfDb, -10000, 0));
}

bool PlaybackGraph::SetBalance(int hundredthsOfDb) {
    return impl_->setLive(impl_->gain, "balance", std::clamp(hundredthsOfDb, -10000, 10000));
}

void PlaybackGraph::SetChannelMode(int mode) {
    // Only an element that has the property (another "panswap" might not).
    GstElement* filter = impl_->channelFilter;
    if (filter && g_object_class_find_property(G_OBJECT_GET_CLASS(filter), "channel-mode"))
        impl_->setLive(filter, "channel-mode", mode);
}

void PlaybackGraph::SetMeterCallback(bool on) {
    if (impl_->grabber)
        impl_->tap.attached.store(on && impl_->pcmMeterFlag, std::memory_order_release);
}

void PlaybackGraph::SetEqualizer(const EqualizerSettings& settings) {
    ApplyEqualizer(settings);
}

int PlaybackGraph::ApplyEqualizer(const EqualizerSettings& settings) {
    impl_->equalizerSettings = settings;
    if (!impl_->equalizer)
        return 0;
    const EqualizerParameters p = EqualizerParametersFrom(settings);
    g_object_set(impl_->equalizer, "frequency", double(p.centerHz), "bandwidth",
                 double(p.bandwidthSemitones), "gain", double(p.gainDb), nullptr);
    impl_->refreshPreroll();
    return 2;
}

void PlaybackGraph::SetPlayedSamplesTap(PlayedSamplesTap* tap) {
    {
        std::lock_guard lock(impl_->playedLock);
        impl_->playedTap = tap;
    }
    if (!tap || !impl_->usable || impl_->playedSink || !impl_->renderer)
        return;
    // The graph standing now has no branch for it: built again, where it stood.
    const MediaTime position = CurrentPosition();
    const QString path = impl_->builtPath;
    GraphBuildContext context = impl_->builtContext;
    context.equalizer = impl_->equalizerSettings;
    if (BuildPlaybackGraph(path, context).usable)
        Seek(position);
}

QString PlaybackGraph::ListGraphFilterNames(const QString& text) const {
    if (!impl_->pipeline)
        return text;
    QString result = text;
    ForEachChild(impl_->pipeline, [&](GstElement* element) {
        const QString name = NameOf(element);
        // Names made from a file path (":\" as the second and third characters) are skipped.
        if (IsHelper(element) || name.mid(1, 2) == QStringLiteral(":\\"))
            return;
        result = name + QLatin1Char('\n') + result;
    });
    return result;
}

void PlaybackGraph::FitVideo(int width, int height) {
    if (!impl_->videoRenderer)
        return;
    GstPad* pad = gst_element_get_static_pad(impl_->videoRenderer, "sink");
    GstCaps* caps = pad ? gst_pad_get_current_caps(pad) : nullptr;
    GstVideoInfo info;
    const bool known = caps && gst_video_info_from_caps(&info, caps);
    if (caps)
        gst_caps_unref(caps);
    if (pad)
        gst_object_unref(pad);
    if (!known || info.width == 0 || info.height == 0)
        return;
    impl_->videoRect = QRect(0, 0, width, height);
    GstElement* overlay =
        gst_bin_get_by_interface(GST_BIN(impl_->videoRenderer), GST_TYPE_VIDEO_OVERLAY);
    if (overlay) {
        gst_video_overlay_set_render_rectangle(GST_VIDEO_OVERLAY(overlay), 0, 0, width, height);
        gst_object_unref(overlay);
    }
}

void PlaybackGraph::ExposeVideo() {
    if (!impl_->videoRenderer)
        return;
    GstElement* overlay =
        gst_bin_get_by_interface(GST_BIN(impl_->videoRenderer), GST_TYPE_VIDEO_OVERLAY);
    if (overlay) {
        gst_video_overlay_expose(GST_VIDEO_OVERLAY(overlay));
        gst_object_unref(overlay);
    }
}

QRect PlaybackGraph::videoRectangle() const {
    return impl_->videoRect;
}

_GstElement* PipelineOf(const PlaybackGraph& graph) {
    return graph.impl_->pipeline;
}

} // namespace reelhouse
