// The "panswap" element as the player uses it: created by name through the registry, in real
// pipelines (appsrc ! panswap ! appsink, audiotestsrc ! audioconvert ! panswap).
#include "PanswapElement.h"

#include "GstTestSupport.h"
#include "PanswapTransform.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <gmodule.h>
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <vector>

namespace {

using reelhouse::testing::InitGstreamer;
using reelhouse::testing::RunToEnd;
using Bytes = std::vector<uint8_t>;

// Caps as a decoder gives them: more than two channels come with their positions.
std::string rawCaps(const char* format, int channels, int rate = 44100) {
    // Builds caps text in the form
    // "audio/x-raw,format=S16LE,layout=interleaved,rate=44100,channels=2"; the rate defaults to
    // 44100 when the caller gives none.
    std::string caps = std::string("audio/x-raw,format=") + format +
                       ",layout=interleaved,rate=" + std::to_string(rate) +
                       ",channels=" + std::to_string(channels);
    // Stereo and mono caps carry no mask. Wider layouts get one bit per channel from the lowest
    // position up, so 6 channels give (1 << 6) - 1 = 0x3f and 3 channels give 0x7.
    if (channels > 2) {
        char mask[48];
        // 48 bytes holds the mask text even at the widest 64-bit value, and snprintf truncates
        // rather than overruns.
        std::snprintf(mask, sizeof mask, ",channel-mask=(bitmask)0x%llx", (1ull << channels) - 1);
        caps += mask;
    }
    return caps;
}

// appsrc ! panswap ! appsink, the source's caps given.
class Chain {
public:
    // Creates the three elements by factory name. A missing panswap is only reported as a failed
    // expectation, so construction carries on and the later calls get a null element.
    explicit Chain(const std::string& caps) {
        InitGstreamer();
        pipeline = gst_pipeline_new(nullptr);
        src = gst_element_factory_make("appsrc", nullptr);
        panswap = gst_element_factory_make("panswap", nullptr);
        sink = gst_element_factory_make("appsink", nullptr);
        EXPECT_NE(panswap, nullptr) << "panswap is not in the registry";
        GstCaps* srcCaps = gst_caps_from_string(caps.c_str());
        // The appsrc caps are fixed here, so panswap meets exactly these caps when the first
        // buffer flows. A refused format therefore shows up at that point as a bus error.
        g_object_set(src, "caps", srcCaps, "format", GST_FORMAT_TIME, nullptr);
        gst_caps_unref(srcCaps);
        // With sync off, appsink hands each sample on as soon as it arrives instead of holding it
        // against the pipeline clock.
        g_object_set(sink, "sync", FALSE, nullptr);
        // The bin takes the elements' floating references. From here the pipeline owns them, and
        // the four pointers stay valid only as long as it does.
        gst_bin_add_many(GST_BIN(pipeline), src, panswap, sink, nullptr);
        EXPECT_TRUE(gst_element_link_many(src, panswap, sink, nullptr));
        // The change to PLAYING can complete asynchronously. Buffers pushed before it settles wait
        // in appsrc.
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
    }
    // The pipeline is brought to NULL before its last reference is dropped, as GStreamer requires
    // for disposing a running element.
    ~Chain() {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }

    // The int is written to the property unchecked, so values outside the named modes, such as 7
    // or -1, reach the element as they are.
    void setMode(int mode) { g_object_set(panswap, "channel-mode", mode, nullptr); }

    // Pushes a buffer whose memory is exactly the data's length.
    void push(const Bytes& data) {
        // The copy goes into a g_malloc block of exactly the data's size. Any read or write past
        // the end by panswap falls outside the allocation.
        void* memory = g_malloc(data.size());
        std::memcpy(memory, data.data(), data.size());
        // The wrapped buffer takes ownership of the block and frees it with g_free. Pushing it
        // then hands the buffer itself to appsrc.
        GstBuffer* buffer = gst_buffer_new_wrapped(memory, data.size());
        // A fatal assertion here ends only push itself, so a caller goes on to pull and gets
        // nothing.
        ASSERT_EQ(gst_app_src_push_buffer(GST_APP_SRC(src), buffer), GST_FLOW_OK);
    }

