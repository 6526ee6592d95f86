// The 16-bit stereo channel transforms against memcpy over the same 1 MiB, in cache. Each
// transform should reach at least half of memcpy's bandwidth.
#include "PanswapTransform.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr size_t kBytes = 1 << 20;

// Fills the buffer with a repeating byte pattern: i * 131 + 7 truncated to 8 bits, so byte 0 is 7,
// byte 1 is 138 and byte 2 is 13 (269 - 256).
std::vector<uint8_t> audio() {
    std::vector<uint8_t> bytes(kBytes);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 131 + 7);
    return bytes;
}

void Memcpy(benchmark::State& state) {
    std::vector<uint8_t> from = audio(), to(kBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    // Bytes processed are counted as kBytes per iteration, the same as for the transform, so the
    // two reported bandwidths compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}

void Transform(benchmark::State& state) {
    std::vector<uint8_t> buffer = audio();
    const int32_t mode = int32_t(state.range(0));
    for (auto _ : state) {
        // The transform works in place on one buffer, so each iteration reads the previous
        // iteration's output.
        panswap_transform(buffer.data(), buffer.size(), 2, 2, mode);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}

} // namespace

BENCHMARK(Memcpy);
BENCHMARK(Transform)
    ->ArgName("mode")
    ->Arg(PANSWAP_MODE_MONO)
    ->Arg(PANSWAP_MODE_CHANGE)
    ->Arg(PANSWAP_MODE_KARAOKE);
BENCHMARK_MAIN();
