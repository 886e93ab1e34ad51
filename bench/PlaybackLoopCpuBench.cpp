// The CPU a small loop costs while it plays on, once its frames are made:
// 256 x 256, 8 layers, 24 frames at 10 fps; a still background and a still
// star with a 1 px Outline (one picture linked over the loop), six sprites
// that move. The canvas is driven as the playing timeline drives it: each
// frame's stack is built through the effect bakes, set (a frame made
// before is copied back from the playback cache), and the frames ahead are
// asked of the worker.
//
// The first pass makes the frames; the passes after it are timed, without
// waiting for the frames' times (the work of a frame does not depend on
// when it is asked), and their CPU (all threads) is told per second of
// playback as a share of one core: "cpu_percent" (goal: under 15).
// Beside it, in the same run: the CPU of one whole composite of a frame,
// that composite at the loop's rate ("composite_percent", what a loop
// without its cache would cost) and a memcpy of a frame's bytes.
#include "MainThreadQueue.h"
#include "ProcessCpu.h"
#include "canvas/CanvasCompositor.h"
#include "history/BackgroundWorker.h"
#include "model/LayerEffect.h"
#include "render/Compositor.h"
#include "render/EffectBakeCache.h"
#include "render/LayerStack.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

using namespace ferno;

namespace {

constexpr int side = 256;
constexpr int frameCount = 24;
constexpr int frameMs = 100; // 10 fps
constexpr int sprites = 6;
constexpr int timedPasses = 20;

PixelBuffer still(std::uint32_t seed)
{
    std::vector<std::uint8_t> bytes(std::size_t(side) * side * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = std::uint8_t(90 + (seed >> 28)), bytes[i + 1] = std::uint8_t(140 + (seed >> 29));
        bytes[i + 2] = 200, bytes[i + 3] = 255;
    }
    return PixelBuffer(side, side, bytes);
}

// A five-pointed star of about 60 pixels across near the middle.
PixelBuffer star()
{
    PixelBuffer image(side, side);
    const double cx = 128, cy = 120, outer = 30, inner = 12;
    const double pi = std::acos(-1.0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double dx = x - cx, dy = y - cy;
            const double r = std::hypot(dx, dy);
            const double a = std::fmod(std::atan2(dy, dx) + 2.5 * pi, 2 * pi / 5) / (2 * pi / 5);
            // The edge runs straight from a point (a = 0) to a notch (a = 0.5) and back.
            const double reach = inner + (outer - inner) * std::abs(1 - 2 * a);
            if (r <= reach) image.writePixel(x, y, PixelColor {250, 220, 60, 255});
        }
    image.clearDirtyState();
    return image;
}

PixelBuffer sprite(int n)
{
    PixelBuffer image(side, side);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.writePixel(x, y, PixelColor {std::uint8_t(40 * n), std::uint8_t(255 - 30 * n), 80, 255});
    image.clearDirtyState();
    return image;
}

Artwork loop()
{
    Artwork art;
    art.width = art.height = side;
    art.frames.assign(frameCount, Frame {});
    for (Frame& f : art.frames) f.duration = frameMs;
    auto addLayer
        = [&](const char* name, const PixelBuffer& image, std::vector<LayerEffect> effects, bool moves, int n) {
              ArtworkLayer layer = ArtworkLayer::make(name, side, side);
              layer.effects = std::move(effects);
              for (int f = 0; f < frameCount; ++f) {
                  Trace cel;
                  cel.image = image; // one picture over the loop
                  if (moves) cel.position = {double((f * 9 + n * 37) % (side - 16)), double(20 + n * 36)};
                  art.frames[std::size_t(f)].traces.emplace(layer.id, std::move(cel));
              }
              art.layers.push_back(std::move(layer));
          };
    addLayer("Sky", still(5), {}, false, 0);
    for (int n = 0; n < sprites; ++n) addLayer("Sprite", sprite(n), {}, true, n);
    LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
    outline.outlineThickness = 1;
    outline.outlineColor = PixelColor {20, 20, 20, 255};
    addLayer("Star", star(), {outline}, false, 0);
    return art;
}

void BM_PlaybackLoopCpu256x8(benchmark::State& state)
{
    const Artwork art = loop();
    const std::size_t frameBytes = std::size_t(side) * side * 4;

    // The same-run figures: one whole composite (its stack baked beforehand), a memcpy.
    double compositeCpu = 1e9, copyMs = 1e9;
    {
        EffectBakeCache bakes;
        const LayerStack stack = buildLayerStack(art, 3, &bakes);
        std::vector<std::uint8_t> canvas(frameBytes), other(frameBytes, 3);
        for (int i = 0; i < 20; ++i) {
            const double c0 = bench::processCpuMs();
            for (int k = 0; k < 10; ++k)
                compositeRegion(stack, PixelRect {0, 0, side - 1, side - 1}, canvas, {.drawReferenceLayers = true});
            compositeCpu = std::min(compositeCpu, (bench::processCpuMs() - c0) / 10);
            const auto t0 = std::chrono::steady_clock::now();
            std::memcpy(other.data(), canvas.data(), frameBytes);
            benchmark::DoNotOptimize(other.data());
            copyMs = std::min(
                copyMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }

    double firstPassCpu = 0, timedCpu = 0;
    std::uint64_t timedMisses = 0, timedBakes = 0;
    for (auto _ : state) {
        bench::MainThreadQueue mainQueue;
        ThreadPoolWorker worker(1);
        EffectBakeCache bakes;
        CanvasCompositor canvas({.drawReferenceLayers = true});
        canvas.enableLookahead(mainQueue, worker);
        std::vector<int> order;
        for (int f = 0; f < frameCount; ++f) order.push_back(f);
        canvas.setLayerStack(buildCanvasLayerStack(art, 0, bakes, canvas.layerStack()));
        canvas.composite();
        canvas.setPlaying(true);
        canvas.lookAhead(art, bakes, order);
        // One frame tick: the frame shows from the cache, from the worker, or is made here.
        auto show = [&](int n) {
            mainQueue.runPending();
            canvas.setLayerStack(buildCanvasLayerStack(art, n, bakes, canvas.layerStack()));
            while (canvas.isAwaitingLookahead()) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                mainQueue.runPending();
            }
            canvas.composite();
            benchmark::DoNotOptimize(canvas.pixels().data());
            canvas.lookAhead(art, bakes, order);
        };
        const double c0 = bench::processCpuMs();
        for (int n = 1; n <= frameCount; ++n) show(n % frameCount);
        firstPassCpu = bench::processCpuMs() - c0;
        const std::uint64_t misses = canvas.playbackCache().misses(), baked = bakes.bakeCount();
        const double c1 = bench::processCpuMs();
        for (int pass = 0; pass < timedPasses; ++pass)
            for (int n = 1; n <= frameCount; ++n) show(n % frameCount);
        timedCpu = bench::processCpuMs() - c1;
        timedMisses = canvas.playbackCache().misses() - misses;
        timedBakes = bakes.bakeCount() - baked;
        canvas.setPlaying(false);
    }
    const double loopMs = double(frameCount) * frameMs;
    state.counters["cpu_percent"] = 100 * timedCpu / (timedPasses * loopMs);
    state.counters["first_pass_cpu_percent"] = 100 * firstPassCpu / loopMs;
    state.counters["misses_after_first_pass"] = double(timedMisses);
    state.counters["bakes_after_first_pass"] = double(timedBakes);
    state.counters["composite_cpu_ms"] = compositeCpu;
    state.counters["composite_percent"] = 100 * compositeCpu / frameMs;
    state.counters["memcpy_ms"] = copyMs;
}

} // namespace

BENCHMARK(BM_PlaybackLoopCpu256x8)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
