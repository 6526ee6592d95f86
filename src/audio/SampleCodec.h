// Interleaved PCM samples of every width our own elements accept, read into and written from
// doubles in the sample's own scale (the elements only do linear work, so no normalisation).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace reelhouse {

enum class SampleFormat { S8, U8, S16, S24, S32, F32, F64 };

// Clamping before std::lrint keeps the rounded value inside Int's range; for example, 200.6 stored
// as S8 clamps to 127, and -3.4 rounds to -3.
template <typename Int> Int RoundClamped(double value, double low, double high) {
    return Int(std::lrint(std::clamp(value, low, high)));
}

template <SampleFormat F> struct SampleCodec;

template <> struct SampleCodec<SampleFormat::S8> {
    static constexpr int kBytes = 1;
    // The byte is read as two's complement, so 0xFF loads as -1 and 0x80 loads as -128.
    static double load(const std::uint8_t* p) { return double(std::int8_t(p[0])); }
    static void store(std::uint8_t* p, double v) {
        p[0] = std::uint8_t(RoundClamped<std::int8_t>(v, -128.0, 127.0));
    }
};

template <> struct SampleCodec<SampleFormat::U8> {
    static constexpr int kBytes = 1;
    // U8 is offset binary, so 0 loads as -128, 128 loads as 0 and 255 loads as 127, giving the
    // same scale as S8.
    static double load(const std::uint8_t* p) { return double(int(p[0]) - 128); }
    static void store(std::uint8_t* p, double v) {
        // The value is rounded in the signed range and then shifted back up by 128; for example,
        // -3.4 becomes -3 and is stored as 125.
        p[0] = std::uint8_t(RoundClamped<int>(v, -128.0, 127.0) + 128);
    }
};

// memcpy moves the bytes in the machine's own byte order and has no alignment requirement, so
// samples can sit at any offset in a buffer.
template <typename Int> struct PlainCodec {
    static constexpr int kBytes = sizeof(Int);
    static double load(const std::uint8_t* p) {
        Int v;
        std::memcpy(&v, p, sizeof v);
        return double(v);
    }
    static void store(std::uint8_t* p, double v) {
        Int out;
        // Float formats are written without clamping or rounding; only the integer formats are
        // limited to their type's range.
        if constexpr (std::is_floating_point_v<Int>)
            out = Int(v);
        else
            out = RoundClamped<Int>(v, double(std::numeric_limits<Int>::min()),
                                    double(std::numeric_limits<Int>::max()));
        std::memcpy(p, &out, sizeof out);
    }
};

template <> struct SampleCodec<SampleFormat::S16> : PlainCodec<std::int16_t> {};
template <> struct SampleCodec<SampleFormat::S32> : PlainCodec<std::int32_t> {};
template <> struct SampleCodec<SampleFormat::F32> : PlainCodec<float> {};
template <> struct SampleCodec<SampleFormat::F64> : PlainCodec<double> {};

template <> struct SampleCodec<SampleFormat::S24> {
    static constexpr int kBytes = 3;
    static double load(const std::uint8_t* p) {
        // The three bytes are little-endian, and the top byte is widened through int8_t so the
        // sign carries into the 32-bit value.
        std::int32_t v = p[0] | (p[1] << 8) | (std::int32_t(std::int8_t(p[2])) << 16);
        return double(v);
    }
    static void store(std::uint8_t* p, double v) {
        // Only the low three bytes of the clamped value are written, so -1 is stored as FF FF FF.
        const std::int32_t out = RoundClamped<std::int32_t>(v, -8388608.0, 8388607.0);
        p[0] = std::uint8_t(out);
        p[1] = std::uint8_t(out >> 8);
        p[2] = std::uint8_t(out >> 16);
    }
};

// Calls fn with a SampleCodec<F> value for the format.
template <typename Fn> void WithCodec(SampleFormat format, Fn&& fn) {
    // Every SampleFormat has a case, and fn receives an empty codec object whose static members
    // give kBytes, load and store for that format.
    switch (format) {
    case SampleFormat::S8:
        return fn(SampleCodec<SampleFormat::S8>{});
    case SampleFormat::U8:
        return fn(SampleCodec<SampleFormat::U8>{});
    case SampleFormat::S16:
        return fn(SampleCodec<SampleFormat::S16>{});
    case SampleFormat::S24:
        return fn(SampleCodec<SampleFormat::S24>{});
    case SampleFormat::S32:
        return fn(SampleCodec<SampleFormat::S32>{});
    case SampleFormat::F32:
        return fn(SampleCodec<SampleFormat::F32>{});
    case SampleFormat::F64:
        return fn(SampleCodec<SampleFormat::F64>{});
    }
}

} // namespace reelhouse
