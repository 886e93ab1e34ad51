// Opening an animation of thin frames (2000 frames of 8192 x 1, as a file
// of a few hundred kilobytes declares): the bytes its cels hold and the
// process's peak, each per byte of the frames' pixels, beside a memcpy of
// those pixels.

#include "MemcpyBaseline.h"
#include "ProcessMemory.h"
#include "RepeatedFrameApng.h"

#include "documents/DocumentState.h"
#include "formats/FernoFileDocument.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t frames = 2000;
constexpr std::uint32_t width = 8192;
constexpr std::size_t pixelBytes = std::size_t(frames) * width * 4;

// Every frame one row of opaque pixels (the same stream each time).
Bytes thinAnimation()
{
    Bytes raw {0};
    for (std::uint32_t x = 0; x < width; ++x) raw.insert(raw.end(), {std::uint8_t(x), std::uint8_t(x >> 5), 90, 255});
    return ferno::bench::repeatedFrameApng(width, 1, frames, ferno::bench::zlibStream(raw));
}

const std::filesystem::path& thinFile()
{
    static const std::filesystem::path path = [] {
        const auto p = std::filesystem::temp_directory_path() / "ferno-bench-thin-animation.png";
        const Bytes bytes = thinAnimation();
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }();
    return path;
}

void BM_OpenThinAnimation(benchmark::State& state)
{
    const auto& path = thinFile();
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
BENCHMARK(BM_OpenThinAnimation)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenThinAnimationMemcpyBaseline(benchmark::State& state)
{
    ferno::bench::memcpyBaseline(state, pixelBytes);
}
BENCHMARK(BM_OpenThinAnimationMemcpyBaseline)->Unit(benchmark::kMillisecond);

} // namespace
