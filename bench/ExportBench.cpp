// Animated GIF and WebP export of 100 frames of 256 x 256, beside a memcpy of
// the same 100 frames' bytes (25 MiB) made in the same run. Each export also
// reports its peak resident memory above where it started (the kernel's
// high-water mark, reset first) next to one flattened frame and the encoded
// output: frames stream through the encoder, so the peak should stay under
// two flattened frames plus the output and the encoder's own state.
#include "MovingPatternAnimation.h"
#include "ProcessMemory.h"

#include "export/AnimationExport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <malloc.h>
#include <fstream>
#include <string>
#include <vector>

using namespace ferno;

using ferno::bench::resetPeak;
using ferno::bench::statusMiB;

namespace {

constexpr int side = 256;
constexpr int frameCount = 100;
constexpr std::size_t frameBytes = std::size_t(side) * side * 4;

// Pixel art in motion: 48 colours, a moving diagonal pattern, a transparent band.
const Artwork& animation()
{
    static const Artwork art = ferno::bench::movingPatternAnimation(side, frameCount, 6, 16, 80, {0, 0, 0, 0});
    return art;
}

template <typename Encode> void exportRun(benchmark::State& state, Encode encode)
{
    const Artwork& art = animation();
    double peak = -1, output = 0;
    // Freed heap goes back first, so the export's own memory shows as growth.
    malloc_trim(0);
    if (resetPeak()) {
        const double before = statusMiB("VmRSS");
        const auto bytes = encode(art);
        peak = statusMiB("VmHWM") - before;
        output = bytes ? double(bytes->size()) / (1024.0 * 1024.0) : -1;
    }
    for (auto _ : state) benchmark::DoNotOptimize(encode(art));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(frameBytes) * frameCount);
    state.counters["peak_MiB"] = peak;
    state.counters["frame_MiB"] = double(frameBytes) / (1024.0 * 1024.0);
    state.counters["output_MiB"] = output;
}

} // namespace

static void BM_ExportGif100x256(benchmark::State& state)
{
    exportRun(state, [](const Artwork& a) { return encodeGIF(a, {}); });
}
BENCHMARK(BM_ExportGif100x256)->Unit(benchmark::kMillisecond);

static void BM_ExportWebpLossless100x256(benchmark::State& state)
{
    exportRun(state, [](const Artwork& a) { return encodeWebP(a, {}); });
}
BENCHMARK(BM_ExportWebpLossless100x256)->Unit(benchmark::kMillisecond);

// The baseline: the same frame bytes copied once each.
static void BM_ExportBaselineMemcpy100x256(benchmark::State& state)
{
    std::vector<std::uint8_t> from(frameBytes * frameCount, 7), to(frameBytes * frameCount);
    for (auto _ : state) {
        for (int f = 0; f < frameCount; ++f)
            std::memcpy(to.data() + std::size_t(f) * frameBytes, from.data() + std::size_t(f) * frameBytes, frameBytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(frameBytes) * frameCount);
}
BENCHMARK(BM_ExportBaselineMemcpy100x256)->Unit(benchmark::kMillisecond);
