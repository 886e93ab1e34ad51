// 1,000-point strokes of size-16 round tips through the tool protocol: the
// cost of one drag event on a small and an artwork-sized canvas. The pencil
// and the brush write the document's own cel in place, so an event should
// cost about the same at 4096 x 4096 as at 256 x 256. The baseline to read
// them against is BM_StrokeBaselineMemcpyCel4096 (one copy of such a cel),
// run in the same program.
#include "StrokeRun.h"
#include "support/tools/ToolHarness.h"
#include "tools/BrushTool.h"
#include "tools/PencilTool.h"

#include <benchmark/benchmark.h>

#include <vector>

using ferno::Artwork;
using ferno::PixelPoint;
using ferno::testing::ToolHarness;

namespace {

constexpr int tipStrokePoints = 1000;

// Points 9 to 13 pixels apart inside the top-left 220 x 220 pixels, so every
// brush event passes the spacing gate and both canvas sizes see the same pixels.
std::vector<PixelPoint> tipStrokePath()
{
    std::vector<PixelPoint> path;
    for (int i = 0; i < tipStrokePoints; ++i) path.push_back({20 + (i * 9) % 200, 20 + (i * 13) % 200});
    return path;
}

void runTipStroke(benchmark::State& state, ferno::TipStrokeTool& tool)
{
    const int side = int(state.range(0));
    ToolHarness h(Artwork::make(side, side));
    h.defaults().foregroundColor = {40, 90, 200, 255};
    tool.size = 16;
    h.stroke(tool, {{0, 0}}); // the layer gets its cel
    h.settle();
    ferno::bench::runStrokeEvents(state, h, tool, tipStrokePath());
}

} // namespace

static void BM_PencilStrokeEventSize16(benchmark::State& state)
{
    ferno::PencilTool pencil;
    runTipStroke(state, pencil);
}
BENCHMARK(BM_PencilStrokeEventSize16)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);

// Full opacity: the direct write of plain colour.
static void BM_BrushStrokeEventSize16(benchmark::State& state)
{
    ferno::BrushTool brush;
    runTipStroke(state, brush);
}
BENCHMARK(BM_BrushStrokeEventSize16)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);

// Half opacity: every pixel through the ink, over the colour from before the stroke.
static void BM_BrushStrokeEventSize16HalfOpacity(benchmark::State& state)
{
    ferno::BrushTool brush;
    brush.opacity = 0.5;
    runTipStroke(state, brush);
}
BENCHMARK(BM_BrushStrokeEventSize16HalfOpacity)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);
