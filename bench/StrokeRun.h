#pragma once

// The timed part of a stroke benchmark: press, drags and (untimed) release
// with its undo step, repeated; reports the time per drag event.

#include "support/tools/ToolHarness.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace ferno::bench {

inline void runStrokeEvents(benchmark::State& state, testing::ToolHarness& h, Tool& tool,
    const std::vector<PixelPoint>& path)
{
    for (auto _ : state) {
        h.press(tool, path.front().x, path.front().y);
        for (std::size_t i = 1; i + 1 < path.size(); ++i) h.drag(tool, path[i].x, path[i].y);
        state.PauseTiming();
        h.release(tool, path.back().x, path.back().y);
        h.settle();
        h.history().clear();
        state.ResumeTiming();
    }
    state.counters["per_event"] = benchmark::Counter(double(state.iterations()) * double(path.size() - 2),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace ferno::bench
