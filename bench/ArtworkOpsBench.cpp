// Costs of whole-artwork operations: the copy an undo snapshot takes, and
// colour-mode conversion of a large animation.
#include "model/Artwork.h"
#include "model/ColorModeConverter.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace ferno;

namespace {

// 10 layers x 20 frames = 200 cels of 256 x 256, each with a painted stripe.
Artwork artworkOf200Cels()
{
    Artwork a = Artwork::make(256, 256);
    while (a.layers.size() < 10) a.addLayer();
    for (int f = 1; f < 20; ++f) a.insertFrame(int(a.frames.size()), 100);
    for (int f = 0; f < 20; ++f) {
        a.activeFrameIndex = f;
        for (int layer = 0; layer < 10; ++layer) {
            std::vector<PixelWrite> stripe;
            for (int x = 0; x < 256; ++x)
                stripe.push_back({x, (f * 10 + layer) % 256, PixelColor {std::uint8_t(x), 40, 90, 255}});
            a.setPixels(layer, stripe);
        }
    }
    a.activeFrameIndex = 0;
    return a;
}

// One layer over 8 frames of 1024 x 1024, fully covered with a soft gradient
// of about 30,000 distinct colours per frame.
Artwork animation1024()
{
    constexpr int side = 1024;
    Artwork a = Artwork::make(side, side);
    for (int f = 1; f < 8; ++f) a.insertFrame(int(a.frames.size()), 100);
    for (int f = 0; f < 8; ++f) {
        std::vector<std::uint8_t> bytes(std::size_t(side) * side * 4);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                std::uint8_t* p = bytes.data() + (std::size_t(y) * side + std::size_t(x)) * 4;
                p[0] = std::uint8_t((x >> 2) & 0xF8);
                p[1] = std::uint8_t((y >> 2) & 0xF8);
                p[2] = std::uint8_t(((x + y + f * 37) >> 3) & 0xF8);
                p[3] = 255;
            }
        a.activeFrameIndex = f;
        a.replaceActiveCelPixels(0, bytes);
    }
    a.activeFrameIndex = 0;
    return a;
}

const Palette& benchPalette()
{
    static const Palette palette = Palette::builtInPalettes().front();
    return palette;
}

} // namespace

// An undo snapshot of the whole document: the cels' pixels stay shared.
static void BM_CopyArtwork200Cels(benchmark::State& state)
{
    const Artwork a = artworkOf200Cels();
    for (auto _ : state) {
        Artwork copy = a;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyArtwork200Cels)->Unit(benchmark::kMicrosecond);

static void BM_ConvertToIndexed1024x8Frames(benchmark::State& state)
{
    const Artwork source = animation1024();
    for (auto _ : state) {
        Artwork a = source;
        benchmark::DoNotOptimize(ColorModeConverter::convertToIndexed(a, benchPalette()));
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024 * 8);
}
BENCHMARK(BM_ConvertToIndexed1024x8Frames)->Unit(benchmark::kMillisecond);

static void BM_ConvertToIndexedDithered1024x8Frames(benchmark::State& state)
{
    const Artwork source = animation1024();
    for (auto _ : state) {
        Artwork a = source;
        benchmark::DoNotOptimize(ColorModeConverter::convertToIndexedDithered(a, benchPalette(), 4));
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024 * 8);
}
BENCHMARK(BM_ConvertToIndexedDithered1024x8Frames)->Unit(benchmark::kMillisecond);
