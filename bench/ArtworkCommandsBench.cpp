// The whole-artwork commands on large pictures: a quarter turn and the
// Scale2x doubling of a 4096 x 4096 cel, and the conversion of 8 frames of
// 2048 x 2048 to indexed colour, each beside a memcpy of the same bytes.
#include "MemcpyBaseline.h"
#include "commands/ArtworkTransforms.h"
#include "commands/ColorModeCommands.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace ferno;

using ferno::bench::memcpyBaseline;

namespace {

// Fills an opaque RGBA picture with smooth bands. Red rises by 8 every 64 pixels across and green
// likewise down, while blue follows the diagonal in steps of 128 pixels. The narrowing cast wraps:
// at x = 2048, x >> 3 is 256, which becomes 0, so a 4096-wide picture holds the red ramp twice.
// The seed slides the blue bands by 37 pixels, so frames differ.
PixelBuffer gradient(int side, int seed)
{
    std::vector<std::uint8_t> bytes(std::size_t(side) * std::size_t(side) * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p = bytes.data() + (std::size_t(y) * std::size_t(side) + std::size_t(x)) * 4;
            p[0] = std::uint8_t((x >> 3) & 0xF8);
            p[1] = std::uint8_t((y >> 3) & 0xF8);
            p[2] = std::uint8_t(((x + y + seed * 37) >> 4) & 0xF8);
            p[3] = 255;
        }
    return PixelBuffer(side, side, std::span<const std::uint8_t>(bytes));
}

// Builds frames that each hold one fully painted cel on the first layer. The insert loop starts at
// 1 because a new artwork already has a frame.
Artwork artworkOf(int side, int frames)
{
    Artwork a = Artwork::make(side, side);
    for (int f = 1; f < frames; ++f) a.insertFrame(int(a.frames.size()), 100);
    for (int f = 0; f < frames; ++f) {
        Trace cel;
        cel.image = gradient(side, f);
        a.frames[std::size_t(f)].traces[a.layers[0].id] = cel;
    }
    return a;
}

constexpr int bigSide = 4096;
constexpr std::size_t bigBytes = std::size_t(bigSide) * bigSide * 4;

void BM_Memcpy4096Squared(benchmark::State& state) { memcpyBaseline(state, bigBytes); }
BENCHMARK(BM_Memcpy4096Squared)->Unit(benchmark::kMillisecond);

void BM_RotateArtwork4096Squared(benchmark::State& state)
{
    const Artwork source = artworkOf(bigSide, 1);
    for (auto _ : state) {
        // The turn works in place, so each pass needs a fresh copy, or it would turn the previous
        // result. The copy is inside the timed loop.
        Artwork a = source;
        turnArtwork(a, ArtworkTurn::clockwise);
        benchmark::DoNotOptimize(a.frames[0].traces.begin()->second.image.pixels().data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bigBytes));
}
BENCHMARK(BM_RotateArtwork4096Squared)->Unit(benchmark::kMillisecond);

void BM_Scale2x4096Squared(benchmark::State& state)
{
    const PixelBuffer source = gradient(bigSide, 0);
    for (auto _ : state) {
        PixelBuffer out = scale2xKeepingIndices(source);
        benchmark::DoNotOptimize(out.pixels().data());
    }
    // Counts the 64 MiB read, not the output, which has four times as many pixels.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bigBytes));
}
BENCHMARK(BM_Scale2x4096Squared)->Unit(benchmark::kMillisecond);

constexpr int convertSide = 2048;
constexpr int convertFrames = 8;
// 128 MiB in all, the RGBA bytes before conversion; the leading cast keeps the product in size_t.
constexpr std::size_t convertBytes = std::size_t(convertSide) * convertSide * 4 * convertFrames;

void BM_Memcpy2048SquaredTimes8(benchmark::State& state) { memcpyBaseline(state, convertBytes); }
BENCHMARK(BM_Memcpy2048SquaredTimes8)->Unit(benchmark::kMillisecond);

void BM_ConvertToIndexed2048SquaredTimes8(benchmark::State& state)
{
    Artwork source = artworkOf(convertSide, convertFrames);
    // Set once before the loop, so its cost is not timed and every copy starts with the palette.
    setActiveArtworkPalette(source, Palette::builtInPalettes().front());
    for (auto _ : state) {
        Artwork a = source;
        convertArtworkPixels(a, ColorMode::indexed, ColorMode::rgba, DitherOption::none);
        benchmark::DoNotOptimize(a.frames[0].traces.begin()->second.image.pixelIndices());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(convertBytes));
}
// The count is fixed at two passes, so the reported time averages only those.
BENCHMARK(BM_ConvertToIndexed2048SquaredTimes8)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
