// The compositor on an artwork-sized canvas (4096 x 4096) of 32 layers, each
// figure printed beside a memcpy of the same bytes measured in the same run:
// "per_layer_vs_memcpy" is the time of one layer over a copy of one layer's
// 64 MiB. A 64 x 64 dirty rectangle through all 32 layers is timed too.
// The machine is shared, so each figure also carries the CPU time of the
// whole process (every thread) per layer and the load average: on a busy
// machine the wall time says more about the neighbours than about us.
// Rows with "wide:0" hold AVX-512 back (the road of processors without it).
#include "BlendLanesRoad.h"
#include "canvas/CanvasCompositor.h"
#include "render/Compositor.h"
#include "render/LayerBlend.h"
#include "render/ParallelRows.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <sys/resource.h>

using namespace ferno;

namespace {

constexpr int side = 4096;
constexpr int layerCount = 32;

enum class Kind { opaque, translucent, noisy };

PixelBuffer layerPicture(Kind kind)
{
    switch (kind) {
    case Kind::opaque:
        return PixelBuffer::filled(side, side, 0xFF336699u);
    case Kind::translucent:
        return PixelBuffer::filled(side, side, 0x80336699u);
    case Kind::noisy:
        break;
    }
    std::vector<std::uint8_t> bytes(std::size_t(side) * side * 4);
    std::uint32_t seed = 1;
    for (auto& b : bytes) b = std::uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    for (std::size_t i = 3; i < bytes.size(); i += 4) bytes[i] = std::uint8_t(1 + bytes[i] % 254);
    return PixelBuffer(side, side, bytes);
}

// Every layer shares one picture (copy-on-write), so 32 layers cost 64 MiB.
LayerStack stackOf(Kind kind, int layers)
{
    const PixelBuffer picture = layerPicture(kind);
    LayerStack stack;
    stack.width = stack.height = side;
    stack.frameIndex = 0;
    for (int i = 0; i < layers; ++i) {
        LayerStackEntry e;
        e.id = Uuid::random();
        e.buffer = picture;
        e.width = e.height = side;
        e.opacity = kind == Kind::opaque ? 1.0 : 0.8;
        stack.entries.push_back(e);
    }
    return stack;
}

// Milliseconds of CPU time the process has used, all threads together.
double processCpuMilliseconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// Milliseconds of one memcpy of a layer's bytes (the best of a few).
double memcpyMilliseconds()
{
    static double best = [] {
        std::vector<std::uint8_t> from(std::size_t(side) * side * 4, 7), to(from.size());
        double ms = 1e9;
        for (int i = 0; i < 5; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            std::memcpy(to.data(), from.data(), from.size());
            benchmark::DoNotOptimize(to.data());
            ms = std::min(ms, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        return ms;
    }();
    return best;
}

void compositeBench(benchmark::State& state, Kind kind, int layers)
{
    const benchsupport::BlendLanesRoad road(state.range(0) != 0);
    const LayerStack stack = stackOf(kind, layers);
    std::vector<std::uint8_t> canvas(std::size_t(side) * side * 4);
    const PixelRect all {0, 0, side - 1, side - 1};
    double total = 0, cpu = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = processCpuMilliseconds();
        compositeRegion(stack, all, canvas);
        benchmark::ClobberMemory();
        cpu += processCpuMilliseconds() - c0;
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    const double perLayer = total / double(state.iterations()) / layers;
    const double copy = memcpyMilliseconds();
    state.counters["per_layer_ms"] = perLayer;
    state.counters["per_layer_cpu_ms"] = cpu / double(state.iterations()) / layers;
    state.counters["load"] = loadAverage();
    state.counters["memcpy_ms"] = copy;
    state.counters["per_layer_vs_memcpy"] = perLayer / copy;
    state.counters["threads"] = parallelRowThreads();
    benchsupport::BlendLanesRoad::report(state);
}

} // namespace

static void BM_CompositeOpaque4096x32(benchmark::State& state)
{
    compositeBench(state, Kind::opaque, layerCount);
}
BENCHMARK(BM_CompositeOpaque4096x32)->ArgName("wide")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_CompositeTranslucent4096x32(benchmark::State& state)
{
    compositeBench(state, Kind::translucent, layerCount);
}
BENCHMARK(BM_CompositeTranslucent4096x32)
    ->ArgName("wide")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

static void BM_CompositeTranslucentNoisy4096x32(benchmark::State& state)
{
    compositeBench(state, Kind::noisy, layerCount);
}
BENCHMARK(BM_CompositeTranslucentNoisy4096x32)
    ->ArgName("wide")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One noisy translucent layer, the figure the old flattening was measured by.
static void BM_CompositeTranslucentNoisy4096x1(benchmark::State& state)
{
    compositeBench(state, Kind::noisy, 1);
}
BENCHMARK(BM_CompositeTranslucentNoisy4096x1)
    ->ArgName("wide")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Microseconds of copying 32 tiles of 64 x 64 pixels, each from a tile of
// its own into one of its own (the best of many rounds): the least the dirty
// path below touches, one tile of each layer.
double tileCopiesMicroseconds()
{
    static double best = [] {
        constexpr std::size_t tileBytes = std::size_t(PixelTile::size) * PixelTile::size * 4;
        std::vector<std::vector<std::uint8_t>> from(layerCount, std::vector<std::uint8_t>(tileBytes, 7));
        std::vector<std::vector<std::uint8_t>> to(layerCount, std::vector<std::uint8_t>(tileBytes));
        double us = 1e9;
        for (int round = 0; round < 200; ++round) {
            const auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < layerCount; ++i) std::memcpy(to[i].data(), from[i].data(), tileBytes);
            benchmark::ClobberMemory();
            us = std::min(us, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
        return us;
    }();
    return best;
}

// A stroke's 64 x 64 dirty rectangle recomposited through 32 noisy
// translucent layers, on at most range(0) threads (0: all the machine has).
// "vs_tile_copies" is the time over the copy of one tile of each layer.
static void BM_DirtyComposite64Through32Layers(benchmark::State& state)
{
    const benchsupport::BlendLanesRoad road(state.range(1) != 0);
    std::optional<RowThreadLimit> limit;
    if (state.range(0) > 0) limit.emplace(int(state.range(0)));
    CanvasCompositor canvas;
    canvas.setLayerStack(stackOf(Kind::noisy, layerCount));
    canvas.composite();
    PixelBuffer stroke(side, side);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) stroke.writePixel(1000 + x, 2000 + y, PixelColor {1, 2, 3, 200});
    double cpu = 0, total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = processCpuMilliseconds();
        canvas.markBufferDirty(stroke, 0, 0);
        benchmark::DoNotOptimize(canvas.composite());
        cpu += processCpuMilliseconds() - c0;
        total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    }
    const double us = total / double(state.iterations());
    const double copies = tileCopiesMicroseconds();
    state.counters["us"] = us;
    state.counters["cpu_us"] = cpu * 1000 / double(state.iterations());
    state.counters["tile_copies_us"] = copies;
    state.counters["vs_tile_copies"] = us / copies;
    state.counters["threads"] = parallelRowThreads();
    state.counters["load"] = loadAverage();
    benchsupport::BlendLanesRoad::report(state);
}
BENCHMARK(BM_DirtyComposite64Through32Layers)
    ->ArgNames({"", "wide"})
    ->ArgsProduct({{1, 0}, {1, 0}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// One thread blending a 256-pixel noisy translucent row over a noisy
// backdrop (both in the first-level cache), per blend mode: the per-pixel
// cost with no memory or threads in the way ("per_pixel" in seconds). The
// backdrop is restored from a copy each time (1 KiB, a few nanoseconds).
static void BM_BlendRunNoisyPerPixel(benchmark::State& state)
{
    const benchsupport::BlendLanesRoad road(state.range(1) != 0);
    const auto mode = BlendMode(state.range(0));
    constexpr int n = 256;
    std::vector<std::uint8_t> top(n * 4), backdrop(n * 4), work(n * 4);
    std::uint32_t seed = 3;
    for (auto* v : {&top, &backdrop})
        for (auto& b : *v) b = std::uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    for (int i = 0; i < n; ++i) top[std::size_t(i) * 4 + 3] = std::uint8_t(1 + top[std::size_t(i) * 4 + 3] % 254);
    for (int i = 0; i < n; ++i) backdrop[std::size_t(i) * 4 + 3] |= 1;
    const layerblend::LayerOpacity opacity(0.8);
    for (auto _ : state) {
        std::memcpy(work.data(), backdrop.data(), work.size());
        layerblend::blendRun(mode, top.data(), nullptr, work.data(), n, opacity);
        benchmark::ClobberMemory();
    }
    state.counters["per_pixel"]
        = benchmark::Counter(double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    benchsupport::BlendLanesRoad::report(state);
}
BENCHMARK(BM_BlendRunNoisyPerPixel)
    ->ArgNames({"", "wide"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, 11, 1), {1, 0}});
