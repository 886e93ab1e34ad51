// The "Artwork Colors" palette of an artwork without a palette of its own,
// kept up to date while it is edited, beside a memcpy of one frame's
// picture in the same run. Three artworks: 256 x 256 with 8 layers and 24
// frames, 512 x 512 with 4 layers and 100 frames, 1024 x 1024 with 4
// layers and 60 frames, each cel with a block of its own colour.
//   - MainThread: what an edit of one cel costs the main thread through a
//     session: the change told, the scan's timer (the artwork copied, the
//     worker given the scan) and its landing (the artwork checked against
//     what was scanned, the palette set); the worker's share is not timed.
//     Target: under 1 ms at 1024 x 1024 x 4 x 60.
//   - Worker: the scan of that edit on the worker, which composites the one
//     frame it changed.
//   - WholeScan: every frame composited, what each change cost before the
//     scans kept what they learnt of the frames.
// First measurement (RelWithDebInfo, shared 15-core machine, load average
// 22): memcpy of a frame 0.003 / 0.020 / 0.077 ms; main thread per change
// 0.13 / 0.26 / 0.18 ms; worker per change 0.27 / 0.49 / 0.87 ms; whole
// scan 2.3 / 34 / 46 ms.
#include "BenchSession.h"
#include "MemcpyBaseline.h"
#include "canvas/ArtworkColorScan.h"
#include "documents/DocumentNotifications.h"
#include "history/BackgroundWorker.h"
#include "shell/PaletteLibrary.h"

#include <benchmark/benchmark.h>

using namespace ferno;

namespace {

struct Shape {
    int side, layers, frames;
};
constexpr Shape shapes[] {{256, 8, 24}, {512, 4, 100}, {1024, 4, 60}};

const Shape& shapeOf(const benchmark::State& state)
{
    return shapes[std::size_t(state.range(0))];
}

Artwork animation(const Shape& shape)
{
    Artwork art = Artwork::make(shape.side, shape.side);
    while (int(art.layers.size()) < shape.layers) art.addLayer();
    while (int(art.frames.size()) < shape.frames) art.insertFrame(int(art.frames.size()), 100);
    for (int f = 0; f < shape.frames; ++f)
        for (int l = 0; l < shape.layers; ++l) {
            Trace cel;
            cel.image = PixelBuffer(shape.side, shape.side);
            const PixelColor c {std::uint8_t(f * 37), std::uint8_t(l * 60), 128, 255};
            for (int y = 8 + l * 12; y < 16 + l * 12; ++y)
                for (int x = 8 + (f % 60) * 4; x < 16 + (f % 60) * 4; ++x) cel.image.writePixel(x, y, c);
            art.frames[std::size_t(f)].traces[art.layers[std::size_t(l)].id] = std::move(cel);
        }
    return art;
}

// A pixel of one cel written, without a word: the bench tells the change itself.
void editOneCel(DocumentState& document, int step)
{
    FernoFileDocument edited = document.artwork();
    Artwork& art = edited.artwork;
    const std::size_t frame = std::size_t(step) % art.frames.size();
    art.frames[frame].trace(art.layers[0].id)->image.writePixel(
        step % 7, 200, {std::uint8_t(step), std::uint8_t(step >> 8), 7, 255});
    document.clearSilentArtwork(std::move(edited));
}

void BM_ArtworkColorsMemcpyFrame(benchmark::State& state)
{
    const Shape& shape = shapeOf(state);
    ferno::bench::memcpyBaseline(state, std::size_t(shape.side) * shape.side * 4);
}

void BM_ArtworkColorsMainThread(benchmark::State& state)
{
    ferno::bench::BenchSession bench;
    ManualWorker worker;
    auto session = bench.open(animation(shapeOf(state)), &worker);
    session->runSetup();
    const auto settle = [&] {
        bench.scheduler.advance(1.0);
        worker.runAll();
        bench.scheduler.runPending();
    };
    settle();
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        editOneCel(session->document(), ++step);
        state.ResumeTiming();
        // A change the session scans for (a drawing on a canvas of a million
        // pixels or more waits for the next change of another kind).
        postDocumentMutated(bench.center, aspect::layers, session->id());
        bench.scheduler.advance(EditorSession::artworkColorsDelay);
        state.PauseTiming();
        worker.runAll();
        state.ResumeTiming();
        bench.scheduler.runPending();
    }
    state.counters["colors"] = double(session->palettes().documentPalette()->colors.size());
    state.counters["composited_per_change"]
        = double(session->colorScanFramesComposited() - shapeOf(state).frames) / double(state.iterations());
}

void BM_ArtworkColorsWorker(benchmark::State& state)
{
    Artwork art = animation(shapeOf(state));
    GatheredArtworkColors last = gatherArtworkColors(art, ArtworkColorScan::maxColors);
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++step;
        PixelBuffer& image = art.frames[std::size_t(step) % art.frames.size()].trace(art.layers[0].id)->image;
        image.writePixel(step % 7, 200, {std::uint8_t(step), 3, 7, 255});
        image.advanceGeneration(); // as every writer does
        state.ResumeTiming();
        last = gatherArtworkColors(art, ArtworkColorScan::maxColors, last.memo.get());
        benchmark::DoNotOptimize(last.colors.data());
    }
}

void BM_ArtworkColorsWholeScan(benchmark::State& state)
{
    const Artwork art = animation(shapeOf(state));
    for (auto _ : state) {
        auto colors = uniqueArtworkColors(art, ArtworkColorScan::maxColors);
        benchmark::DoNotOptimize(colors.data());
    }
}

void shapeArgs(benchmark::internal::Benchmark* b)
{
    b->ArgName("shape")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ArtworkColorsMemcpyFrame)->Apply(shapeArgs);
BENCHMARK(BM_ArtworkColorsMainThread)->Apply(shapeArgs);
BENCHMARK(BM_ArtworkColorsWorker)->Apply(shapeArgs);
BENCHMARK(BM_ArtworkColorsWholeScan)->Apply(shapeArgs)->Iterations(5);

} // namespace
