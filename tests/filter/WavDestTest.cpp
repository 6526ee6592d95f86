// The "wavdest" element writing real WAV files through filesink.
#include "GstTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

using reelhouse::testing::InitGstreamer;
using reelhouse::testing::RunToEnd;

// valid is set only when both the format and data chunks were found, and the data fits in the
// file.
struct WavHeader {
    quint16 formatTag = 0, channels = 0, bitsPerSample = 0;
    quint32 rate = 0, dataBytes = 0;
    bool valid = false;
};

// Walks the RIFF chunks: "RIFF" size "WAVE", then "fmt " and "data" in whatever order.
WavHeader readWav(const QByteArray& file) {
    WavHeader header;
    // The readers do not check bounds themselves, so every use below first checks the offset
    // against the file size.
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(file.constData() + at); };
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(file.constData() + at); };
    // The RIFF size counts everything after its own field, which is the file length minus 8.
    if (file.size() < 12 || file.left(4) != "RIFF" || file.mid(8, 4) != "WAVE" ||
        u32(4) != quint32(file.size() - 8))
        return header;
    bool haveFormat = false, haveData = false;
    for (qsizetype at = 12; at + 8 <= file.size();) {
        const QByteArray id = file.mid(at, 4);
        const quint32 size = u32(at + 4);
        // Within the format chunk, the tag is at +8, the channels at +10 and the rate at +12. The
        // bits per sample are at +22, after the byte rate and the block align.
        if (id == "fmt " && size >= 16 && at + 8 + 16 <= file.size()) {
            header.formatTag = u16(at + 8);
            header.channels = u16(at + 10);
            header.rate = u32(at + 12);
            header.bitsPerSample = u16(at + 22);
            haveFormat = true;
        } else if (id == "data") {
            header.dataBytes = size;
            // The data chunk counts only when its declared size fits within the file.
            haveData = at + 8 + qsizetype(size) <= file.size();
        }
        // Odd-sized chunks carry one pad byte, so a 5-byte chunk moves the next one 14 bytes on.
        at += 8 + size + (size & 1);
    }
    header.valid = haveFormat && haveData;
    return header;
}

TEST(WavDest, WritesAValidWavWithEverySample) {
    struct Case {
        const char* format;
        int channels, rate, bits, formatTag;
    } cases[] = {
        {"S16LE", 2, 44100, 16, 1},
        {"U8", 1, 8000, 8, 1},
        {"S32LE", 2, 48000, 32, 1},
        {"S16LE", 6, 22050, 16, 0xFFFE}, // extensible beyond stereo
    };
    const int buffers = 7, samplesPerBuffer = 441;
    for (const auto& c : cases) {
        InitGstreamer();
        QTemporaryDir dir;
        // The name has non-ASCII characters and a space, and is passed to filesink as UTF-8. The
        // directory is removed at the end of each pass.
        const QString path = dir.filePath(QStringLiteral("ダビング 1.wav"));
        const std::string description =
            "audiotestsrc num-buffers=" + std::to_string(buffers) +
            " samplesperbuffer=" + std::to_string(samplesPerBuffer) +
            " ! audio/x-raw,format=" + c.format + ",channels=" + std::to_string(c.channels) +
            ",rate=" + std::to_string(c.rate) + " ! wavdest ! filesink name=out";
        GError* error = nullptr;
        GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
        // The message is streamed only on failure, when the error is non-null.
        ASSERT_EQ(error, nullptr) << error->message;
        GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
        // Setting the location as a property keeps the space and non-ASCII characters out of the
        // launch text.
        g_object_set(out, "location", path.toUtf8().constData(), nullptr);
        gst_object_unref(out);
        EXPECT_EQ(RunToEnd(pipeline), "") << c.format;
        gst_object_unref(pipeline);

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.format;
        const WavHeader header = readWav(file.readAll());
        ASSERT_TRUE(header.valid) << c.format;
        EXPECT_EQ(header.formatTag, c.formatTag);
        EXPECT_EQ(header.channels, c.channels);
        EXPECT_EQ(header.rate, quint32(c.rate));
        EXPECT_EQ(header.bitsPerSample, c.bits);
        // The data size is buffers × samples × channels × bytes per sample. For 16-bit stereo that
        // is 7 × 441 × 2 × 2 = 12348.
        EXPECT_EQ(header.dataBytes, quint32(buffers * samplesPerBuffer * c.channels * c.bits / 8))
            << c.format;
    }
}

TEST(WavDest, ExposesPcmInAndWavOut) {
    InitGstreamer();
    GstElement* wavdest = gst_element_factory_make("wavdest", nullptr);
    ASSERT_NE(wavdest, nullptr);
    GstPad* sink = gst_element_get_static_pad(wavdest, "sink");
    GstPad* src = gst_element_get_static_pad(wavdest, "src");
    ASSERT_NE(sink, nullptr);
    ASSERT_NE(src, nullptr);
    GstCaps* pcm = gst_caps_from_string("audio/x-raw,format=S16LE,layout=interleaved,rate=44100,"
                                        "channels=2");
    GstCaps* sinkCaps = gst_pad_query_caps(sink, nullptr);
    // The unlinked sink pad must accept stereo 16-bit PCM, and the source pad must offer
    // audio/x-wav.
    EXPECT_TRUE(gst_caps_can_intersect(sinkCaps, pcm));
    GstCaps* wav = gst_caps_from_string("audio/x-wav");
    GstCaps* srcCaps = gst_pad_query_caps(src, nullptr);
    EXPECT_TRUE(gst_caps_can_intersect(srcCaps, wav));
    for (GstCaps* caps : {pcm, sinkCaps, wav, srcCaps})
        gst_caps_unref(caps);
    gst_object_unref(sink);
    gst_object_unref(src);
    gst_object_unref(wavdest);
}

} // namespace