    // The next buffer panswap passed on, or nothing when none came.
    std::optional<Bytes> pull() {
        // Returns null when no sample arrives within 30 seconds or the sink is at end of stream. A
        // missing output can cost the test the full wait.
        GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 30 * GST_SECOND);
        if (sample == nullptr)
            return std::nullopt;
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        // The bytes are copied out while mapped, because they belong to the sample, which is
        // released right after.
        gst_buffer_map(buffer, &map, GST_MAP_READ);
        Bytes out(map.data, map.data + map.size);
        gst_buffer_unmap(buffer, &map);
        gst_sample_unref(sample);
        return out;
    }

    // Pairs one pushed buffer with the next pulled one, which assumes panswap passes one output
    // buffer per input buffer.
    std::optional<Bytes> run(const Bytes& data) {
        push(data);
        return pull();
    }

    // The text of the first error on the bus, empty when there was none.
    std::string error() {
        GstBus* bus = gst_element_get_bus(pipeline);
        // Waits up to 5 seconds. Messages of other types that are queued ahead of an error are
        // popped and dropped on the way.
        GstMessage* message = gst_bus_timed_pop_filtered(bus, 5 * GST_SECOND, GST_MESSAGE_ERROR);
        std::string text;
        if (message != nullptr) {
            GError* gerror = nullptr;
            gst_message_parse_error(message, &gerror, nullptr);
            // The message text is copied into the std::string before the GError that owns it is
            // freed.
            text = gerror->message;
            g_error_free(gerror);
            gst_message_unref(message);
        }
        gst_object_unref(bus);
        return text;
    }

    // The element pointers are public so tests can read and set panswap's properties directly.
    // They are owned by the pipeline.
    GstElement* pipeline;
    GstElement* src;
    GstElement* panswap;
    GstElement* sink;
};

// Writes each sample as two little-endian bytes of its two's complement. For example, -3 becomes
// FD FF and 32767 becomes FF 7F.
Bytes le16(std::initializer_list<int> samples) {
    Bytes bytes;
    for (int s : samples) {
        bytes.push_back(uint8_t(s));
        bytes.push_back(uint8_t(s >> 8));
    }
    return bytes;
}

// The cast to uint32_t makes the shifts unsigned, so INT_MIN is written as 00 00 00 80.
Bytes le32(std::initializer_list<int64_t> samples) {
    Bytes bytes;
    for (int64_t s : samples)
        for (int b = 0; b < 4; ++b)
            bytes.push_back(uint8_t(uint32_t(s) >> (8 * b)));
    return bytes;
}

// Each case runs one stereo buffer through a new pipeline. The expected bytes are the whole output
// buffer.
struct StreamCase {
    const char* format;
    int mode;
    Bytes input;
    Bytes expected;
};

TEST(PanswapElement, EveryModeAndWidthThroughAPipeline) {
    // The expected values use truncating halves around the silence point. U8 mono {0, 1} centres
    // to -128 and -127; their sum -255 halves to -127, and adding 128 back gives 1. U8 karaoke
    // {255, 0} gives (-128 - 127) / 2 = -127, so 1. S16 karaoke {32767, -32768} gives -65535 / 2 =
    // -32767. Modes 0, 7 and -1 leave the bytes as they were.
    const StreamCase cases[] = {
        {"U8", 1, {0, 1, 0, 0, 255, 255}, {1, 1, 0, 0, 255, 255}},
        {"U8", 2, {10, 200, 0, 255}, {200, 10, 255, 0}},
        {"U8", 3, {255, 0, 0, 255}, {1, 1, 255, 255}},
        {"U8", 0, {255, 0, 3, 4}, {255, 0, 3, 4}},
        {"U8", 7, {255, 0, 3, 4}, {255, 0, 3, 4}},
        {"S16LE", 1, le16({-3, 0, 32767, 32767}), le16({-1, -1, 32767, 32767})},
        {"S16LE", 2, le16({-32768, 32767, 1, 2}), le16({32767, -32768, 2, 1})},
        {"S16LE", 3, le16({32767, -32768, 5, 5}), le16({-32767, -32767, 0, 0})},
        {"S16LE", 7, le16({32767, -32768, 5, 6}), le16({32767, -32768, 5, 6})},
        {"S32LE", 1, le32({-1, 1, INT_MAX, INT_MAX}), le32({0, 0, INT_MAX, INT_MAX})},
        {"S32LE", 2, le32({INT_MIN, INT_MAX}), le32({INT_MAX, INT_MIN})},
        {"S32LE", 3, le32({INT_MAX, INT_MIN, INT_MIN, INT_MAX}),
         le32({-INT_MAX, -INT_MAX, INT_MAX, INT_MAX})},
        {"S32LE", -1, le32({INT_MAX, INT_MIN}), le32({INT_MAX, INT_MIN})},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh pipeline, so no mode or negotiated state carries over from the
        // case before it.
        Chain chain(rawCaps(c.format, 2));
        chain.setMode(c.mode);
        EXPECT_EQ(chain.run(c.input), c.expected) << c.format << " mode " << c.mode;
    }
}

