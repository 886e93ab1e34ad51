// "Swap Tiles" on 64 frames whose tilemap cel holds a 256 x 256-cell grid,
// beside a memcpy of those grids in the same run. Each round swaps in a
// fresh copy of the artwork, as the command's working copy does; about one
// cell in eight uses one of the two tiles. First measurement (Release,
// shared 15-core machine under load): memcpy 3.2 ms, swap 11.4 ms (the
// artwork copy and the 64 changed grids included), about 3.6x. Target:
// within 4x the memcpy.
#include "MemcpyBaseline.h"
#include "commands/TilesetCommands.h"
#include "model/Artwork.h"
#include "model/Tileset.h"

#include <benchmark/benchmark.h>

using namespace ferno;

namespace {

constexpr int frames = 64;
constexpr int side = 256;
constexpr std::size_t gridBytes = std::size_t(frames) * side * side * sizeof(std::uint32_t);

Artwork tiledArtwork()
{
    Artwork art = Artwork::make(side * 4, side * 4);
    art.addTilemapLayer("Map", 4, 4);
    Tileset& t = art.tilesets[0];
    for (int i = 1; i <= 16; ++i) t.addTile(PixelBuffer::filled(4, 4, PixelColor {std::uint8_t(i), 0, 0, 255}.packed()));
    const Uuid layer = art.layers.back().id;
    while (int(art.frames.size()) < frames) art.frames.push_back(Frame {});
    for (Frame& f : art.frames) {
        Trace& cel = f.traces[layer];
        cel.tilesetID = t.id;
        cel.tilemapGridWidth = side;
        cel.tilemapGridHeight = side;
        std::vector<std::uint32_t> grid(std::size_t(side) * side);
        for (std::size_t k = 0; k < grid.size(); ++k) grid[k] = std::uint32_t(k % 16) | (k % 3 == 0 ? tilemapCell::flipHorizontal : 0);
        cel.tilemapGrid = std::move(grid);
    }
    return art;
}

void BM_MemcpyTilemapGridsForSwap(benchmark::State& state)
{
    ferno::bench::memcpyBaseline(state, gridBytes);
}
BENCHMARK(BM_MemcpyTilemapGridsForSwap)->Unit(benchmark::kMillisecond);

void BM_SwapTiles64Frames256Grids(benchmark::State& state)
{
    const Artwork source = tiledArtwork();
    std::size_t changed = 0;
    for (auto _ : state) {
        Artwork art = source;
        changed = tilesetEdit::swapTilesIn(art, 0, 3, 8).size();
        benchmark::DoNotOptimize(art);
    }
    state.counters["cels"] = double(changed);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(gridBytes));
}
BENCHMARK(BM_SwapTiles64Frames256Grids)->Unit(benchmark::kMillisecond);

} // namespace
