// Asking for a timelapse of 50 one-pixel strokes on a large canvas with
// nothing recorded: the whole request (replaying the history, making the
// pictures, the recorder keeping its memory window), its time, and the
// memory it takes on top of the open document against the bytes of one
// canvas, beside a same-run memcpy of one canvas.
#include "BenchSession.h"
#include "MemcpyBaseline.h"
#include "ProcessMemory.h"

#include "commands/TimelapseRequest.h"
#include "editor/CommandFrame.h"
#include "export/TimelapseRecorder.h"
#include "history/BackgroundWorker.h"
#include "history/HistoryManager.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace ferno;

constexpr int strokeCount = 50;

Artwork filledArtwork(int side)
{
    Artwork art = Artwork::make(side, side);
    art.frames[0].traces[art.layers[0].id].image = PixelBuffer::filled(side, side, 0xFF'A0'5A'28u);
    return art;
}

// One pencil dot recorded as the pencil records it: a one-pixel rectangle
// before and after, written back through the document.
void dot(EditorSession& s, int i)
{
    const auto get = [&s] { return CommandFrame(s).artwork(); };
    const auto update = [&s](Artwork a) { CommandFrame(s).write(std::move(a)); };
    Artwork art = get();
    Trace& cel = art.frames[0].traces[art.layers[0].id];
    const PixelColor before = cel.image.pixelColor(i, i);
    const PixelColor after {255, std::uint8_t(i * 5), 0, 255};
    cel.image.writePixel(i, i, after);
    update(std::move(art));
    const auto delta = [i](PixelColor c) { return BoundingBoxDelta {i, i, 1, 1, {c.r, c.g, c.b, c.a}, 0, 0}; };
    const HistoryPayload payload(HistoryPayload::BoundingBox {delta(before), delta(after)});
    const auto* data = payload.get<HistoryPayload::BoundingBox>();
    s.history().record(
        "Pencil", "pencil", HistoryActionCategory::pixelChange, std::nullopt, payload,
        [payload, data, get, update] { HistoryManager::applyBoundingBoxDelta(get, data->undo, update); },
        [payload, data, get, update] { HistoryManager::applyBoundingBoxDelta(get, data->redo, update); });
}

void BM_TimelapseRequestPeak(benchmark::State& state)
{
    const int side = int(state.range(0));
    double peakMiB = 0, mainMs = 0;
    std::size_t pictures = 0, inMemory = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::BenchSession b;
        ManualWorker worker;
        auto session = b.open(filledArtwork(side), &worker);
        for (int i = 0; i < strokeCount; ++i) dot(*session, i);
        b.scheduler.runPending();
        bench::resetPeak();
        const double base = bench::statusMiB("VmRSS");
        state.ResumeTiming();

        // The main thread's share: the request and every posted turn.
        using Clock = std::chrono::steady_clock;
        Clock::duration onMain {};
        auto timed = [&](auto&& f) {
            const auto t0 = Clock::now();
            f();
            onMain += Clock::now() - t0;
        };
        timed([&] { exportTimelapse(*session, &session->timelapse(), [](const std::string&, const std::string&) {}); });
        for (;;) {
            timed([&] { b.scheduler.runPending(); });
            if (worker.pendingCount() == 0) break;
            worker.runAll();
        }
        state.PauseTiming();
        peakMiB = bench::statusMiB("VmHWM") - base;
        mainMs = std::chrono::duration<double, std::milli>(onMain).count();
        pictures = session->timelapse().frames().size();
        inMemory = 0;
        for (const auto& frame : session->timelapse().frames()) inMemory += frame.pixels.empty() ? 0 : 1;
        session.reset();
        state.ResumeTiming();
    }
    const double canvasMiB = double(side) * double(side) * 4 / (1024.0 * 1024.0);
    state.counters["pictures"] = double(pictures);
    state.counters["pictures_in_memory"] = double(inMemory);
    state.counters["peak_MiB"] = peakMiB;
    state.counters["canvas_MiB"] = canvasMiB;
    state.counters["peak_per_canvas"] = peakMiB / canvasMiB;
    state.counters["main_thread_ms"] = mainMs;
}
BENCHMARK(BM_TimelapseRequestPeak)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TimelapseMemcpyOneCanvas(benchmark::State& state)
{
    const std::size_t side = std::size_t(state.range(0));
    bench::memcpyBaseline(state, side * side * 4);
}
BENCHMARK(BM_TimelapseMemcpyOneCanvas)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);

} // namespace
