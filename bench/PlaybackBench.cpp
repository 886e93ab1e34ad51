// The first loop of a 30 fps animation of 1024 x 1024 pixels and 32 noisy
// translucent layers, played on two threads in real time: the canvas asks
// for each frame at its time, as the playing timeline does, and the frame
// is late when it is not ready then. Frames are made ahead on the worker
// (range(1) = 1) or composited when asked (0, the way without a look-ahead).
//
// range(0) layers change from frame to frame, at the top of the stack; the
// ones below are one still background (linked cels). With 4 the still
// part is composited once and each frame draws only its 4 layers; with 32
// every frame costs a whole composite. As in the program, the clock starts
// once enough frames ahead are made for the worker to stay ahead at its
// pace ("preroll_ms", at most half a second); lateness counts from then.
//
// Printed beside: the whole composite of one frame on those two threads
// (wall and CPU time), the copy of a frame back from the cache, and a
// memcpy of a frame's bytes. The process is pinned to two processors for
// the run where the machine allows (threads started earlier keep theirs:
// run this benchmark alone, or under taskset, for a true two-core figure).
// range(2) = 0 holds AVX-512 back (the road of processors without it).
#include "BlendLanesRoad.h"
#include "MainThreadQueue.h"
#include "ProcessCpu.h"
#include "canvas/CanvasCompositor.h"
#include "history/BackgroundWorker.h"
#include "render/Compositor.h"
#include "render/EffectBakeCache.h"
#include "render/LayerStack.h"
#include "render/ParallelRows.h"
#include "timeline/TimelinePlayback.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <sched.h>

using namespace ferno;

