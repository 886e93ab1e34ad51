// Recording 1,000 brush strokes on a 1024 x 1024 cel: time per batch, and the
// memory the history holds for them against the bytes the strokes changed.
#include "history/HistoryManager.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"

#include <benchmark/benchmark.h>

#include <set>

namespace {

using namespace ferno;

// Points in drawing order. They may lie outside the cel or repeat, so whoever draws them must clip
// them and count distinct pixels separately.
struct StrokePlan {
    std::vector<std::pair<int, int>> points;
};

// Deterministic strokes: short dense dabs, medium lines and long diagonals
// (sparse over a large box), three pixels thick.
std::vector<StrokePlan> planStrokes(int count, int size)
{
    std::vector<StrokePlan> plans;
    std::uint32_t seed = 12345;
    // A linear congruential generator whose 32-bit arithmetic wraps by design. The low bits of
    // such a generator repeat after short periods, so the lowest eight are dropped. The seed is
    // captured by reference, so each call moves the sequence on.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < count; ++i) {
        StrokePlan plan;
        const int kind = i % 3;
        // The kinds take turns, so 1,000 strokes hold 334 of length 16, 333 of length 128 and 333
        // of length 600.
        const int length = kind == 0 ? 16 : kind == 1 ? 128 : 600;
        int x = static_cast<int>(next() % std::uint32_t(size));
        int y = static_cast<int>(next() % std::uint32_t(size));
        // A diagonal draws no third random number, while the other kinds draw one for their
        // direction. Changing that shifts the start of each later stroke.
        const int dx = kind == 2 ? 1 : (next() % 2 ? 1 : 0);
        const int dy = kind == 2 ? 1 : 1 - dx;
        // For a horizontal or vertical stroke, swapping dx and dy in the offset steps across the
        // line: with dx = 1 and dy = 0, step s gives (x + s, y - 1), (x + s, y) and (x + s, y +
        // 1).
        for (int s = 0; s < length; ++s)
            for (int t = -1; t <= 1; ++t) plan.points.push_back({x + s * dx + t * dy, y + s * dy + t * dx});
        plans.push_back(std::move(plan));
    }
    return plans;
}

void BM_Record1000StrokesOn1024Cel(benchmark::State& state)
{
    constexpr int size = 1024;
    const auto plans = planStrokes(1000, size);
    std::int64_t held = 0;
    std::int64_t changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_shared<InMemoryDefaultsStore>();
        AppSettings settings(store);
        // The limit equals the number of strokes, so the history has room for all of them and the
        // held bytes can be set against all the changed ones.
        settings.setMaxHistoryActions(1000);
        // Declared ahead of the history, which gets its address, so it is destroyed after the
        // history.
        ThreadPoolWorker worker(2);
        HistoryManager history(settings, {nullptr, &worker});
        Artwork artwork = Artwork::make(size, size);
        Trace cel;
        cel.image = PixelBuffer(size, size);
        const Uuid layerId = artwork.layers[0].id;
        artwork.frames[0].traces[layerId] = cel;
        // These give the history its access to the document: get hands out a copy of the artwork
        // and update replaces the whole artwork.
        auto get = [&artwork] { return artwork; };
        auto update = [&artwork](Artwork a) { artwork = std::move(a); };
        changed = 0;
        state.ResumeTiming();

        for (std::size_t i = 0; i < plans.size(); ++i) {
            PixelBuffer& image = artwork.frames[0].traces[layerId].image;
            // The casts wrap, so the colours change from stroke to stroke: stroke 300 has red 44
            // and green 52.
            const PixelColor color {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7), 200, 255};
            std::vector<ChangedPixel> records;
            // A plan can name a pixel more than once: on a diagonal, step s with t = 1 is the same
            // point as step s + 1 with t = 0. The set counts such a pixel once.
            std::set<std::pair<int, int>> distinct;
            for (auto [x, y] : plans[i].points) {
                // Strokes start anywhere on the cel and aren't shortened to fit, so a long one can
                // run past the right or bottom edge.
                if (x < 0 || y < 0 || x >= size || y >= size) continue;
                // The old colour must be read before the write below, or the record would hold the
                // new colour twice.
                records.push_back({x, y, image.pixelColor(x, y), color});
                image.writePixel(x, y, color);
                distinct.insert({x, y});
            }
            image.advanceGeneration();
            // Four bytes for each distinct pixel, so this is the size of the area touched and not
            // the number of records.
            changed += static_cast<std::int64_t>(distinct.size()) * 4;
            history.recordStroke("Brush Stroke", "paintbrush", std::move(records), 0, image, 0, get, update);
        }
        // Flushed while the clock runs, so work still pending counts as recording time, and before
        // the payloads are added up below.
        history.flushPendingStrokes();

        state.PauseTiming();
        held = 0;
        for (const auto& twin : history.serializablePayloads())
            if (twin) held += twin->payload.estimatedByteSize();
        state.ResumeTiming();
    }
    // Both sums restart in each iteration, so the counters describe the last one. A heldPerChanged
    // of 2 means the history holds two bytes for each byte changed.
    state.counters["historyBytes"] = static_cast<double>(held);
    state.counters["changedBytes"] = static_cast<double>(changed);
    state.counters["heldPerChanged"] = changed ? static_cast<double>(held) / static_cast<double>(changed) : 0;
}
BENCHMARK(BM_Record1000StrokesOn1024Cel)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

