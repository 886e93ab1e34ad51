// The colour pickers' pictures: each 256 x 256 wheel and the square of the
// largest picker (400 points, sampled at 200 x 200), each beside a memcpy of
// the same bytes in the same run. A mode or kind change renders one picture
// on the drag path, so it must stay within a small multiple of the copy.

#include "MemcpyBaseline.h"
#include "kit/ColorSquareModel.h"
#include "kit/ColorWheel.h"

#include <benchmark/benchmark.h>

namespace {

using namespace ferno;

constexpr std::size_t wheelBytes = 256 * 256 * 4;
constexpr std::size_t squareBytes = 200 * 200 * 4;

void BM_WheelMemcpy(benchmark::State& state)
{
    bench::memcpyBaseline(state, wheelBytes);
}
BENCHMARK(BM_WheelMemcpy);

void BM_WheelPicture(benchmark::State& state)
{
    const auto kind = static_cast<ColorWheelKind>(state.range(0));
    for (auto _ : state) {
        PickerPicture picture = renderWheelImage(kind);
        benchmark::DoNotOptimize(picture.rgba.data());
    }
    state.SetLabel(std::string(storedValue(kind)));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(wheelBytes));
}
BENCHMARK(BM_WheelPicture)->DenseRange(0, 3);

// The first picture of a kind in a run, which is drawn.
void BM_WheelPictureDrawn(benchmark::State& state)
{
    const auto kind = static_cast<ColorWheelKind>(state.range(0));
    for (auto _ : state) {
        PickerPicture picture = drawWheelImage(kind);
        benchmark::DoNotOptimize(picture.rgba.data());
    }
    state.SetLabel(std::string(storedValue(kind)));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(wheelBytes));
}
BENCHMARK(BM_WheelPictureDrawn)->DenseRange(0, 3);

void BM_SquareMemcpy(benchmark::State& state)
{
    bench::memcpyBaseline(state, squareBytes);
}
BENCHMARK(BM_SquareMemcpy);

void BM_SquarePicture(benchmark::State& state)
{
    const auto mode = static_cast<ColorPickerMode>(state.range(0));
    const ColorChannels c {0.6, 0.5, 0.7, 120, 80, 200};
    for (auto _ : state) {
        PickerPicture picture = renderSquarePicture(mode, c, 400, 400);
        benchmark::DoNotOptimize(picture.rgba.data());
    }
    state.SetLabel(std::string(storedValue(mode)));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(squareBytes));
}
BENCHMARK(BM_SquarePicture)->DenseRange(0, 6);

} // namespace
