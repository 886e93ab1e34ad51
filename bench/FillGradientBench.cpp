// Flood fill of an empty 4096 x 4096 layer (press and release through the
// tool, the undo step included) and gradient rendering over 4096 x 4096,
// each beside a memcpy of the canvas's 64 MiB of pixels made in the same run.
// The fill also reports its peak resident memory (from the kernel's
// high-water mark, reset before the fill): the filled cel itself takes
// 128 MiB (flat pixels and tiles) and the undo rectangle 2 x 64 MiB, so the
// working memory of the search is what lies above 256 MiB.
#include "MemcpyBaseline.h"
#include "ProcessMemory.h"

#include "support/tools/ToolHarness.h"
#include "tools/FillTool.h"
#include "tools/GradientTool.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using ferno::Artwork;
using ferno::FillTool;
using ferno::GradientTool;
using ferno::PixelBuffer;
using ferno::testing::ToolHarness;

using ferno::bench::resetPeak;
using ferno::bench::statusMiB;

namespace {

constexpr int side = 4096;

std::unique_ptr<ToolHarness> emptyLayer()
{
    auto h = std::make_unique<ToolHarness>(Artwork::make(side, side));
    h->defaults().foregroundColor = {30, 160, 90, 255};
    // The layer gets its cel: one pixel in the far corner.
    h->artwork().setPixel(0, side - 1, side - 1, {1, 1, 1, 255});
    return h;
}

} // namespace

static void BM_FillEmptyLayer4096(benchmark::State& state)
{
    // One fill measured for memory first.
    double pressPeak = -1, totalPeak = -1;
    std::size_t recordBytes = 0;
    {
        auto h = emptyLayer();
        FillTool fill;
        if (resetPeak()) {
            const double before = statusMiB("VmRSS");
            h->press(fill, 10, 10);
            pressPeak = statusMiB("VmHWM") - before;
            recordBytes = fill.fillPixels().memoryBytes();
            h->release(fill, 10, 10);
            h->settle();
            totalPeak = statusMiB("VmHWM") - before;
        }
    }
    double pressSeconds = 0, releaseSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto h = emptyLayer();
        FillTool fill;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        h->press(fill, 10, 10);
        const auto t1 = std::chrono::steady_clock::now();
        h->release(fill, 10, 10);
        const auto t2 = std::chrono::steady_clock::now();
        pressSeconds += std::chrono::duration<double>(t1 - t0).count();
        releaseSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.PauseTiming();
        h.reset();
        state.ResumeTiming();
    }
    state.counters["press_ms"] = pressSeconds * 1000 / double(state.iterations());
    state.counters["release_ms"] = releaseSeconds * 1000 / double(state.iterations());
    state.counters["peak_press_MiB"] = pressPeak;
    state.counters["peak_with_undo_MiB"] = totalPeak;
    state.counters["record_KiB"] = double(recordBytes) / 1024.0;
    state.counters["canvas_MiB"] = double(side) * side * 4 / (1024.0 * 1024.0);
}
BENCHMARK(BM_FillEmptyLayer4096)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_GradientRender4096(benchmark::State& state)
{
    ToolHarness h(Artwork::make(side, side));
    GradientTool tool;
    tool.gradientColors.set({{255, 0, 0, 255}, {0, 0, 255, 255}});
    tool.ditherPattern.set(GradientTool::DitherPattern(state.range(0)));
    std::vector<std::uint8_t> bytes(std::size_t(side) * side * 4);
    const ferno::ToolContext context = h.context();
    for (auto _ : state) {
        tool.renderGradient({100, 200}, {3900, 3000}, bytes, side, side, context.artwork, context);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetLabel(std::string(GradientTool::rawValue(tool.ditherPattern())));
}
BENCHMARK(BM_GradientRender4096)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Baseline: copying the canvas's pixels once.
static void BM_FillGradientBaselineMemcpy4096(benchmark::State& state)
{
    const std::size_t bytes = std::size_t(side) * side * 4;
    ferno::bench::memcpyBaseline(state, bytes);
}
BENCHMARK(BM_FillGradientBaselineMemcpy4096)->Unit(benchmark::kMillisecond);

// Baseline: copying the canvas's pixels into newly allocated memory, so the
// first touch of every page is paid as a fill's new cel pays it.
static void BM_FillGradientBaselineMemcpyFresh4096(benchmark::State& state)
{
    const std::size_t bytes = std::size_t(side) * side * 4;
    std::vector<unsigned char> from(bytes, 7);
    for (auto _ : state) {
        std::unique_ptr<unsigned char[]> to(new unsigned char[bytes]);
        std::memcpy(to.get(), from.data(), bytes);
        benchmark::DoNotOptimize(to.get());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillGradientBaselineMemcpyFresh4096)->Unit(benchmark::kMillisecond);