// The unnamed mode 7 is read back from the property as it was set, and the stereo audio passes
// through untouched.
TEST(PanswapElement, ModeSevenIsStoredAndPassesAudio) {
    Chain chain(rawCaps("S16LE", 2));
    chain.setMode(7);
    int mode = 0;
    g_object_get(chain.panswap, "channel-mode", &mode, nullptr);
    EXPECT_EQ(mode, 7);
    const Bytes input = le16({100, -200, 300, -400});
    EXPECT_EQ(chain.run(input), input);
}

// Two separate pipelines each swap the channels once. The second one's output must match the
// original bytes.
TEST(PanswapElement, ChangeTwiceGivesTheStreamBack) {
    const Bytes input = le16({1, 2, -3, 4, 32767, -32768});
    Chain first(rawCaps("S16LE", 2));
    first.setMode(PANSWAP_MODE_CHANGE);
    auto swapped = first.run(input);
    ASSERT_TRUE(swapped);
    Chain second(rawCaps("S16LE", 2));
    second.setMode(PANSWAP_MODE_CHANGE);
    EXPECT_EQ(second.run(*swapped), input);
}

TEST(PanswapElement, MonoAndMultichannelPassUnchangedInEveryMode) {
    for (const char* format : {"U8", "S16LE", "S32LE"}) {
        for (int channels : {1, 3, 6}) {
            for (int mode : {0, 1, 2, 3, 7}) {
                // 240 bytes is a whole number of frames for every channel count and width here (6
                // × 4 × 10). The 37i + 11 pattern keeps neighbouring samples different, so any
                // rewrite would show.
                Bytes input(6 * 4 * 10);
                for (size_t i = 0; i < input.size(); ++i)
                    input[i] = uint8_t(i * 37 + 11);
                Chain chain(rawCaps(format, channels));
                chain.setMode(mode);
                EXPECT_EQ(chain.run(input), input)
                    << format << " channels " << channels << " mode " << mode;
            }
        }
    }
}

// The same input goes through three modes in turn. Change swaps {-3, 0} to {0, -3}. Mono halves -3
// to -1 and 30 to 15. Stereo returns the input.
TEST(PanswapElement, ModeChangeTakesEffectFromTheNextBuffer) {
    Chain chain(rawCaps("S16LE", 2));
    const Bytes input = le16({-3, 0, 10, 20});
    chain.setMode(PANSWAP_MODE_CHANGE);
    EXPECT_EQ(chain.run(input), le16({0, -3, 20, 10}));
    chain.setMode(PANSWAP_MODE_MONO);
    EXPECT_EQ(chain.run(input), le16({-1, -1, 15, 15}));
    chain.setMode(PANSWAP_MODE_STEREO);
    EXPECT_EQ(chain.run(input), input);
}

