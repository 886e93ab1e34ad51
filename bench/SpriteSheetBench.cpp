// Guessing the grid of a 4096 x 4096 sheet of art saved enlarged 4 times,
// and auto-slicing pictures of 5,000 and 20,000 small noise islands, each
// beside a memcpy of the same picture's bytes. Auto-slice must grow about
// linearly with the island count (compare the two counts' times).
#include "MemcpyBaseline.h"
#include "export/AutoSlice.h"
#include "export/SpriteSheetGuess.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace ferno;

using ferno::bench::memcpyBaseline;

namespace {

constexpr int sheetSide = 4096;

void put(std::vector<std::uint8_t>& rgba, int width, int x, int y, std::uint32_t colour)
{
    std::uint8_t* p = rgba.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    p[0] = std::uint8_t(colour >> 16);
    p[1] = std::uint8_t(colour >> 8);
    p[2] = std::uint8_t(colour);
    p[3] = 255;
}

// 32 x 32 art cells (30 x 30 sprites, 2 empty art pixels apart) of a dozen
// colours, every art pixel drawn as a 4 x 4 block.
const std::vector<std::uint8_t>& enlargedSheet()
{
    static const std::vector<std::uint8_t> sheet = [] {
        std::vector<std::uint8_t> out(std::size_t(sheetSide) * sheetSide * 4, 0);
        std::mt19937 random(5);
        for (int ay = 0; ay < sheetSide / 4; ++ay)
            for (int ax = 0; ax < sheetSide / 4; ++ax) {
                if (ax % 32 >= 30 || ay % 32 >= 30) continue;
                const std::uint32_t colour = 0x203040u + std::uint32_t(random() % 12) * 0x0a1410u;
                for (int v = 0; v < 4; ++v)
                    for (int u = 0; u < 4; ++u) put(out, sheetSide, ax * 4 + u, ay * 4 + v, colour);
            }
        return out;
    }();
    return sheet;
}

struct IslandPicture {
    int side = 0;
    std::vector<std::uint8_t> rgba;
};

// Islands of 1 to 3 pixels on a pitch of 6, so no two are within a gap of 2.
IslandPicture islands(int count)
{
    IslandPicture p;
    const int across = int(std::ceil(std::sqrt(double(count))));
    p.side = across * 6;
    p.rgba.assign(std::size_t(p.side) * std::size_t(p.side) * 4, 0);
    std::mt19937 random(9);
    for (int i = 0; i < count; ++i) {
        const int x0 = (i % across) * 6, y0 = (i / across) * 6;
        const int w = 1 + int(random() % 3), h = 1 + int(random() % 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) put(p.rgba, p.side, x0 + x, y0 + y, 0x808080u + std::uint32_t(random() % 64));
    }
    return p;
}

void BM_Memcpy4096SquaredSheet(benchmark::State& state)
{
    memcpyBaseline(state, std::size_t(sheetSide) * sheetSide * 4);
}
BENCHMARK(BM_Memcpy4096SquaredSheet)->Unit(benchmark::kMillisecond);

void BM_DetectGrid4096SquaredAtScale4(benchmark::State& state)
{
    const std::vector<std::uint8_t>& sheet = enlargedSheet();
    for (auto _ : state) {
        const SpriteSheetImportGuess guess = detectSpriteSheetGrid(sheet, sheetSide, sheetSide);
        benchmark::DoNotOptimize(guess);
        state.counters["scale"] = double(guess.sourceScale);
        state.counters["frameWidth"] = double(guess.frameWidth);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(sheet.size()));
}
BENCHMARK(BM_DetectGrid4096SquaredAtScale4)->Unit(benchmark::kMillisecond);

void BM_MemcpyIslandPicture(benchmark::State& state)
{
    const IslandPicture p = islands(int(state.range(0)));
    memcpyBaseline(state, p.rgba.size());
}
BENCHMARK(BM_MemcpyIslandPicture)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_AutoSliceNoiseIslands(benchmark::State& state)
{
    const IslandPicture p = islands(int(state.range(0)));
    for (auto _ : state) {
        const std::vector<Rect> boxes = autoSliceRects(p.rgba, p.side, p.side, 2, 0.0);
        benchmark::DoNotOptimize(boxes.data());
        state.counters["boxes"] = double(boxes.size());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(p.rgba.size()));
}
BENCHMARK(BM_AutoSliceNoiseIslands)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
