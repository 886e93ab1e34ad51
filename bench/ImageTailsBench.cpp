// An animated PNG of 2,000 frames of 1 x 1 whose every frame's stream runs
// 8 MiB of zeros past its row, beside the same frames without the tails: the
// two should decode in about the same time (the tails are never inflated).
// The baseline copies the tailed file's bytes once.
#include "MemcpyBaseline.h"
#include "RepeatedFrameApng.h"

#include "platform/image/ImageCodec.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t frameCount = 2000;

// The frames' one stream: a row of one pixel, then `zeros` zero bytes.
Bytes stream(std::size_t zeros)
{
    Bytes raw {0, 10, 20, 30, 255};
    raw.resize(raw.size() + zeros, 0);
    return ferno::bench::zlibStream(raw);
}

Bytes animation(std::size_t zeros)
{
    return ferno::bench::repeatedFrameApng(1, 1, frameCount, stream(zeros));
}

const Bytes& tailed()
{
    static const Bytes file = animation(std::size_t(8) << 20);
    return file;
}

void BM_ApngFramesWithTails(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(ferno::decodeAnimatedImage(tailed()));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * frameCount);
}
BENCHMARK(BM_ApngFramesWithTails)->Unit(benchmark::kMillisecond);

void BM_ApngFramesWithoutTails(benchmark::State& state)
{
    static const Bytes file = animation(0);
    for (auto _ : state) benchmark::DoNotOptimize(ferno::decodeAnimatedImage(file));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * frameCount);
}
BENCHMARK(BM_ApngFramesWithoutTails)->Unit(benchmark::kMillisecond);

void BM_ApngTailsMemcpyBaseline(benchmark::State& state)
{
    ferno::bench::memcpyBaseline(state, tailed().size());
}
BENCHMARK(BM_ApngTailsMemcpyBaseline)->Unit(benchmark::kMillisecond);

} // namespace
