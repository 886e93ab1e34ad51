// The import dialog's empty-cell analysis of 8192 cells (64 x 32 frames)
// on a 4096 x 4096 sheet, beside a memcpy of the sheet's bytes. Two
// sheets: every cell empty (each sample visited, the worst case) on a
// transparent and on an opaque background, and one with a sprite in every
// other cell. Target: within twice the memcpy.
#include "MemcpyBaseline.h"
#include "export/SpriteSheetImportModel.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace ferno;

namespace {

constexpr std::int64_t side = 4096;

std::vector<std::uint8_t> sheet(std::uint32_t background, bool sprites)
{
    std::vector<std::uint8_t> out(std::size_t(side * side * 4));
    for (std::size_t i = 0; i < out.size(); i += 4) {
        out[i] = std::uint8_t(background >> 24);
        out[i + 1] = std::uint8_t(background >> 16);
        out[i + 2] = std::uint8_t(background >> 8);
        out[i + 3] = std::uint8_t(background);
    }
    if (sprites)
        for (std::int64_t y = 0; y < side; ++y)
            for (std::int64_t x = 0; x < side; ++x)
                if (((x / 64 + y / 32) & 1) && x % 64 > 40 && y % 32 > 20) {
                    std::uint8_t* p = out.data() + (y * side + x) * 4;
                    p[0] = 30, p[1] = 200, p[2] = 90, p[3] = 255;
                }
    return out;
}

void analyse(benchmark::State& state, const std::vector<std::uint8_t>& pixels)
{
    const SpriteSheetGrid grid {side, side, 64, 32, 0, 0, 0, 0, SpriteSheetReadOrder::leftToRight};
    for (auto _ : state) {
        auto empty = computeEmptySpriteFrames(pixels, grid);
        benchmark::DoNotOptimize(empty);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pixels.size()));
}

void BM_EmptyCellsTransparent(benchmark::State& state)
{
    static const auto pixels = sheet(0, false);
    analyse(state, pixels);
}
void BM_EmptyCellsOpaque(benchmark::State& state)
{
    static const auto pixels = sheet(0xff00ffffu, false);
    analyse(state, pixels);
}
void BM_EmptyCellsHalfFull(benchmark::State& state)
{
    static const auto pixels = sheet(0, true);
    analyse(state, pixels);
}
void BM_MemcpySheet(benchmark::State& state) { ferno::bench::memcpyBaseline(state, std::size_t(side * side * 4)); }

} // namespace

BENCHMARK(BM_EmptyCellsTransparent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyCellsOpaque)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyCellsHalfFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpySheet)->Unit(benchmark::kMillisecond);