namespace {

using namespace ferno;

// A sparse outline over a 2048 x 2048 cel: what an ellipse or a large fill
// edge gives recordShape.
std::vector<ChangedPixel> sparseOutline(PixelBuffer& image)
{
    // Two rows and two columns of 2,000 pixels give 8,000 records. The highest coordinate is 2000,
    // so the image must be larger than that both ways. Only (10, 10) comes up twice, and its
    // second record has the new colour as its old one.
    std::vector<ChangedPixel> records;
    const PixelColor color {10, 200, 30, 255};
    for (int i = 0; i < 2000; ++i) {
        for (const auto& [x, y] : {std::pair {i, 10}, std::pair {i, 2000}, std::pair {10, i}, std::pair {2000, i}}) {
            records.push_back({x, y, image.pixelColor(x, y), color});
            image.writePixel(x, y, color);
        }
    }
    image.advanceGeneration();
    return records;
}

// The baseline: one tiled capture of the records, what recording a sparse
// shape must cost at least.
void BM_CaptureShapeTilesOnce(benchmark::State& state)
{
    PixelBuffer image(2048, 2048);
    const auto records = sparseOutline(image);
    // The outline is drawn once before the loop, so only the capture is timed, and it reads the
    // same records each time.
    for (auto _ : state) benchmark::DoNotOptimize(HistoryManager::captureShapeTiles(records, 0, image, 0));
}
BENCHMARK(BM_CaptureShapeTilesOnce)->Unit(benchmark::kMillisecond);

// recordShape of the same records: near the baseline when the capture is built once.
void BM_RecordSparseShape(benchmark::State& state)
{
    auto store = std::make_shared<InMemoryDefaultsStore>();
    AppSettings settings(store);
    Artwork artwork = Artwork::make(2048, 2048);
    Trace cel;
    cel.image = PixelBuffer(2048, 2048);
    artwork.frames[0].traces[artwork.layers[0].id] = cel;
    // A reference to the image inside the artwork, so the outline is drawn where get will find it
    // and not in the local cel.
    PixelBuffer& image = artwork.frames[0].traces[artwork.layers[0].id].image;
    const auto records = sparseOutline(image);
    auto get = [&artwork] { return artwork; };
    auto update = [&artwork](Artwork a) { artwork = std::move(a); };
    // One history serves all iterations, so its entries build up from one recording to the next,
    // under the settings' default limit.
    HistoryManager history(settings);
    for (auto _ : state) history.recordShape("Ellipse", "circle", records, 0, image, 0, get, update);
}
BENCHMARK(BM_RecordSparseShape)->Unit(benchmark::kMillisecond);

} // namespace
