/*
 * Times base64 encoding and decoding of 1 MiB of raw bytes, with the input prepared before the
 * timed loop. Both count raw bytes, not text length, so the two throughputs compare directly.
 */
#include "base/Base64.h"
#include "base/Json.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_Base64Encode1MiB(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes(1 << 20);
    // 31 is odd, so the bytes run through all 256 values.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31);
    for (auto _ : state) benchmark::DoNotOptimize(ferno::base64::encode(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Base64Encode1MiB);

static void BM_Base64Decode1MiB(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes(1 << 20, 7);
    const auto text = ferno::base64::encode(bytes);
    for (auto _ : state) benchmark::DoNotOptimize(ferno::base64::decode(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Base64Decode1MiB);
