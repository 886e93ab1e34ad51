// The move and transform tools on large pictures, each beside a memcpy of
// the bytes it must at least touch: a selection-drag step of the move tool
// on a 4096 x 4096 cel (beside its dirty rectangle), RotSprite of a
// 512 x 512 piece, and a nearest-neighbour transform commit of a
// 4096 x 4096 cel.
#include "MemcpyBaseline.h"
#include "support/tools/ToolHarness.h"
#include "tools/transform/MoveTool.h"
#include "tools/transform/PixelArtResampling.h"
#include "tools/transform/TransformTool.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace ferno;
using ferno::testing::ToolHarness;

using ferno::bench::memcpyBaseline;

namespace {

std::vector<std::uint8_t> sprite(int side)
{
    std::vector<std::uint8_t> bytes(std::size_t(side) * std::size_t(side) * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p = bytes.data() + (std::size_t(y) * std::size_t(side) + std::size_t(x)) * 4;
            p[0] = std::uint8_t((x / 16) * 40);
            p[1] = std::uint8_t((y / 16) * 40);
            p[2] = std::uint8_t(((x + y) / 32) * 60);
            p[3] = ((x / 8 + y / 8) % 5 == 0) ? 0 : 255;
        }
    return bytes;
}

Artwork artworkOf(int side)
{
    Artwork a = Artwork::make(side, side);
    Trace cel;
    cel.image = PixelBuffer(side, side, std::span<const std::uint8_t>(sprite(side)));
    a.frames[0].traces[a.layers[0].id] = cel;
    return a;
}

constexpr int bigSide = 4096;

// The selection drag: 1024 x 1024 selected, moved back and forth by a pixel.
void BM_MemcpyMoveDirtyRect(benchmark::State& state) { memcpyBaseline(state, std::size_t(1025) * 1024 * 4); }
BENCHMARK(BM_MemcpyMoveDirtyRect)->Unit(benchmark::kMillisecond);

void BM_MoveSelectionDragStep4096(benchmark::State& state)
{
    ToolHarness h(artworkOf(bigSide));
    Selection sel;
    sel.bounds = {{1024, 1024}, {1024, 1024}};
    h.artwork().selection = sel;
    MoveTool tool;
    h.press(tool, 1500, 1500);
    int step = 0;
    for (auto _ : state) {
        h.drag(tool, 1500 + (++step % 2), 1500);
        benchmark::ClobberMemory();
    }
    h.release(tool, 1500, 1500);
}
BENCHMARK(BM_MoveSelectionDragStep4096)->Unit(benchmark::kMillisecond);

void BM_MemcpyRotSprite512(benchmark::State& state) { memcpyBaseline(state, std::size_t(512) * 512 * 4); }
BENCHMARK(BM_MemcpyRotSprite512)->Unit(benchmark::kMillisecond);

void BM_RotSprite512(benchmark::State& state)
{
    const std::vector<std::uint8_t> piece = sprite(512);
    for (auto _ : state) {
        RgbaImage out = rotSpriteTransform(piece, 512, 512, 0.5236, 1, 1);
        benchmark::DoNotOptimize(out.pixels.data());
    }
}
BENCHMARK(BM_RotSprite512)->Unit(benchmark::kMillisecond);

void BM_Memcpy4096Squared(benchmark::State& state) { memcpyBaseline(state, std::size_t(bigSide) * bigSide * 4); }
BENCHMARK(BM_Memcpy4096Squared)->Unit(benchmark::kMillisecond);

// Lift, a 30 degree turn and the commit, without history.
void BM_NearestTransformCommit4096(benchmark::State& state)
{
    ToolHarness h(artworkOf(bigSide));
    TransformTool tool;
    for (auto _ : state) {
        ToolContext c = h.context();
        c.historyManager = nullptr;
        tool.beginTransform(c);
        tool.rotation = 0.5236;
        tool.commitTransform(c);
        benchmark::ClobberMemory();
        state.PauseTiming();
        h.artwork() = artworkOf(bigSide);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NearestTransformCommit4096)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
