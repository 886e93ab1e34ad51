// The layers panel's refresh after every layer changed: fifty 2048 x 2048
// cels each get a new picture generation and their thumbnails are made
// again (cache misses), beside a memcpy of the thumbnail bytes made.

#include "MemcpyBaseline.h"

#include "canvas/LayerThumbnails.h"
#include "model/Trace.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace ferno {
namespace {

constexpr int side = 2048;
constexpr int layerCount = 50;

std::vector<Trace>& cels()
{
    static std::vector<Trace> made = [] {
        std::vector<Trace> out(layerCount);
        for (int l = 0; l < layerCount; ++l) {
            out[std::size_t(l)].image = PixelBuffer(side, side);
            for (int y = 0; y < side; y += 7)
                for (int x = 0; x < side; x += 5)
                    out[std::size_t(l)].image.writePixel(x, y, PixelColor {std::uint8_t(x + l), std::uint8_t(y), 40, 255});
        }
        return out;
    }();
    return made;
}

std::size_t thumbnailBytes()
{
    const ThumbnailDimensions d = thumbnailDimensions(side, side);
    return std::size_t(d.width) * std::size_t(d.height) * 4 * layerCount;
}

void BM_RefreshFiftyLayerThumbnails(benchmark::State& state)
{
    std::vector<Trace>& layers = cels();
    LayerThumbnailCache cache;
    int stroke = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // One stroke on every layer: a new generation, so every key misses.
        ++stroke;
        for (Trace& cel : layers) {
            cel.image.writePixel(stroke % side, 0, PixelColor {1, 2, 3, 255});
            cel.image.advanceGeneration();
        }
        state.ResumeTiming();
        for (const Trace& cel : layers) benchmark::DoNotOptimize(layerThumbnail(&cel, side, side, cache));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(thumbnailBytes()));
}
BENCHMARK(BM_RefreshFiftyLayerThumbnails)->Unit(benchmark::kMicrosecond);

void BM_RefreshFiftyLayerThumbnails_MemcpyBaseline(benchmark::State& state)
{
    bench::memcpyBaseline(state, thumbnailBytes());
}
BENCHMARK(BM_RefreshFiftyLayerThumbnails_MemcpyBaseline)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace ferno
