// Each ink over a 1024 x 1024 buffer, beside a plain copy of the same buffer.
// Items processed are pixels, so the report's items_per_second is pixels per second.

#include "model/Ink.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace ferno;

constexpr int side = 1024;
constexpr std::size_t pixelCount = std::size_t(side) * side;

// A varied destination: every colour and alpha level appears, drawn from a
// small palette so the shade-ramp ink finds its colours.
const Palette& benchPalette()
{
    static const Palette palette = [] {
        std::vector<PixelColor> colors;
        for (int i = 0; i < 32; ++i)
            colors.push_back(PixelColor {std::uint8_t(i * 8), std::uint8_t(255 - i * 8), std::uint8_t(i * 5), 255});
        return Palette("bench", colors);
    }();
    return palette;
}

std::vector<std::uint8_t> destinationBytes()
{
    std::vector<std::uint8_t> bytes(pixelCount * 4);
    const auto& colors = benchPalette().colors;
    for (std::size_t i = 0; i < pixelCount; ++i) {
        // 7 shares no factor with 32, so the index visits every palette entry before repeating: 0,
        // 7, 14, 21, 28, 3 and so on.
        const PixelColor c = colors[(i * 7) % colors.size()];
        bytes[i * 4] = c.r;
        bytes[i * 4 + 1] = c.g;
        bytes[i * 4 + 2] = c.b;
        bytes[i * 4 + 3] = std::uint8_t(i % 5 == 0 ? 128 : 255);
    }
    return bytes;
}

void BM_PlainCopy(benchmark::State& state)
{
    const auto source = destinationBytes();
    std::vector<std::uint8_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        // Makes the compiler treat the copied bytes as observed, so it can't drop the memcpy.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(pixelCount));
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

// Takes two arguments from inkArguments: the ink's numeric value and the opacity in percent, so 50
// becomes 0.5.
void BM_Ink(benchmark::State& state)
{
    const auto ink = static_cast<InkType>(state.range(0));
    const InkCompositor& compositor = ferno::compositor(ink);
    InkContext context;
    context.opacity = state.range(1) / 100.0;
    context.palette = benchPalette();
    context.rampTolerance = 4;
    const auto original = destinationBytes();
    std::vector<std::uint8_t> bytes = original;
    const PixelColor source {200, 120, 40, 230};
    for (auto _ : state) {
        // The loop below composites in place, so without this restore the second pass would start
        // from the first pass's output. The pause keeps the copy out of the measured time.
        state.PauseTiming();
        std::copy(original.begin(), original.end(), bytes.begin());
        state.ResumeTiming();
        std::uint8_t* p = bytes.data();
        for (std::size_t i = 0; i < pixelCount; ++i, p += 4) {
            const PixelColor destination {p[0], p[1], p[2], p[3]};
            // An empty result leaves the destination's four bytes as they were. The pixel was
            // copied out beforehand, so writing through p can't alter the compositor's input.
            if (const auto out = compositor.composite(source, destination, context)) {
                p[0] = out->r;
                p[1] = out->g;
                p[2] = out->b;
                p[3] = out->a;
            }
        }
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(pixelCount));
    // Only 100 and 50 are registered, so anything under 100 can be labelled as 50%.
    state.SetLabel(std::string(storedValue(ink)) + (state.range(1) < 100 ? " @50%" : ""));
}

// Registers each ink at full and at half opacity. The order within a pair must match BM_Ink, which
// reads range(0) as the ink and range(1) as the percentage.
void inkArguments(benchmark::internal::Benchmark* b)
{
    for (InkType ink : allInkTypes()) {
        b->Args({static_cast<std::int64_t>(ink), 100});
        b->Args({static_cast<std::int64_t>(ink), 50});
    }
}
BENCHMARK(BM_Ink)->Apply(inkArguments)->Unit(benchmark::kMillisecond);

} // namespace
