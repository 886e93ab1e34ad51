// Cost of one drag event of a freehand stroke through the tool protocol, on a
// small and an artwork-sized cel. The tool edits the document's own cel
// (handed over, written, handed back), so an event must cost about the same
// at 4096 x 4096 as at 256 x 256; the memcpy of a 4096 x 4096 cel beside it is
// what a per-event copy of the cel would add.
#include "MemcpyBaseline.h"
#include "StrokeRun.h"
#include "support/tools/LineProbeTool.h"
#include "support/tools/ToolHarness.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using ferno::Artwork;
using ferno::PixelPoint;
using ferno::testing::LineProbeTool;
using ferno::testing::ToolHarness;

namespace {

constexpr int eventsPerStroke = 500;

// A zigzag inside the top-left 200 x 200 pixels, so both canvas sizes see the same pixels.
std::vector<PixelPoint> strokePath()
{
    std::vector<PixelPoint> path;
    for (int i = 0; i < eventsPerStroke; ++i) path.push_back({10 + (i * 3) % 180, 10 + (i * 7) % 180});
    return path;
}

} // namespace

static void BM_StrokeEvent(benchmark::State& state)
{
    const int side = int(state.range(0));
    ToolHarness h(Artwork::make(side, side));
    h.defaults().foregroundColor = {200, 40, 40, 255};
    LineProbeTool tool;
    h.stroke(tool, {{0, 0}}); // the layer gets its cel
    h.settle();
    ferno::bench::runStrokeEvents(state, h, tool, strokePath());
}
BENCHMARK(BM_StrokeEvent)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);

// Baseline: copying the flat bytes of one 4096 x 4096 cel.
static void BM_StrokeBaselineMemcpyCel4096(benchmark::State& state)
{
    const std::size_t bytes = std::size_t(4096) * 4096 * 4;
    ferno::bench::memcpyBaseline(state, bytes);
}
BENCHMARK(BM_StrokeBaselineMemcpyCel4096)->Unit(benchmark::kMillisecond);
