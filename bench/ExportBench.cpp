// Animated GIF and WebP export of 100 frames of 256 x 256, beside a memcpy of
// the same 100 frames' bytes (25 MiB) made in the same run. Each export also
// reports its peak resident memory above where it started (the kernel's
// high-water mark, reset first) next to one flattened frame and the encoded
// output: frames stream through the encoder, so the peak should stay under
// two flattened frames plus the output and the encoder's own state.
#include "export/AnimationExport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <malloc.h>
#include <fstream>
#include <string>
#include <vector>

using namespace ferno;

namespace {

constexpr int side = 256;
constexpr int frameCount = 100;
constexpr std::size_t frameBytes = std::size_t(side) * side * 4;

double statusMiB(const std::string& key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0) {
            std::int64_t kb = 0;
            for (char c : line)
                if (c >= '0' && c <= '9') kb = kb * 10 + (c - '0');
            return double(kb) / 1024.0;
        }
    return -1;
}

bool resetPeak()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    return bool(out.flush());
}

// Pixel art in motion: 48 colours, a moving diagonal pattern, a transparent band.
const Artwork& animation()
{
    static const Artwork art = [] {
        Artwork a = Artwork::make(side, side);
        a.backgroundColor = {0, 0, 0, 0};
        a.frames.assign(frameCount, Frame {});
        std::vector<std::uint8_t> px(frameBytes);
        for (int f = 0; f < frameCount; ++f) {
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    std::uint8_t* p = px.data() + (std::size_t(y) * side + std::size_t(x)) * 4;
                    const int c = ((x + y + f * 3) / 6) % 48;
                    p[0] = std::uint8_t(c * 5);
                    p[1] = std::uint8_t(255 - c * 4);
                    p[2] = std::uint8_t((c * 37) % 256);
                    p[3] = (y / 16 + f) % 9 == 0 ? 0 : 255;
                }
            Trace cel;
            cel.image = PixelBuffer(side, side, std::span<const std::uint8_t>(px));
            a.frames[std::size_t(f)].traces.emplace(a.layers[0].id, cel);
            a.frames[std::size_t(f)].duration = 80;
        }
        return a;
    }();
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
