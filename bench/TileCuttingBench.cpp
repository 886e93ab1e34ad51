// Converting a 2048 x 2048 layer into 16 x 16 tiles (every tile hashed,
// compared and stored once), beside a memcpy of the layer's bytes.
#include "MemcpyBaseline.h"
#include "model/TileCutting.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace ferno;

namespace {

constexpr int side = 2048;
constexpr std::size_t bytes = std::size_t(side) * side * 4;

// A picture whose tiles are mostly distinct, with a band of repeats: the
// convert's worst case is storing every tile, the common one finding many.
std::vector<std::uint8_t> picture()
{
    std::vector<std::uint8_t> out(bytes);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p = out.data() + (std::size_t(y) * side + std::size_t(x)) * 4;
            const bool repeated = y >= side * 3 / 4;
            p[0] = std::uint8_t(repeated ? x % 16 : x);
            p[1] = std::uint8_t(repeated ? y % 16 : y);
            p[2] = std::uint8_t(repeated ? 0 : (x >> 8) + (y >> 8) * 8);
            p[3] = 255;
        }
    return out;
}

void BM_Memcpy2048Squared(benchmark::State& state)
{
    ferno::bench::memcpyBaseline(state, bytes);
}
BENCHMARK(BM_Memcpy2048Squared)->Unit(benchmark::kMillisecond);

void BM_CutIntoTiles2048SquaredAt16(benchmark::State& state)
{
    const std::vector<std::uint8_t> rgba = picture();
    for (auto _ : state) {
        Tileset tileset = Tileset::make("Tileset 1", 16, 16);
        const TileGrid grid = cutIntoTiles(tileset, rgba, side, side, 16, 16);
        benchmark::DoNotOptimize(grid.cells.data());
        state.counters["tiles"] = double(tileset.tileCount());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}
BENCHMARK(BM_CutIntoTiles2048SquaredAt16)->Unit(benchmark::kMillisecond);

} // namespace