// Each buffer comes out rewritten entirely in one mode, however the mode changes meanwhile.
// Sets the mode back and forth from its own thread, as the window thread does during playback,
// until it goes out of scope.
class ModeToggler {
public:
    // The thread starts at construction and alternates CHANGE on even passes with MONO on odd
    // ones. It yields between sets so the streaming thread gets to run.
    explicit ModeToggler(Chain& chain)
        : thread([this, &chain] {
              for (int i = 0; !done; ++i) {
                  chain.setMode(i % 2 ? PANSWAP_MODE_MONO : PANSWAP_MODE_CHANGE);
                  std::this_thread::yield();
              }
          }) {}
    // Stops the loop and joins before the thread object goes away. The toggler must be declared
    // after its Chain so it is destroyed first.
    ~ModeToggler() {
        done = true;
        thread.join();
    }

private:
    // Declared before the thread, so members are initialised in that order and the flag holds
    // false before the loop first reads it.
    std::atomic<bool> done{false};
    std::thread thread;
};

TEST(PanswapElement, ModeNeverChangesInsideABuffer) {
    Chain chain(rawCaps("S16LE", 2));
    chain.setMode(PANSWAP_MODE_MONO);
    Bytes input;
    // The 1024 identical frames {100, -50} give distinct results per mode. Mono turns every sample
    // into 25, and change turns each frame into {-50, 100}.
    for (int i = 0; i < 1024; ++i) {
        Bytes frame = le16({100, -50});
        input.insert(input.end(), frame.begin(), frame.end());
    }
    constexpr int buffers = 100;
    ModeToggler toggler(chain);
    // All buffers are pushed while the toggler runs, so mode changes land between and during the
    // buffers' passage through panswap.
    for (int i = 0; i < buffers; ++i)
        chain.push(input);
    int monoBuffers = 0, changeBuffers = 0;
    for (int i = 0; i < buffers; ++i) {
        auto out = chain.pull();
        ASSERT_TRUE(out) << "buffer " << i;
        std::vector<int16_t> samples(out->size() / 2);
        std::memcpy(samples.data(), out->data(), out->size());
        const bool allMono =
            std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 25; });
        bool allChange = true;
        for (size_t s = 0; s < samples.size(); s += 2)
            allChange = allChange && samples[s] == -50 && samples[s + 1] == 100;
        ASSERT_TRUE(allMono || allChange) << "buffer " << i << " mixes modes";
        monoBuffers += allMono;
        changeBuffers += allChange;
    }
    // Each buffer that passed the check above adds exactly one to the two counts, so their sum
    // equals the number pushed.
    EXPECT_EQ(monoBuffers + changeBuffers, buffers);
}

TEST(PanswapElement, TrailingPartialFrameBufferIsNotOverrun) {
    Chain chain(rawCaps("S16LE", 2));
    chain.setMode(PANSWAP_MODE_KARAOKE);
    // Two whole stereo frames (8 bytes) followed by 3 loose bytes, fewer than the 4 a frame needs.
    Bytes input = le16({0, 10, 0, -10});
    input.push_back(0x7F);
    input.push_back(0x01);
    input.push_back(0x02);
    // Karaoke halves right minus left: {0, 10} gives 5 for both channels and {0, -10} gives -5.
    // The 3 trailing bytes must come out unchanged.
    Bytes expected = le16({5, 5, -5, -5});
    expected.insert(expected.end(), {0x7F, 0x01, 0x02});
    EXPECT_EQ(chain.run(input), expected);
}

TEST(PanswapElement, RefusesOtherSampleFormatsAtNegotiation) {
    // Covers 24-bit, float, big-endian, signed 8-bit and unsigned 16-bit samples, plus the
    // accepted S16LE in non-interleaved layout.
    const std::string refused[] = {
        rawCaps("S24LE", 2),
        rawCaps("S24_32LE", 2),
        rawCaps("F32LE", 2),
        rawCaps("F64LE", 2),
        rawCaps("S16BE", 2),
        rawCaps("S8", 2),
        rawCaps("U16LE", 2),
        "audio/x-raw,format=S16LE,layout=non-interleaved,rate=44100,channels=2",
    };
    for (const auto& caps : refused) {
        Chain chain(caps);
        chain.push(Bytes(48, 0));
        // The bus error is read first, with its 5-second wait. The pull that follows must find no
        // buffer that slipped through.
        EXPECT_FALSE(chain.error().empty()) << caps;
        EXPECT_FALSE(chain.pull()) << caps;
    }
}