namespace {

constexpr int side = 1024;
constexpr int layerCount = 32;
constexpr int frameCount = 30;
constexpr double fps = 30;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

PixelBuffer noise(std::uint32_t seed)
{
    std::vector<std::uint8_t> bytes(std::size_t(side) * side * 4);
    for (auto& b : bytes) b = std::uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    for (std::size_t i = 3; i < bytes.size(); i += 4) bytes[i] = std::uint8_t(1 + bytes[i] % 254);
    return PixelBuffer(side, side, bytes);
}

// The animated layers take a few pictures at a new place in every frame,
// so no two frames draw them alike (and memory stays small).
Artwork animation(int animated)
{
    Artwork art;
    art.width = art.height = side;
    art.frames.assign(frameCount, Frame {});
    for (Frame& f : art.frames) f.duration = 33; // 30 frames a second, as the timeline plays them
    const PixelBuffer still = noise(7);
    std::vector<PixelBuffer> moving;
    for (int i = 0; i < 4; ++i) moving.push_back(noise(100 + std::uint32_t(i)));
    for (int l = 0; l < layerCount; ++l) {
        ArtworkLayer layer = ArtworkLayer::make("L", side, side);
        layer.opacity = 0.8;
        const bool moves = l >= layerCount - animated;
        for (int f = 0; f < frameCount; ++f) {
            Trace cel;
            cel.image = moves ? moving[std::size_t(l % 4)] : still;
            if (moves) cel.position = {double((f + l) % frameCount), double(f)};
            art.frames[std::size_t(f)].traces.emplace(layer.id, std::move(cel));
        }
        art.layers.push_back(std::move(layer));
    }
    return art;
}

// Pins the calling thread (and threads it starts) to two processors.
class TwoProcessors {
public:
    TwoProcessors()
    {
        if (sched_getaffinity(0, sizeof before_, &before_) != 0) return;
        cpu_set_t two;
        CPU_ZERO(&two);
        int taken = 0;
        for (int c = 0; c < CPU_SETSIZE && taken < 2; ++c)
            if (CPU_ISSET(c, &before_)) CPU_SET(c, &two), ++taken;
        pinned_ = taken == 2 && sched_setaffinity(0, sizeof two, &two) == 0;
    }
    ~TwoProcessors()
    {
        if (pinned_) sched_setaffinity(0, sizeof before_, &before_);
    }
    bool pinned() const { return pinned_; }

private:
    cpu_set_t before_ {};
    bool pinned_ = false;
};

using MainQueue = bench::MainThreadQueue;

void BM_PlaybackFirstLoop1024x32(benchmark::State& state)
{
    const int animated = int(state.range(0));
    const bool ahead = state.range(1) != 0;
    const benchsupport::BlendLanesRoad road(state.range(2) != 0);
    TwoProcessors pin;
    RowThreadLimit limit(2);
    const Artwork art = animation(animated);
    const std::size_t frameBytes = std::size_t(side) * side * 4;

    // The same-run figures: one whole composite on two threads, a restore, a memcpy.
    double compositeMs = 1e9, compositeCpu = 1e9, restoreMs = 1e9, copyMs = 1e9;
    {
        const LayerStack stack = buildLayerStack(art, 1);
        std::vector<std::uint8_t> canvas(frameBytes), other(frameBytes, 3);
        for (int i = 0; i < 3; ++i) {
            const auto t0 = Clock::now();
            const double c0 = bench::processCpuMs();
            compositeRegion(stack, PixelRect {0, 0, side - 1, side - 1}, canvas, {.drawReferenceLayers = true});
            compositeMs = std::min(compositeMs, msSince(t0));
            compositeCpu = std::min(compositeCpu, bench::processCpuMs() - c0);
            const auto t1 = Clock::now();
            std::memcpy(other.data(), canvas.data(), frameBytes);
            benchmark::DoNotOptimize(other.data());
            copyMs = std::min(copyMs, msSince(t1));
        }
        PlaybackFrameCache cache;
        cache.store(1, 1, side, side, canvas);
        for (int i = 0; i < 5; ++i) {
            const auto t0 = Clock::now();
            cache.restore(1, 1, side, side, other);
            restoreMs = std::min(restoreMs, msSince(t0));
        }
    }

    int late = 0;
    double worstLate = 0, preroll = 0;
    for (auto _ : state) {
        MainQueue mainQueue;
        ThreadPoolWorker worker(1);
        EffectBakeCache bakes;
        CanvasCompositor canvas({.drawReferenceLayers = true});
        if (ahead) canvas.enableLookahead(mainQueue, worker);
        std::vector<int> order;
        for (int f = 0; f < frameCount; ++f) order.push_back(f);
        // Frame 0 shows before play is pressed.
        canvas.setLayerStack(buildCanvasLayerStack(art, 0, bakes, canvas.layerStack()));
        canvas.composite();

        // Play: the clock holds on frame 0 until the canvas has made enough
        // frames ahead, at most as long as the timeline's clock would.
        const auto pressed = Clock::now();
        canvas.setPlaying(true);
        canvas.lookAhead(art, bakes, order);
        while (!canvas.isReadyToPlay() && msSince(pressed) < TimelinePlayback::maximumStartHold * 1000) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            mainQueue.runPending();
        }
        const auto start = Clock::now();
        preroll = std::max(preroll, msSince(pressed));
        for (int n = 1; n < frameCount; ++n) {
            const auto due
                = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(n / fps));
            while (Clock::now() < due) {
                mainQueue.runPending();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            mainQueue.runPending();
            canvas.setLayerStack(buildCanvasLayerStack(art, n, bakes, canvas.layerStack()));
            bool ready = canvas.didRestoreFromPlaybackCache();
            if (!ready) {
                while (canvas.isAwaitingLookahead()) {
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                    mainQueue.runPending();
                }
                canvas.composite();
                const double lateness = std::chrono::duration<double, std::milli>(Clock::now() - due).count();
                ++late;
                worstLate = std::max(worstLate, lateness);
            }
            canvas.lookAhead(art, bakes, order);
        }
        canvas.setPlaying(false);
    }
    const double iterations = double(state.iterations());
    state.counters["late_frames"] = double(late) / iterations;
    state.counters["worst_late_ms"] = worstLate;
    state.counters["preroll_ms"] = preroll;
    state.counters["frame_ms"] = 1000.0 / fps;
    state.counters["composite_ms"] = compositeMs;
    state.counters["composite_cpu_ms"] = compositeCpu;
    state.counters["restore_ms"] = restoreMs;
    state.counters["memcpy_ms"] = copyMs;
    state.counters["threads"] = parallelRowThreads();
    state.counters["pinned"] = pin.pinned() ? 2 : 0;
    benchsupport::BlendLanesRoad::report(state);
}

} // namespace

BENCHMARK(BM_PlaybackFirstLoop1024x32)
    ->ArgNames({"animated", "ahead", "wide"})
    ->ArgsProduct({{4, 32}, {1, 0}, {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
