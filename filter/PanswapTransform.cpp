#include "PanswapTransform.h"

#include <bit>
#include <cstring>

// Samples are stored little-endian; the loads below rely on the host being so too.
static_assert(std::endian::native == std::endian::little);

namespace {

// Sample access through memcpy: buffers carry no alignment promise, and the compiler turns
// these into plain loads and stores that it can vectorise.
template <typename T> T load(const uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <typename T> void store(uint8_t* p, T value) {
    std::memcpy(p, &value, sizeof value);
}

// Per-width rules; Wide is the signed type in which no intermediate overflows. Division by 2 of
// a signed value truncates toward zero, which is what "half" means here.
struct Unsigned8 {
    using Sample = uint8_t;
    using Wide = int32_t;
    static Sample mono(Wide l, Wide r) { return Sample((l + r - 256) / 2 + 128); }
    static Sample karaoke(Wide l, Wide r) { return Sample((r - l) / 2 + 128); }
};

struct Signed16 {
    using Sample = int16_t;
    using Wide = int32_t;
    static Sample mono(Wide l, Wide r) { return Sample((l + r) / 2); }
    static Sample karaoke(Wide l, Wide r) { return Sample((r - l) / 2); }
};

struct Signed32 {
    using Sample = int32_t;
    using Wide = int64_t;
    static Sample mono(Wide l, Wide r) { return Sample((l + r) / 2); }
    static Sample karaoke(Wide l, Wide r) { return Sample((r - l) / 2); }
};

template <typename Rule, typename Op>
[[gnu::always_inline]] inline void eachFrame(uint8_t* data, size_t frames, Op op) {
    constexpr size_t width = sizeof(typename Rule::Sample);
    for (size_t i = 0; i < frames; ++i) {
        uint8_t* frame = data + i * 2 * width;
        auto l = load<typename Rule::Sample>(frame);
        auto r = load<typename Rule::Sample>(frame + width);
        op(frame, l, r);
    }
}

template <typename Rule>
[[gnu::always_inline]] inline void transformStereo(uint8_t* data, size_t length, int32_t mode) {
    using Sample = typename Rule::Sample;
    using Wide = typename Rule::Wide;
    constexpr size_t width = sizeof(Sample);
    const size_t frames = length / (2 * width);
    switch (mode) {
    case PANSWAP_MODE_MONO:
        eachFrame<Rule>(data, frames, [](uint8_t* frame, Sample l, Sample r) {
            Sample both = Rule::mono(l, r);
            store(frame, both);
            store(frame + width, both);
        });
        break;
    case PANSWAP_MODE_CHANGE:
        eachFrame<Rule>(data, frames, [](uint8_t* frame, Sample l, Sample r) {
            store(frame, r);
            store(frame + width, l);
        });
        break;
    case PANSWAP_MODE_KARAOKE:
        eachFrame<Rule>(data, frames, [](uint8_t* frame, Sample l, Sample r) {
            Sample both = Rule::karaoke(Wide(l), Wide(r));
            store(frame, both);
            store(frame + width, both);
        });
        break;
    default:
        break;
    }
}

// 16-bit stereo, the common case, treats each frame as one 32-bit word: every mode is then plain
// 32-bit lane arithmetic (shifts, adds, masks) that vectorises without shuffles on baseline SSE2.
int32_t leftOf(uint32_t frame) {
    return int32_t(frame << 16) >> 16;
}
int32_t rightOf(uint32_t frame) {
    return int32_t(frame) >> 16;
}
uint32_t bothOf(int32_t sample) {
    const uint32_t bits = uint32_t(sample) & 0xFFFFu;
    return bits | (bits << 16);
}

template <typename Op>
[[gnu::always_inline]] inline void eachFrameWord(uint8_t* data, size_t frames, Op op) {
    for (size_t i = 0; i < frames; ++i) {
        uint8_t* frame = data + i * 4;
        store(frame, op(load<uint32_t>(frame)));
    }
}

[[gnu::always_inline]] inline void transformStereo16(uint8_t* data, size_t length, int32_t mode) {
    const size_t frames = length / 4;
    switch (mode) {
    case PANSWAP_MODE_MONO:
        eachFrameWord(data, frames, [](uint32_t frame) {
            return bothOf(Signed16::mono(leftOf(frame), rightOf(frame)));
        });
        break;
    case PANSWAP_MODE_CHANGE:
        eachFrameWord(data, frames, [](uint32_t frame) { return (frame >> 16) | (frame << 16); });
        break;
    case PANSWAP_MODE_KARAOKE:
        eachFrameWord(data, frames, [](uint32_t frame) {
            return bothOf(Signed16::karaoke(leftOf(frame), rightOf(frame)));
        });
        break;
    default:
        break;
    }
}

[[gnu::always_inline]] inline void transformAnyWidth(uint8_t* data, size_t length,
                                                     int32_t bytes_per_sample, int32_t mode) {
    switch (bytes_per_sample) {
    case 1:
        transformStereo<Unsigned8>(data, length, mode);
        break;
    case 2:
        transformStereo16(data, length, mode);
        break;
    case 4:
        transformStereo<Signed32>(data, length, mode);
        break;
    default:
        break;
    }
}

// The same loops built twice, for AVX2 and for the baseline; the wider vectors double their rate
// on machines that have them. Chosen by a plain run-time check rather than an ifunc, whose
// resolver runs before sanitizer runtimes are ready.
__attribute__((target("avx2"))) void transformAvx2(uint8_t* data, size_t length,
                                                   int32_t bytes_per_sample, int32_t mode) {
    transformAnyWidth(data, length, bytes_per_sample, mode);
}

void transformBaseline(uint8_t* data, size_t length, int32_t bytes_per_sample, int32_t mode) {
    transformAnyWidth(data, length, bytes_per_sample, mode);
}

} // namespace

extern "C" void panswap_transform(uint8_t* data, size_t length, int32_t channels,
                                  int32_t bytes_per_sample, int32_t mode) {
    static const auto transform =
        __builtin_cpu_supports("avx2") ? transformAvx2 : transformBaseline;
    if (data == nullptr || channels != 2)
        return;
    transform(data, length, bytes_per_sample, mode);
}
