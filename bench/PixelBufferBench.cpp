// Pixel storage costs on an artwork-sized (4096 x 4096) cel.
#include "model/PixelBuffer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <vector>

using ferno::PixelBuffer;
using ferno::PixelColor;

namespace {

constexpr int side = 4096;

// Resident memory of this process in bytes (Linux).
long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

PixelBuffer coveredCel(std::uint8_t alpha)
{
    const std::uint32_t color = 0x00336699u | std::uint32_t(alpha) << 24;
    return PixelBuffer::filled(side, side, color);
}

} // namespace

// A stroke of 10,000 single-pixel writes into a unique cel; the tiles it
// crosses are allocated by a first pass, so the timed passes allocate nothing.
static void BM_WritePixelStroke10k(benchmark::State& state)
{
    PixelBuffer cel(side, side);
    auto stroke = [&](std::uint8_t shade) {
        for (int i = 0; i < 10000; ++i) {
            const int x = (i * 7) % side;
            const int y = (i * 13) % side;
            cel.writePixel(x, y, PixelColor {shade, 0, 0, 255});
        }
    };
    stroke(1);
    std::uint8_t shade = 2;
    for (auto _ : state) {
        stroke(shade++);
        benchmark::ClobberMemory();
    }
    // Seconds per batch of 100 writes.
    state.counters["per_100_writes"] = benchmark::Counter(
        double(state.iterations()) * 100, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_WritePixelStroke10k)->Unit(benchmark::kMicrosecond);

// Copying a cel shares every part: constant time whatever the size.
static void BM_Copy4096Cel(benchmark::State& state)
{
    const PixelBuffer cel = coveredCel(255);
    for (auto _ : state) {
        PixelBuffer copy = cel;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_Copy4096Cel);

// The first write into a shared copy duplicates the flat array, the tile
// list, the one tile and the flag list; other tiles stay shared.
static void BM_FirstWriteIntoSharedCopy4096(benchmark::State& state)
{
    const PixelBuffer cel = coveredCel(255);
    for (auto _ : state) {
        PixelBuffer copy = cel;
        copy.writePixel(10, 10, PixelColor {1, 2, 3, 255});
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_FirstWriteIntoSharedCopy4096)->Unit(benchmark::kMillisecond);

// Same on a sparse cel (one small sprite): the flat array is still copied whole.
static void BM_FirstWriteIntoSharedCopySparse4096(benchmark::State& state)
{
    PixelBuffer cel(side, side);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) cel.writePixel(x, y, PixelColor {9, 9, 9, 255});
    for (auto _ : state) {
        PixelBuffer copy = cel;
        copy.writePixel(10, 10, PixelColor {1, 2, 3, 255});
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_FirstWriteIntoSharedCopySparse4096)->Unit(benchmark::kMillisecond);

// Memory an empty 4096 x 4096 cel actually touches (64 MiB if its flat array were written).
static void BM_EmptyCelMemory4096(benchmark::State& state)
{
    long touched = 0;
    for (auto _ : state) {
        const long before = residentBytes();
        PixelBuffer cel(side, side);
        benchmark::DoNotOptimize(cel);
        touched = residentBytes() - before;
    }
    state.counters["touched_KiB"] = double(touched) / 1024.0;
}
BENCHMARK(BM_EmptyCelMemory4096)->Iterations(5);

static void BM_MemcpySame4096Bytes(benchmark::State& state)
{
    const PixelBuffer cel = coveredCel(255);
    std::vector<std::uint8_t> canvas(std::size_t(side) * side * 4, 128);
    for (auto _ : state) {
        std::memcpy(canvas.data(), cel.pixels().data(), canvas.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(canvas.size()));
}
BENCHMARK(BM_MemcpySame4096Bytes)->Unit(benchmark::kMillisecond);

// Keyed form of a covered cel (flat layout) and of a sparse one (tile layout).
static void BM_KeyedFormRoundTrip4096(benchmark::State& state)
{
    PixelBuffer cel(side, side);
    const bool covered = state.range(0) != 0;
    if (covered)
        cel = coveredCel(255);
    else
        for (int i = 0; i < side; i += 97) cel.writePixel(i, i, PixelColor {1, 2, 3, 255});
    for (auto _ : state) {
        const auto text = ferno::dumpJson(ferno::writeJson(cel));
        auto back = ferno::readJson<PixelBuffer>(ferno::parseJson(text));
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_KeyedFormRoundTrip4096)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
