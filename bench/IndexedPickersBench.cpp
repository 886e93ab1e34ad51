// The indexed square's zone map: a build for 256 and 4,096 palette colours,
// beside a memcpy of the map's bytes and beside a cached pick (the lookup
// of an equal key plus the pick itself), all in one run. A drag repeats the
// cached pick on every move, so it must cost under 1 % of a build.

#include "MemcpyBaseline.h"
#include "kit/IndexedPickers.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using namespace ferno;

// A spread of colours, the same in every run.
std::vector<PixelColor> palette(std::size_t count)
{
    std::vector<PixelColor> colors;
    colors.reserve(count);
    std::uint32_t state = 2463534242u;
    for (std::size_t i = 0; i < count; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        colors.push_back({std::uint8_t(state), std::uint8_t(state >> 8), std::uint8_t(state >> 16), 255});
    }
    return colors;
}

const ColorChannels slice {0.6, 0.5, 0.7, 120, 80, 200};

void BM_ZoneMapBuild(benchmark::State& state)
{
    const auto colors = palette(std::size_t(state.range(0)));
    for (auto _ : state) {
        IndexedZoneMap map = buildZoneMap(ColorPickerMode::hue, slice, colors, indexedSquareResolution);
        benchmark::DoNotOptimize(map.cells.data());
    }
    state.SetLabel(std::to_string(colors.size()) + " colours");
}
BENCHMARK(BM_ZoneMapBuild)->Arg(256)->Arg(4096);

void BM_ZoneMapMemcpy(benchmark::State& state)
{
    const auto colors = palette(std::size_t(state.range(0)));
    const IndexedZoneMap map = buildZoneMap(ColorPickerMode::hue, slice, colors, indexedSquareResolution);
    bench::memcpyBaseline(state, map.cells.size() * sizeof(map.cells[0]) + map.zoneCenters.size() * sizeof(map.zoneCenters[0]));
}
BENCHMARK(BM_ZoneMapMemcpy)->Arg(256)->Arg(4096);

void BM_ZoneMapCachedPick(benchmark::State& state)
{
    const auto colors = palette(std::size_t(state.range(0)));
    ZoneMapCache cache;
    cache.map(ColorPickerMode::hue, slice, colors, indexedSquareResolution);
    double x = 0;
    for (auto _ : state) {
        const IndexedZoneMap& map = cache.map(ColorPickerMode::hue, slice, colors, indexedSquareResolution);
        ColorChannels c = slice;
        PickerPoint cursor;
        x = x >= 1 ? 0 : x + 0.013;
        benchmark::DoNotOptimize(pickZone(map, ColorPickerMode::hue, c, cursor, x, 1 - x));
    }
    if (cache.builds() != 1) state.SkipWithError("the cached pick rebuilt the map");
}
BENCHMARK(BM_ZoneMapCachedPick)->Arg(256)->Arg(4096);

} // namespace