TEST(PanswapElement, PadTemplatesAcceptExactlyEightSixteenAndThirtyTwoBitPcm) {
    InitGstreamer();
    GstElement* panswap = gst_element_factory_make("panswap", nullptr);
    ASSERT_NE(panswap, nullptr);
    // The element is unlinked, so each pad's caps query reflects only what panswap itself accepts.
    for (const char* padName : {"sink", "src"}) {
        GstPad* pad = gst_element_get_static_pad(panswap, padName);
        GstCaps* accepted = gst_pad_query_caps(pad, nullptr);
        for (const char* format : {"U8", "S16LE", "S32LE"}) {
            // Five channels at 8000 Hz with a channel mask must still intersect, so the accepted
            // caps are not limited to stereo or one rate.
            GstCaps* caps = gst_caps_from_string(rawCaps(format, 5, 8000).c_str());
            EXPECT_TRUE(gst_caps_can_intersect(accepted, caps)) << padName << " " << format;
            gst_caps_unref(caps);
        }
        for (const char* format : {"S24LE", "S24_32LE", "F32LE", "F64LE", "S16BE", "S32BE"}) {
            GstCaps* caps = gst_caps_from_string(rawCaps(format, 2).c_str());
            EXPECT_FALSE(gst_caps_can_intersect(accepted, caps)) << padName << " " << format;
            gst_caps_unref(caps);
        }
        gst_caps_unref(accepted);
        gst_object_unref(pad);
    }
    gst_object_unref(panswap);
}

// Returns an empty string only when parsing gave no error and RunToEnd gave an empty result. A
// parse error's text takes precedence, even when a pipeline was still built.
std::string runLaunch(const std::string& description) {
    InitGstreamer();
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    std::string result;
    if (error != nullptr) {
        result = error->message;
        g_error_free(error);
    }
    if (pipeline != nullptr) {
        std::string run = RunToEnd(pipeline);
        if (result.empty())
            result = run;
        gst_object_unref(pipeline);
    }
    return result;
}

TEST(PanswapElement, NegotiatesWithAudioconvertForEveryChannelMode) {
    // The capsfilter fixes stereo and the format after audioconvert. Every mode is then checked
    // with every accepted width.
    for (int mode : {0, 1, 2, 3}) {
        for (const char* format : {"U8", "S16LE", "S32LE"}) {
            const std::string description =
                "audiotestsrc num-buffers=5 ! audioconvert ! audio/x-raw,channels=2,format=" +
                std::string(format) + " ! panswap channel-mode=" + std::to_string(mode) +
                " ! fakesink";
            EXPECT_EQ(runLaunch(description), "") << description;
        }
    }
    // Left to itself audioconvert settles on a format panswap takes.
    EXPECT_EQ(runLaunch("audiotestsrc num-buffers=5 ! audio/x-raw,format=F32LE ! audioconvert ! "
                        "panswap channel-mode=3 ! fakesink"),
              "");
}

// The first pipeline gives panswap float with nothing to convert it. The second forces 24-bit
// after the converter. Both must end with a non-empty result.
TEST(PanswapElement, RefusesFloatAndTwentyFourBitFromAudiotestsrc) {
    for (const char* description :
         {"audiotestsrc num-buffers=5 ! audio/x-raw,format=F32LE ! panswap ! fakesink",
          "audiotestsrc num-buffers=5 ! audioconvert ! audio/x-raw,format=S24LE ! panswap ! "
          "fakesink"})
        EXPECT_NE(runLaunch(description), "") << description;
}

