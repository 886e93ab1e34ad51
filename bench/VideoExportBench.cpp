// H.264 movie export of 120 frames of 512 x 512, beside a memcpy of the same
// 120 frames' bytes (120 MiB) made in the same run. The export reports
// frames a second and its peak resident memory above where it started (the
// kernel's high-water mark, reset first) next to one flattened frame: frames
// stream through the encoder one at a time, so the peak should stay a few
// frames plus the encoder's own state, far below the animation's size.
#include "MovingPatternAnimation.h"
#include "ProcessMemory.h"

#include "export/VideoExport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ferno;

using ferno::bench::resetPeak;
using ferno::bench::statusMiB;

namespace {

constexpr int side = 512;
constexpr int frameCount = 120;
constexpr std::size_t frameBytes = std::size_t(side) * side * 4;

// Pixel art in motion: 48 colours in a moving diagonal pattern, a
// transparent band over a coloured background.
const Artwork& animation()
{
    static const Artwork art = ferno::bench::movingPatternAnimation(side, frameCount, 8, 32, 83, {30, 30, 60, 255});
    return art;
}

} // namespace

static void BM_ExportMp4_120x512(benchmark::State& state)
{
    const Artwork& art = animation();
    const std::filesystem::path out
        = std::filesystem::temp_directory_path() / ("ferno-bench-" + std::to_string(::getpid()) + ".mp4");
    double peak = -1;
    malloc_trim(0);
    if (resetPeak()) {
        const double before = statusMiB("VmRSS");
        encodeMP4(art, {}, out);
        peak = statusMiB("VmHWM") - before;
    }
    for (auto _ : state) benchmark::DoNotOptimize(encodeMP4(art, {}, out));
    std::error_code ec;
    const double output = double(std::filesystem::file_size(out, ec)) / (1024.0 * 1024.0);
    std::filesystem::remove(out, ec);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(frameBytes) * frameCount);
    state.counters["fps"] = benchmark::Counter(double(frameCount), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MiB"] = peak;
    state.counters["frame_MiB"] = double(frameBytes) / (1024.0 * 1024.0);
    state.counters["output_MiB"] = output;
}
// The encoder runs threads of its own: rates are of wall time.
BENCHMARK(BM_ExportMp4_120x512)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the same frame bytes copied once each.
static void BM_ExportMp4BaselineMemcpy120x512(benchmark::State& state)
{
    std::vector<std::uint8_t> from(frameBytes * frameCount, 7), to(frameBytes * frameCount);
    for (auto _ : state) {
        for (int f = 0; f < frameCount; ++f)
            std::memcpy(to.data() + std::size_t(f) * frameBytes, from.data() + std::size_t(f) * frameBytes, frameBytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(frameBytes) * frameCount);
    state.counters["fps"] = benchmark::Counter(double(frameCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ExportMp4BaselineMemcpy120x512)->Unit(benchmark::kMillisecond)->UseRealTime();
