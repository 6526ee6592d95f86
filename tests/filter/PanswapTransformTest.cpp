// The channel transform called directly, for every width and mode.
#include "PanswapTransform.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Interleaved little-endian samples of the given width.
Bytes encode(const std::vector<int64_t>& samples, int width) {
    // Keeps the low width bytes of each two's complement value, so -3 at width 2 becomes FD FF.
    Bytes bytes(samples.size() * width);
    for (size_t i = 0; i < samples.size(); ++i) {
        uint64_t value = uint64_t(samples[i]);
        for (int b = 0; b < width; ++b)
            bytes[i * width + b] = uint8_t(value >> (8 * b));
    }
    return bytes;
}

// Widths 2 and 4 are sign-extended through int16_t and int32_t. Width 1 stays 0 to 255, because
// 8-bit audio is unsigned.
std::vector<int64_t> decode(const Bytes& bytes, int width) {
    std::vector<int64_t> samples(bytes.size() / width);
    for (size_t i = 0; i < samples.size(); ++i) {
        uint64_t value = 0;
        for (int b = 0; b < width; ++b)
            value |= uint64_t(bytes[i * width + b]) << (8 * b);
        if (width == 2)
            samples[i] = int16_t(value);
        else if (width == 4)
            samples[i] = int32_t(value);
        else
            samples[i] = int64_t(value);
    }
    return samples;
}

struct FrameCase {
    int width;
    int mode;
    int64_t left, right;
    int64_t expectedLeft, expectedRight;
};

TEST(PanswapTransform, EdgeFramesOfEveryWidthAndMode) {
    // Results halve with truncation toward zero around the centre. U8 mono {255, 0} centres to 127
    // and -128, whose sum -1 halves to 0, giving 128. U8 karaoke {130, 127} gives (-1 - 2) / 2 =
    // -1, so 127. 32-bit karaoke {INT_MAX, INT_MIN} gives -(2^32 - 1) / 2 = -INT_MAX.
    const FrameCase cases[] = {
        // 8-bit unsigned, 128 is silence.
        {1, PANSWAP_MODE_MONO, 0, 1, 1, 1},
        {1, PANSWAP_MODE_MONO, 0, 0, 0, 0},
        {1, PANSWAP_MODE_MONO, 255, 255, 255, 255},
        {1, PANSWAP_MODE_MONO, 255, 0, 128, 128},
        {1, PANSWAP_MODE_MONO, 128, 128, 128, 128},
        {1, PANSWAP_MODE_CHANGE, 10, 200, 200, 10},
        {1, PANSWAP_MODE_KARAOKE, 255, 0, 1, 1},
        {1, PANSWAP_MODE_KARAOKE, 0, 255, 255, 255},
        {1, PANSWAP_MODE_KARAOKE, 77, 77, 128, 128},
        {1, PANSWAP_MODE_KARAOKE, 130, 127, 127, 127},
        // 16-bit signed.
        {2, PANSWAP_MODE_MONO, -3, 0, -1, -1},
        {2, PANSWAP_MODE_MONO, 3, 0, 1, 1},
        {2, PANSWAP_MODE_MONO, 32767, 32767, 32767, 32767},
        {2, PANSWAP_MODE_MONO, -32768, -32768, -32768, -32768},
        {2, PANSWAP_MODE_CHANGE, -32768, 32767, 32767, -32768},
        {2, PANSWAP_MODE_KARAOKE, 32767, -32768, -32767, -32767},
        {2, PANSWAP_MODE_KARAOKE, -32768, 32767, 32767, 32767},
        {2, PANSWAP_MODE_KARAOKE, 1000, 1000, 0, 0},
        // 32-bit signed.
        {4, PANSWAP_MODE_MONO, -1, 1, 0, 0},
        {4, PANSWAP_MODE_MONO, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {4, PANSWAP_MODE_MONO, INT_MIN, INT_MIN, INT_MIN, INT_MIN},
        {4, PANSWAP_MODE_MONO, -3, 0, -1, -1},
        {4, PANSWAP_MODE_CHANGE, INT_MIN, INT_MAX, INT_MAX, INT_MIN},
        {4, PANSWAP_MODE_KARAOKE, INT_MAX, INT_MIN, -INT_MAX, -INT_MAX},
        {4, PANSWAP_MODE_KARAOKE, INT_MIN, INT_MAX, INT_MAX, INT_MAX},
    };
    for (const auto& c : cases) {
        Bytes frame = encode({c.left, c.right}, c.width);
        // Each case is a single stereo frame in a buffer sized exactly to it.
        panswap_transform(frame.data(), frame.size(), 2, c.width, c.mode);
        EXPECT_EQ(decode(frame, c.width), (std::vector<int64_t>{c.expectedLeft, c.expectedRight}))
            << "width " << c.width << " mode " << c.mode << " L " << c.left << " R " << c.right;
    }
}

Bytes randomBytes(size_t size, unsigned seed) {
    // A fixed seed makes each buffer the same on every run.
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& byte : bytes)
        byte = uint8_t(random());
    return bytes;
}

