// Opening an animation of thin or narrow frames (2000 frames of 8192 x 1,
// or of 1 x 8192, as a file of a few hundred kilobytes declares): the bytes
// its cels hold and the process's peak, each per byte of the frames'
// pixels, beside a memcpy of those pixels.

#include "MemcpyBaseline.h"
#include "ProcessMemory.h"
#include "RepeatedFrameApng.h"

#include "documents/DocumentState.h"
#include "formats/FernoFileDocument.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t frames = 2000;
constexpr std::uint32_t side = 8192;
constexpr std::size_t pixelBytes = std::size_t(frames) * side * 4;

// Every frame the same width x height opaque pixels (one stream each time).
Bytes thinAnimation(std::uint32_t width, std::uint32_t height)
{
    Bytes raw;
    for (std::uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        for (std::uint32_t x = 0; x < width; ++x)
            raw.insert(raw.end(), {std::uint8_t(x + y), std::uint8_t((x + y) >> 5), 90, 255});
    }
    return ferno::bench::repeatedFrameApng(width, height, frames, ferno::bench::zlibStream(raw));
}

const std::filesystem::path& thinFile(std::uint32_t width, std::uint32_t height)
{
    static std::map<std::pair<std::uint32_t, std::uint32_t>, std::filesystem::path> made;
    auto& path = made[{width, height}];
    if (path.empty()) {
        path = std::filesystem::temp_directory_path()
            / ("ferno-bench-thin-animation-" + std::to_string(width) + "x" + std::to_string(height) + ".png");
        const Bytes bytes = thinAnimation(width, height);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    return path;
}

// Arguments: the frames' width and height (one of them 8192, the other 1).
void BM_OpenThinAnimation(benchmark::State& state)
{
    const auto& path = thinFile(std::uint32_t(state.range(0)), std::uint32_t(state.range(1)));
    double held = 0, peak = 0;
    for (auto _ : state) {
        ferno::bench::resetPeak();
        const double before = ferno::bench::statusMiB("VmRSS");
        ferno::DocumentServices services;
        const ferno::OpenedFile opened = ferno::readFileForOpening(path, services);
        std::size_t bytes = 0;
        for (const auto& frame : opened.artwork.frames)
            for (const auto& [id, cel] : frame.traces) bytes += cel.image.heldBytes();
        held = double(bytes) / double(pixelBytes);
        peak = (ferno::bench::statusMiB("VmHWM") - before) * 1048576.0 / double(pixelBytes);
        benchmark::DoNotOptimize(opened.artwork.frames.data());
    }
    state.counters["held_per_pixel_byte"] = held;
    state.counters["peak_per_pixel_byte"] = peak;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pixelBytes));
}
BENCHMARK(BM_OpenThinAnimation)->Args({side, 1})->Args({1, side})->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenThinAnimationMemcpyBaseline(benchmark::State& state)
{
    ferno::bench::memcpyBaseline(state, pixelBytes);
}
BENCHMARK(BM_OpenThinAnimationMemcpyBaseline)->Unit(benchmark::kMillisecond);

} // namespace
