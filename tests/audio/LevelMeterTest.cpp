/*
 * Tests the metering functions that work without a graph. ComputePeaks turns a raw buffer into
 * left and right peaks for a meter format. BufferCB stores those peaks in the shared levels.
 * LevelIndex maps a peak, a slider sensitivity and the transport state to a VU image index. The
 * global meter format starts at stereo 16-bit. The expected values in the tables are worked
 * numbers from these rules.
 */
#include "audio/LevelMeter.h"

#include <gtest/gtest.h>
#include <vector>

using namespace reelhouse;

namespace {

// Packs each value as a little-endian 16-bit sample, keeping two's complement bytes; for example
// −32768 becomes 0x00, 0x80.
std::vector<std::uint8_t> Samples16(std::initializer_list<int> samples) {
    std::vector<std::uint8_t> bytes;
    for (int s : samples) {
        bytes.push_back(std::uint8_t(s & 0xFF));
        bytes.push_back(std::uint8_t((s >> 8) & 0xFF));
    }
    return bytes;
}

} // namespace

TEST(LevelMeter, PeaksForEveryFormatRow) {
    // 8-bit samples are unsigned around 128 and scaled by 256, so 255 becomes (255−128)×256 =
    // 32512 and 127 becomes −256. In these rows, a format without two channels reports one peak on
    // both sides. A 16-bit stereo channel holding only negative samples reports 0, while the 8-bit
    // mono row holding only samples below the middle reports its largest value, −256.
    struct Case {
        const char* what;
        MeterFormat format;
        std::vector<std::uint8_t> buffer;
        int left;
        int right;
    } cases[] = {
        {"silent 16-bit stereo", {2, 16}, Samples16({0, 0, 0, 0}), 0, 0},
        {"left all -32768, right 100", {2, 16}, Samples16({-32768, 100, -32768, 100}), 0, 100},
        {"16-bit stereo picks each channel", {2, 16}, Samples16({5, -7, 300, 2, -1, 9}), 300, 9},
        {"8-bit stereo",
         {2, 8},
         {128, 200, 255, 128, 130, 10},
         (255 - 128) * 256,
         (200 - 128) * 256},
        {"8-bit mono of 128s", {1, 8}, {128, 128, 128}, 0, 0},
        {"8-bit mono reaching 255", {1, 8}, {128, 255, 0}, 32512, 32512},
        {"8-bit mono below the middle", {1, 8}, {0, 100, 127}, -256, -256},
        {"16-bit mono", {1, 16}, Samples16({-20000, 1234, 77}), 1234, 1234},
        {"16-bit six channels read as one", {6, 16}, Samples16({1, 2, 3, 4, 5, 6000}), 6000, 6000},
        {"24 bits are read as 16", {1, 24}, Samples16({10, 20}), 20, 20},
    };
    for (const Case& c : cases) {
        // Passes the byte count, not the sample count.
        const Peaks peaks = ComputePeaks(c.buffer.data(), c.buffer.size(), c.format);
        EXPECT_EQ(peaks.left, c.left) << c.what;
        EXPECT_EQ(peaks.right, c.right) << c.what;
    }
}

TEST(LevelMeter, SixteenBitBufferOfSevenBytesIsThreeSamples) {
    std::vector<std::uint8_t> bytes = Samples16({1, 2, 3});
    bytes.push_back(0x7F); // the odd byte is no sample
    // If the odd 0x7F were read as a fourth sample it would count as 127 and beat 3.
    EXPECT_EQ(ComputePeaks(bytes.data(), bytes.size(), {1, 16}).left, 3);
    bytes = Samples16({1, 2, 3});
    bytes.push_back(0x7F);
    bytes[4] = 0; // third sample 0: the largest is 2
    EXPECT_EQ(ComputePeaks(bytes.data(), bytes.size(), {1, 16}).left, 2);
    // Stereo: sample 2 (even index) belongs to the left channel.
    bytes = Samples16({1, 2, 900});
    bytes.push_back(0x7F);
    // Left takes samples 0 and 2, max(1, 900) = 900; right takes sample 1, 2; the odd byte again
    // counts for neither.
    const Peaks stereo = ComputePeaks(bytes.data(), bytes.size(), {2, 16});
    EXPECT_EQ(stereo.left, 900);
    EXPECT_EQ(stereo.right, 2);
}

// BufferCB replaces the stored peaks rather than keeping a maximum, so the quieter buffer lowers
// them.
TEST(LevelMeter, BufferCallbackReplacesThePeaks) {
    const auto loud = Samples16({1000, 2000});
    BufferCB(loud.data(), loud.size(), {2, 16});
    EXPECT_EQ(ThePeakLevels().left.load(), 1000);
    EXPECT_EQ(ThePeakLevels().right.load(), 2000);
    const auto quiet = Samples16({3, 4});
    BufferCB(quiet.data(), quiet.size(), {2, 16});
    EXPECT_EQ(ThePeakLevels().left.load(), 3);
    EXPECT_EQ(ThePeakLevels().right.load(), 4);
    ThePeakLevels().clear();
    EXPECT_EQ(ThePeakLevels().left.load(), 0);
}

// At sensitivity 10 the index rises by one every 1725 of peak: 1724 gives 0, 1725 gives 1, and
// 32767 stops at 18, since 32767/1725 = 18.99. Reversed sensitivity 291 gives the same indices as
// 10 does unreversed. A negative peak gives 0, and no row goes past 19.
TEST(LevelMeter, LevelIndex) {
    struct Case {
        int peak;
        int sensitivity;
        bool reversed;
        int index;
    } cases[] = {
        {0, 10, false, 0},      {1724, 10, false, 0},   {1725, 10, false, 1},
        {32766, 10, false, 18}, {32767, 10, false, 18}, {16383, 20, false, 18},
        {16384, 20, false, 19}, {1725, 291, true, 1},   {32767, 291, true, 18},
        {-32512, 10, false, 0}, {100, 300, false, 1},   {32767, 300, false, 19},
        {1725, 1, true, 19},
    };
    for (const Case& c : cases) {
        LevelIndexInput input;
        input.peak = c.peak;
        input.sensitivity = c.sensitivity;
        input.reversedSlider = c.reversed;
        input.transport = TransportState::Playing;
        EXPECT_EQ(LevelIndex(input), c.index) << c.peak << " k=" << c.sensitivity;
    }
}

// With the power off, the result is kVuImageOff whatever the peak.
TEST(LevelMeter, LevelIndexOffAndIdle) {
    LevelIndexInput input;
    input.peak = 30000;
    input.powerOn = false;
    EXPECT_EQ(LevelIndex(input), kVuImageOff);
    input.powerOn = true;
    for (TransportState state :
         {TransportState::None, TransportState::Stopped, TransportState::Paused}) {
        input.transport = state;
        input.source = VuSource::Playback;
        EXPECT_EQ(LevelIndex(input), 0);
        input.source = VuSource::AudioInput; // the input meter does not care about the transport
        // 30000/1725 = 17.39, so the index is 17 in every transport state.
        EXPECT_EQ(LevelIndex(input), 30000 / 1725);
    }
}

TEST(LevelMeter, MeterFormatStartsAtStereoSixteen) {
    // Relies on every test that changes the global format having restored it, as the tests here
    // do.
    EXPECT_EQ(CurrentMeterFormat(), (MeterFormat{2, 16}));
    SetCurrentMeterFormat({1, 8});
    EXPECT_EQ(CurrentMeterFormat(), (MeterFormat{1, 8}));
    SetCurrentMeterFormat({2, 16});
}
