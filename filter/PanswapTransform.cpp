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

template <typename Rule, typename Op> void eachFrame(uint8_t* data, size_t frames, Op op) {
    constexpr size_t width = sizeof(typename Rule::Sample);
    for (size_t i = 0; i < frames; ++i) {
        uint8_t* frame = data + i * 2 * width;
        auto l = load<typename Rule::Sample>(frame);
        auto r = load<typename Rule::Sample>(frame + width);
        op(frame, l, r);
    }
}

template <typename Rule> void transformStereo(uint8_t* data, size_t length, int32_t mode) {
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

} // namespace

extern "C" void panswap_transform(uint8_t* data, size_t length, int32_t channels,
                                  int32_t bytes_per_sample, int32_t mode) {
    if (data == nullptr || channels != 2)
        return;
    switch (bytes_per_sample) {
    case 1:
        transformStereo<Unsigned8>(data, length, mode);
        break;
    case 2:
        transformStereo<Signed16>(data, length, mode);
        break;
    case 4:
        transformStereo<Signed32>(data, length, mode);
        break;
    default:
        break;
    }
}