// The persistence entry points as a program that does not link the plugin finds them.
class PanswapModule : public ::testing::Test {
protected:
    void SetUp() override {
        InitGstreamer();
        // Loads the plugin by registry name and opens its shared library as a GModule, finding the
        // entry points by symbol name. G_MODULE_BIND_LOCAL keeps those symbols out of the global
        // namespace.
        GstPlugin* plugin = gst_plugin_load_by_name("Panswap");
        ASSERT_NE(plugin, nullptr);
        // The filename string belongs to the plugin, so the module is opened before the plugin
        // reference is dropped.
        module = g_module_open(gst_plugin_get_filename(plugin), G_MODULE_BIND_LOCAL);
        gst_object_unref(plugin);
        ASSERT_NE(module, nullptr);
        ASSERT_TRUE(g_module_symbol(module, PANSWAP_ELEMENT_SAVE, (gpointer*)&save));
        ASSERT_TRUE(g_module_symbol(module, PANSWAP_ELEMENT_LOAD, (gpointer*)&load));
        ASSERT_TRUE(g_module_symbol(module, PANSWAP_ELEMENT_IS_DIRTY, (gpointer*)&isDirty));
    }
    void TearDown() override {
        // A failed assertion in SetUp can leave the module null, and TearDown still runs, so the
        // close is guarded.
        if (module != nullptr)
            g_module_close(module);
    }

    GModule* module = nullptr;
    // The three pointers stay null unless SetUp finds every symbol.
    PanswapElementSave save = nullptr;
    PanswapElementLoad load = nullptr;
    PanswapElementIsDirty isDirty = nullptr;
};

TEST_F(PanswapModule, DirtyAfterEveryModeChangeUntilAClearingSave) {
    GstElement* panswap = gst_element_factory_make("panswap", nullptr);
    ASSERT_NE(panswap, nullptr);
    // Dirty reads S_OK and clean reads S_FALSE. Only a save with a clearing flag of 1 resets a
    // changed mode to clean.
    EXPECT_EQ(isDirty(panswap), PANSWAP_S_FALSE);
    g_object_set(panswap, "channel-mode", 2, nullptr);
    EXPECT_EQ(isDirty(panswap), PANSWAP_S_OK);
    uint8_t stream[PANSWAP_PERSIST_SIZE_MAX];
    EXPECT_EQ(save(panswap, stream, sizeof stream, 0), PANSWAP_S_OK);
    EXPECT_EQ(isDirty(panswap), PANSWAP_S_OK);
    EXPECT_EQ(save(panswap, stream, sizeof stream, 1), PANSWAP_S_OK);
    EXPECT_EQ(isDirty(panswap), PANSWAP_S_FALSE);
    gst_object_unref(panswap);
}

TEST_F(PanswapModule, ASavedElementLoadedIntoANewOneStartsInStereo) {
    GstElement* first = gst_element_factory_make("panswap", nullptr);
    g_object_set(first, "channel-mode", 3, nullptr);
    uint8_t stream[PANSWAP_PERSIST_SIZE_MAX];
    ASSERT_EQ(save(first, stream, sizeof stream, 1), PANSWAP_S_OK);

    GstElement* second = gst_element_factory_make("panswap", nullptr);
    // The load succeeds, yet the new element keeps mode 0 and stays clean, so mode 3 does not
    // travel through the stream.
    EXPECT_EQ(load(second, stream, sizeof stream), PANSWAP_S_OK);
    int mode = -1;
    g_object_get(second, "channel-mode", &mode, nullptr);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(isDirty(second), PANSWAP_S_FALSE);

    // Replaces the low byte of the first UTF-16 character with a letter, which the loader rejects
    // as format.
    stream[0] = 'x';
    EXPECT_EQ(load(second, stream, sizeof stream), PANSWAP_E_INVALID_FILE_FORMAT);
    gst_object_unref(first);
    gst_object_unref(second);
}

TEST_F(PanswapModule, OtherElementsAreRefused) {
    GstElement* identity = gst_element_factory_make("identity", nullptr);
    uint8_t stream[PANSWAP_PERSIST_SIZE_MAX];
    // An element of another type and a null element both get E_POINTER from every entry point.
    EXPECT_EQ(save(identity, stream, sizeof stream, 1), PANSWAP_E_POINTER);
    EXPECT_EQ(load(identity, stream, sizeof stream), PANSWAP_E_POINTER);
    EXPECT_EQ(isDirty(identity), PANSWAP_E_POINTER);
    EXPECT_EQ(isDirty(nullptr), PANSWAP_E_POINTER);
    gst_object_unref(identity);
}

} // namespace