// The rule written out once more, frame by frame, in 64-bit arithmetic.
std::vector<int64_t> reference(std::vector<int64_t> samples, int width, int mode) {
    // Unsigned 8-bit samples centre on 128 and signed ones on 0.
    const int64_t centre = width == 1 ? 128 : 0;
    // The bound leaves a last unpaired sample as it was.
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        // In 64 bits, the sum and difference of two 32-bit extremes cannot overflow. C++ division
        // truncates toward zero, so -3 / 2 is -1.
        const int64_t l = samples[i] - centre, r = samples[i + 1] - centre;
        if (mode == PANSWAP_MODE_MONO)
            samples[i] = samples[i + 1] = (l + r) / 2 + centre;
        else if (mode == PANSWAP_MODE_CHANGE)
            std::swap(samples[i], samples[i + 1]);
        else if (mode == PANSWAP_MODE_KARAOKE)
            samples[i] = samples[i + 1] = (r - l) / 2 + centre;
    }
    return samples;
}

TEST(PanswapTransform, MatchesTheRuleOnRandomAudio) {
    for (int width : {1, 2, 4}) {
        for (int mode : {0, 1, 2, 3, 7, -1}) {
            // The seed differs for every width and mode pair. Modes 7 and -1 must leave the buffer
            // unchanged, because the reference does.
            const Bytes input = randomBytes(4096 * 2 * width, unsigned(width * 10 + mode + 1));
            Bytes output = input;
            panswap_transform(output.data(), output.size(), 2, width, mode);
            EXPECT_EQ(decode(output, width), reference(decode(input, width), width, mode))
                << "width " << width << " mode " << mode;
        }
    }
}

TEST(PanswapTransform, ChangeTwiceGivesTheBufferBack) {
    for (int width : {1, 2, 4}) {
        const Bytes input = randomBytes(1000 * 2 * width, unsigned(width));
        Bytes output = input;
        panswap_transform(output.data(), output.size(), 2, width, PANSWAP_MODE_CHANGE);
        // Random frames almost surely differ between channels, so a single swap must change the
        // buffer.
        EXPECT_NE(output, input);
        panswap_transform(output.data(), output.size(), 2, width, PANSWAP_MODE_CHANGE);
        EXPECT_EQ(output, input) << "width " << width;
    }
}

TEST(PanswapTransform, OtherChannelCountsAndWidthsPassUnchanged) {
    struct Case {
        int channels;
        int width;
    } cases[] = {{1, 1}, {1, 2}, {1, 4}, {3, 1}, {3, 2}, {3, 4}, {6, 1},
                 {6, 2}, {6, 4}, {0, 2}, {2, 3}, {2, 0}, {2, 8}, {-2, 2}};
    for (const auto& c : cases) {
        for (int mode : {0, 1, 2, 3, 7}) {
            const Bytes input = randomBytes(6 * 4 * 64, 5);
            Bytes output = input;
            panswap_transform(output.data(), output.size(), c.channels, c.width, mode);
            EXPECT_EQ(output, input)
                << "channels " << c.channels << " width " << c.width << " mode " << mode;
        }
    }
}

// The buffer is allocated at exactly its data length, so a sanitizer build catches any access
// past it; the bytes of the trailing partial frame are left as they were.
TEST(PanswapTransform, TrailingPartialFrameIsNeverTouchedPastTheData) {
    for (int width : {1, 2, 4}) {
        // extra runs over every partial frame length, from 1 up to one byte short of a frame, with
        // 37 whole frames before it.
        for (size_t extra = 1; extra < size_t(2 * width); ++extra) {
            for (int mode : {1, 2, 3}) {
                const size_t frames = 37, size = frames * 2 * width + extra;
                const Bytes input = randomBytes(size, unsigned(size));
                std::unique_ptr<uint8_t[]> exact(new uint8_t[size]);
                std::memcpy(exact.get(), input.data(), size);
                panswap_transform(exact.get(), size, 2, width, mode);

                // The whole frames must follow the reference, and the tail bytes must match the
                // input.
                const size_t whole = frames * 2 * width;
                Bytes wholeInput(input.begin(), input.begin() + whole);
                Bytes result(exact.get(), exact.get() + whole);
                EXPECT_EQ(decode(result, width), reference(decode(wholeInput, width), width, mode));
                EXPECT_EQ(Bytes(exact.get() + whole, exact.get() + size),
                          Bytes(input.begin() + whole, input.end()))
                    << "width " << width << " extra " << extra << " mode " << mode;
            }
        }
    }
}

TEST(PanswapTransform, EmptyAndNullBuffersAreHarmless) {
    // A null buffer with either length, and a buffer shorter than one frame, leave everything
    // alone.
    panswap_transform(nullptr, 0, 2, 2, PANSWAP_MODE_MONO);
    panswap_transform(nullptr, 100, 2, 2, PANSWAP_MODE_MONO);
    uint8_t one = 42;
    panswap_transform(&one, 1, 2, 2, PANSWAP_MODE_KARAOKE);
    EXPECT_EQ(one, 42);
}

} // namespace
