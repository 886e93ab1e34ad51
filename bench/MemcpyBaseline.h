#pragma once

// The same-run baseline the benchmarks print beside their figures: a memcpy
// of the bytes the measured work must at least move.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace ferno::bench {

inline void memcpyBaseline(benchmark::State& state, std::size_t bytes)
{
    std::vector<std::uint8_t> from(bytes, 7), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

} // namespace ferno::bench
