// Opening an animation of thin frames (2000 frames of 8192 x 1, as a file
// of a few hundred kilobytes declares): the bytes its cels hold and the
// process's peak, each per byte of the frames' pixels, beside a memcpy of
// those pixels.

#include "MemcpyBaseline.h"
#include "ProcessMemory.h"

#include "documents/DocumentState.h"
#include "formats/FernoFileDocument.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t frames = 2000;
constexpr std::uint32_t width = 8192;
constexpr std::size_t pixelBytes = std::size_t(frames) * width * 4;

void put32(Bytes& out, std::uint32_t v)
{
    out.insert(out.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
}

void chunk(Bytes& out, const char* type, const Bytes& data)
{
    put32(out, std::uint32_t(data.size()));
    const std::size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, std::uint32_t(crc32(0, out.data() + at, uInt(out.size() - at))));
}

// Every frame one row of opaque pixels (the same stream each time).
Bytes thinAnimation()
{
    Bytes raw {0};
    for (std::uint32_t x = 0; x < width; ++x) raw.insert(raw.end(), {std::uint8_t(x), std::uint8_t(x >> 5), 90, 255});
    uLongf size = compressBound(uLong(raw.size()));
    Bytes data(size);
    compress2(data.data(), &size, raw.data(), uLong(raw.size()), 9);
    data.resize(size);

    Bytes png {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    put32(header, width), put32(header, 1);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    chunk(png, "IHDR", header);
    Bytes control;
    put32(control, frames), put32(control, 0);
    chunk(png, "acTL", control);
    std::uint32_t sequence = 0;
    for (std::uint32_t i = 0; i < frames; ++i) {
        Bytes frame;
        put32(frame, sequence++);
        put32(frame, width), put32(frame, 1), put32(frame, 0), put32(frame, 0);
        frame.insert(frame.end(), {0, 1, 0, 10, 0, 0});
        chunk(png, "fcTL", frame);
        if (i == 0) {
            chunk(png, "IDAT", data);
            continue;
        }
        Bytes payload;
        put32(payload, sequence++);
        payload.insert(payload.end(), data.begin(), data.end());
        chunk(png, "fdAT", payload);
    }
    chunk(png, "IEND", {});
    return png;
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
