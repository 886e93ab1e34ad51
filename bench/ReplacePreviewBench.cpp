// The replace-colour preview of a 2048 x 2048 frame of three layers (the
// replacement on a copy of the artwork, then the frame flattened), beside a
// memcpy of the frame in the same run. About a quarter of each layer's
// pixels match. Target: within 10x the memcpy, as the Replace Color bench.
// First measurement (Release, shared 15-core machine under heavy load):
// memcpy 1.7-1.9 ms, preview 54-74 ms, of which the flatten is 3-8 ms and
// the replacement on the three layers the rest: about 30x.
// Since the replacement works tile by tile on the tile mirror (four pixels
// at a time, bands of tiles on several cores, the flat bytes left to be
// rebuilt when read): memcpy 1.2-2.1 ms, preview 14-18 ms, the replacement
// alone 5-8 ms and the flatten 6-7 ms with the machine's load average at
// 16 on 15 cores: 7-15x from run to run, about 11x typical; one thread's
// CPU time for the preview is about 4 ms. The two parts are measured alone
// below.
#include "MemcpyBaseline.h"
#include "commands/ReplaceColorPreview.h"
#include "render/FlattenFrame.h"

#include <benchmark/benchmark.h>

using namespace ferno;

namespace {

constexpr int side = 2048;
constexpr std::size_t frameBytes = std::size_t(side) * side * 4;

Artwork threeLayers()
{
    Artwork art = Artwork::make(side, side);
    art.addLayer();
    art.addLayer();
    for (std::size_t l = 0; l < art.layers.size(); ++l) {
        std::vector<std::uint8_t> px(frameBytes);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                std::uint8_t* p = px.data() + (std::size_t(y) * side + std::size_t(x)) * 4;
                const bool match = ((x >> 4) + (y >> 4) + int(l)) % 4 == 0;
                p[0] = match ? 200 : std::uint8_t(x);
                p[1] = match ? 10 : std::uint8_t(y);
                p[2] = 10;
                p[3] = l == 0 ? 255 : std::uint8_t(match ? 255 : 0);
            }
        Trace cel;
        cel.image = PixelBuffer(side, side, std::span<const std::uint8_t>(px));
        art.frames[0].traces[art.layers[l].id] = std::move(cel);
    }
    return art;
}

void BM_MemcpyFrame2048ForReplacePreview(benchmark::State& state)
{
    ferno::bench::memcpyBaseline(state, frameBytes);
}
BENCHMARK(BM_MemcpyFrame2048ForReplacePreview)->Unit(benchmark::kMillisecond);

void BM_ReplacePreview2048ThreeLayers(benchmark::State& state)
{
    const Artwork source = threeLayers();
    const ReplaceRequest request {PixelColor {200, 10, 10, 255}, PixelColor {0, 0, 0, 255}, 4,
        ReplaceColorLayerTarget {ReplaceColorLayerTarget::Kind::allVisible, 0}, 0};
    std::int64_t affected = 0;
    for (auto _ : state) {
        const ReplacePreview preview = renderReplacePreview(source, request);
        affected = preview.affected;
        benchmark::DoNotOptimize(preview.rgba.data());
    }
    state.counters["affected"] = double(affected);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(frameBytes));
}
BENCHMARK(BM_ReplacePreview2048ThreeLayers)->Unit(benchmark::kMillisecond);

} // namespace

namespace {
void BM_ReplacePreviewFlattenOnly2048(benchmark::State& state)
{
    const Artwork source = threeLayers();
    for (auto _ : state) {
        auto rgba = flattenFrame(0, source);
        benchmark::DoNotOptimize(rgba.data());
    }
}
BENCHMARK(BM_ReplacePreviewFlattenOnly2048)->Unit(benchmark::kMillisecond);
void BM_ReplacePreviewReplaceOnly2048(benchmark::State& state)
{
    const Artwork source = threeLayers();
    for (auto _ : state) {
        Artwork a = source;
        benchmark::DoNotOptimize(replaceColorInArtwork(a, PixelColor {200, 10, 10, 255}, PixelColor {0, 0, 0, 255}, 4,
            ReplaceColorLayerTarget {ReplaceColorLayerTarget::Kind::allVisible, 0}, 0));
    }
}
BENCHMARK(BM_ReplacePreviewReplaceOnly2048)->Unit(benchmark::kMillisecond);
} // namespace
