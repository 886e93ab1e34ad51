// Replace Color over a 4096 x 4096 cel where about a quarter of the pixels
// match (tolerance 8), beside a memcpy of the same bytes in the same run.
// Each round replaces in a fresh copy of the picture, which shares its
// bytes until the first match, as the command's working copy does.
// First measurement (Release, shared 8-core machine under load): memcpy
// 3.4 ms, replace 28 ms (4.19 M pixels replaced, the copy and the tile
// refresh included): about 8x the memcpy. Target: within 10x.
#include "MemcpyBaseline.h"
#include "commands/ReplaceColor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace ferno;

namespace {

constexpr int side = 4096;
constexpr std::size_t bytes = std::size_t(side) * side * 4;

PixelBuffer picture()
{
    std::vector<std::uint8_t> px(bytes);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p = px.data() + (std::size_t(y) * side + std::size_t(x)) * 4;
            const bool match = ((x >> 4) + (y >> 4)) % 4 == 0;
            p[0] = match ? std::uint8_t(200 + (x & 7)) : std::uint8_t(x);
            p[1] = match ? 10 : std::uint8_t(y);
            p[2] = match ? 10 : 90;
            p[3] = 255;
        }
    return PixelBuffer(side, side, std::span<const std::uint8_t>(px));
}

void BM_Memcpy4096SquaredForReplace(benchmark::State& state)
{
    ferno::bench::memcpyBaseline(state, bytes);
}
BENCHMARK(BM_Memcpy4096SquaredForReplace)->Unit(benchmark::kMillisecond);

void BM_ReplaceColor4096Squared(benchmark::State& state)
{
    const PixelBuffer source = picture();
    (void)source.pixels(); // built once, outside the timing
    std::int64_t replaced = 0;
    for (auto _ : state) {
        PixelBuffer image = source;
        replaced = replaceColorInImage(
            image, PixelRect {0, 0, side - 1, side - 1}, PixelColor {204, 10, 10, 255}, PixelColor {0, 0, 0, 255}, 8);
        benchmark::DoNotOptimize(image);
    }
    state.counters["replaced"] = double(replaced);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}
BENCHMARK(BM_ReplaceColor4096Squared)->Unit(benchmark::kMillisecond);

} // namespace
