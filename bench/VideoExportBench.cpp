// H.264 movie export of 120 frames of 512 x 512, beside a memcpy of the same
// 120 frames' bytes (120 MiB) made in the same run. The export reports
// frames a second and its peak resident memory above where it started (the
// kernel's high-water mark, reset first) next to one flattened frame: frames
// stream through the encoder one at a time, so the peak should stay a few
// frames plus the encoder's own state, far below the animation's size.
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

namespace {

constexpr int side = 512;
constexpr int frameCount = 120;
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

// Pixel art in motion: 48 colours in a moving diagonal pattern, a
// transparent band over a coloured background.
const Artwork& animation()
{
    static const Artwork art = [] {
        Artwork a = Artwork::make(side, side);
        a.backgroundColor = {30, 30, 60, 255};
        a.frames.assign(frameCount, Frame {});
        std::vector<std::uint8_t> px(frameBytes);
        for (int f = 0; f < frameCount; ++f) {
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    std::uint8_t* p = px.data() + (std::size_t(y) * side + std::size_t(x)) * 4;
                    const int c = ((x + y + f * 3) / 8) % 48;
                    p[0] = std::uint8_t(c * 5);
                    p[1] = std::uint8_t(255 - c * 4);
                    p[2] = std::uint8_t((c * 37) % 256);
                    p[3] = (y / 32 + f) % 9 == 0 ? 0 : 255;
                }
            Trace cel;
            cel.image = PixelBuffer(side, side, std::span<const std::uint8_t>(px));
            a.frames[std::size_t(f)].traces.emplace(a.layers[0].id, cel);
            a.frames[std::size_t(f)].duration = 83;
        }
        return a;
    }();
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
