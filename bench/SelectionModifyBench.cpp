// Expand and contract of a selection mask: one distance transform whatever
// the radius, beside a copy of the same mask bytes in the same run.
#include "commands/SelectionEdits.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int side = 1024;

// A scatter of small blobs, as a wand selection of a sprite sheet might be.
std::vector<std::uint8_t> blobMask()
{
    std::vector<std::uint8_t> mask(std::size_t(side) * side, 0);
    std::mt19937 random(11);
    for (int i = 0; i < 400; ++i) {
        const int cx = int(random() % side), cy = int(random() % side), r = 4 + int(random() % 20);
        for (int y = std::max(cy - r, 0); y < std::min(cy + r, side); ++y)
            for (int x = std::max(cx - r, 0); x < std::min(cx + r, side); ++x) mask[std::size_t(y) * side + x] = 1;
    }
    return mask;
}

} // namespace

static void BM_ExpandMask1024By64(benchmark::State& state)
{
    const auto source = blobMask();
    for (auto _ : state) {
        auto mask = source;
        ferno::expandMask(mask, side, side, 64);
        benchmark::DoNotOptimize(mask.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source.size()));
}
BENCHMARK(BM_ExpandMask1024By64)->Unit(benchmark::kMillisecond);

static void BM_ContractMask1024By64(benchmark::State& state)
{
    const auto source = blobMask();
    for (auto _ : state) {
        auto mask = source;
        ferno::contractMask(mask, side, side, 64, true);
        benchmark::DoNotOptimize(mask.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source.size()));
}
BENCHMARK(BM_ContractMask1024By64)->Unit(benchmark::kMillisecond);

// The baseline: copying the mask's bytes once.
static void BM_MemcpyMask1024(benchmark::State& state)
{
    const auto source = blobMask();
    std::vector<std::uint8_t> copy(source.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), source.data(), source.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source.size()));
}
BENCHMARK(BM_MemcpyMask1024)->Unit(benchmark::kMillisecond);
