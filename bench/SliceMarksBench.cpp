// What the canvas does for slices on a repaint of a 1280 x 800 view, with
// the 100,000 slices a file may hold (8 x 8 each, on a 2528 x 2536 canvas):
// the marks of every slice made afresh (as every repaint once did), the kept
// marks of an unchanged view (a stroke's repaint), and the marks of a view
// that scrolls at zoom 4 (only the slices in view). Baseline in the same
// run: a memcpy of the slice list's bytes, the least a copy of it moves.
#include "MemcpyBaseline.h"

#include "canvas/overlays/SliceMarkCache.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace ferno {
namespace {

constexpr int sliceCount = 100000;
constexpr int columns = 316;

const SliceList& manySlices()
{
    static const SliceList slices = [] {
        std::vector<Slice> out(sliceCount);
        for (int i = 0; i < sliceCount; ++i) {
            out[std::size_t(i)].name = "Slice " + std::to_string(i + 1);
            out[std::size_t(i)].color = {0, 200, 255, 255};
            out[std::size_t(i)].bounds = {{double(i % columns) * 8, double(i / columns) * 8}, {8, 8}};
        }
        return out;
    }();
    return slices;
}

SliceMarkView viewAt(double zoom, double scrollY)
{
    SliceMarkView v;
    v.zoom = zoom;
    v.canvasRect = {{-1600, -scrollY}, {columns * 8 * zoom, 317 * 8 * zoom}};
    v.visible = {{0, 0}, {1280, 800}};
    return v;
}

void BM_SliceMarks_EverySliceEveryRepaint(benchmark::State& state)
{
    const auto& slices = manySlices();
    const SliceMarkView v = viewAt(4, 3200);
    for (auto _ : state) {
        auto marks = sliceMarks(slices.items(), std::nullopt, false, std::nullopt, {}, v.canvasRect, v.zoom);
        benchmark::DoNotOptimize(marks.data());
    }
}
BENCHMARK(BM_SliceMarks_EverySliceEveryRepaint)->Unit(benchmark::kMillisecond);

void BM_SliceMarks_KeptForAnUnchangedView(benchmark::State& state)
{
    const auto& slices = manySlices();
    const SliceList strokeCopy = slices; // a stroke's artwork copies the list
    SliceMarkCache cache;
    const SliceMarkView v = viewAt(4, 3200);
    cache.marks(slices, v);
    for (auto _ : state) benchmark::DoNotOptimize(cache.marks(strokeCopy, v).data());
    state.counters["marks"] = double(cache.marks(slices, v).size());
}
BENCHMARK(BM_SliceMarks_KeptForAnUnchangedView)->Unit(benchmark::kMillisecond);

void BM_SliceMarks_ScrollingAtZoom4(benchmark::State& state)
{
    const auto& slices = manySlices();
    SliceMarkCache cache;
    double y = 0;
    std::size_t marks = 0;
    for (auto _ : state) {
        y = y > 9000 ? 0 : y + 37;
        marks = cache.marks(slices, viewAt(4, y)).size();
        benchmark::DoNotOptimize(marks);
    }
    state.counters["marks"] = double(marks);
}
BENCHMARK(BM_SliceMarks_ScrollingAtZoom4)->Unit(benchmark::kMillisecond);

void BM_SliceMarks_TakingInTheList(benchmark::State& state)
{
    const auto& slices = manySlices();
    for (auto _ : state) {
        SliceMarkCache cache;
        benchmark::DoNotOptimize(cache.marks(slices, viewAt(4, 0)).data());
    }
}
BENCHMARK(BM_SliceMarks_TakingInTheList)->Unit(benchmark::kMillisecond);

void BM_SliceMarks_MemcpyOfTheSliceList(benchmark::State& state)
{
    bench::memcpyBaseline(state, sizeof(Slice) * std::size_t(sliceCount));
}
BENCHMARK(BM_SliceMarks_MemcpyOfTheSliceList)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ferno
