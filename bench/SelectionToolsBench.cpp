// A global magic-wand selection and the outline of a noisy selection, both
// at 4096 x 4096, beside a copy of the canvas's RGBA bytes in the same run.
#include "canvas/overlays/SelectionOutline.h"
#include "model/Artwork.h"
#include "tools/MagicWandTool.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int side = 4096;

// A cel of two colours in 4 x 4 blocks chosen at random: half the canvas
// matches, in many small regions.
ferno::Artwork noisyArtwork()
{
    ferno::Artwork art = ferno::Artwork::make(side, side);
    std::vector<std::uint8_t> rgba(std::size_t(side) * side * 4);
    std::mt19937 random(5);
    for (int by = 0; by < side / 4; ++by)
        for (int bx = 0; bx < side / 4; ++bx) {
            const std::uint8_t v = (random() & 1) ? 200 : 40;
            for (int y = by * 4; y < by * 4 + 4; ++y)
                for (int x = bx * 4; x < bx * 4 + 4; ++x) {
                    std::uint8_t* p = rgba.data() + (std::size_t(y) * side + std::size_t(x)) * 4;
                    p[0] = v, p[1] = v, p[2] = v, p[3] = 255;
                }
        }
    art.replaceActiveCelPixels(0, rgba);
    return art;
}

} // namespace

static void BM_WandGlobalSelect4096(benchmark::State& state)
{
    const ferno::Artwork art = noisyArtwork();
    const std::uint32_t target = 200u | 200u << 8 | 200u << 16 | 255u << 24;
    for (auto _ : state) {
        auto selection = ferno::MagicWandTool::matchingPixels(0, 0, target, 0, false, art, 0);
        benchmark::DoNotOptimize(selection);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * side * side * 4);
}
BENCHMARK(BM_WandGlobalSelect4096)->Unit(benchmark::kMillisecond);

static void BM_SelectionBorderNoisy4096(benchmark::State& state)
{
    const ferno::Artwork art = noisyArtwork();
    const std::uint32_t target = 200u | 200u << 8 | 200u << 16 | 255u << 24;
    const auto selection = ferno::MagicWandTool::matchingPixels(0, 0, target, 0, false, art, 0);
    for (auto _ : state) {
        auto border = ferno::selectionBorder(*selection);
        benchmark::DoNotOptimize(border.loops.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * side * side);
}
BENCHMARK(BM_SelectionBorderNoisy4096)->Unit(benchmark::kMillisecond);

// The baseline: copying the canvas's RGBA bytes once.
static void BM_MemcpyCanvas4096(benchmark::State& state)
{
    std::vector<std::uint8_t> source(std::size_t(side) * side * 4, 7), copy(source.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), source.data(), source.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source.size()));
}
BENCHMARK(BM_MemcpyCanvas4096)->Unit(benchmark::kMillisecond);
