// Create of the largest Filled Tiles artwork (4096 x 4096, white background
// and the checked Tiles layer) beside a memset of one layer's bytes: Create
// must cost at most three times that, flat pixels of both cels included.
#include "documents/newcanvas/NewCanvasModel.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int side = 4096;
constexpr std::size_t layerBytes = std::size_t(side) * side * 4;

ferno::NewCanvasState bigSheet()
{
    ferno::NewCanvasState state;
    state.width = side;
    state.height = side;
    state.backgroundContent = ferno::BackgroundContent::white;
    state.selectedPreset = ferno::CanvasPreset::named("Mini Sheet")->id;
    return state;
}

} // namespace

static void BM_NewCanvasMemsetBaseline(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes(layerBytes);
    for (auto _ : state) {
        std::memset(bytes.data(), 0x7F, bytes.size());
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(layerBytes));
}
BENCHMARK(BM_NewCanvasMemsetBaseline)->Unit(benchmark::kMillisecond);

// The same bytes into a new allocation each time, page faults included, as
// any first build of a flat layer pays.
static void BM_NewCanvasFreshMemsetBaseline(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes(layerBytes);
        std::memset(bytes.data(), 0x7F, bytes.size());
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(layerBytes));
}
BENCHMARK(BM_NewCanvasFreshMemsetBaseline)->Unit(benchmark::kMillisecond);

// The artwork alone: tiles shared, flat arrays still to come.
static void BM_NewCanvasCreateFilledTiles4096(benchmark::State& state)
{
    const ferno::NewCanvasState sheet = bigSheet();
    for (auto _ : state) {
        auto made = ferno::createArtwork(sheet);
        benchmark::DoNotOptimize(made);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(layerBytes));
}
BENCHMARK(BM_NewCanvasCreateFilledTiles4096)->Unit(benchmark::kMillisecond);

// The artwork with the flat pixels of its Tiles cel built, as the first
// draw of the canvas reads them.
static void BM_NewCanvasCreateFilledTiles4096WithTilesPixels(benchmark::State& state)
{
    const ferno::NewCanvasState sheet = bigSheet();
    for (auto _ : state) {
        auto made = ferno::createArtwork(sheet);
        const ferno::Artwork& a = made->artwork;
        benchmark::DoNotOptimize(a.frames[0].trace(a.layers[1].id)->image.pixels().data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(layerBytes));
}
BENCHMARK(BM_NewCanvasCreateFilledTiles4096WithTilesPixels)->Unit(benchmark::kMillisecond);
