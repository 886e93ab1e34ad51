/*
 * Plays the part of the editor around a tool: each gesture turns a pixel into a view point, builds
 * a fresh context and calls the tool. The context's callbacks lend the artwork out, take it back
 * and log warnings and counts here. Stroke preparation waits in the two queues until they are
 * settled, which undo and redo do first.
 */
#include "support/tools/ToolHarness.h"

#include <stdexcept>

namespace ferno::testing {

// The history is given the settings and the addresses of both queues, so these members are
// declared before it and outlive it.
ToolHarness::ToolHarness(Artwork artwork, std::uint64_t seed)
    : store_(std::make_shared<InMemoryDefaultsStore>())
    , settings_(store_)
    , history_(std::make_unique<HistoryManager>(
          settings_, HistoryManager::StrokeServices {&mainQueue_, &backgroundQueue_}))
    , random_(seed)
    , artwork_(std::move(artwork))
{
}

Artwork& ToolHarness::artwork()
{
    if (lent_) throw std::logic_error("the artwork is held by a tool that has not handed it back");
    return artwork_;
}

ToolContext ToolHarness::context()
{
    ToolContext c = defaults_;
    c.artwork = artwork();
    c.activeLayerIndex = defaults_.activeLayerIndex;
    c.historyManager = history_.get();
    c.randomSource = &random_;
    c.getArtwork = [this] { return artwork(); };
    c.takeArtwork = [this] {
        // Fetched before the flag is set, as artwork() throws once it is lent.
        Artwork& held = artwork();
        lent_ = true;
        ++takeCount;
        return std::move(held);
    };
    c.updateArtwork = [this](Artwork a) {
        artwork_ = std::move(a);
        lent_ = false;
        ++updateCount;
    };
    c.showCanvasWarning = [this](const std::string& text) { warnings.push_back(text); };
    c.invalidateTextRaster = [this](const Uuid& id) { invalidatedTextLayers.push_back(id); };
    // Changes the defaults, so the new layer applies from the next context on, not in the one
    // already built.
    c.setActiveLayerIndex = [this](int index) { defaults_.activeLayerIndex = index; };
    return c;
}

Point ToolHarness::viewPoint(std::int64_t px, std::int64_t py) const
{
    // The half pixel aims at the centre: pixel 3 at zoom 8 and offset 10 gives 10 + 3.5 * 8 = 38.
    return {defaults_.canvasOffset.x + (double(px) + 0.5) * defaults_.zoomLevel,
        defaults_.canvasOffset.y + (double(py) + 0.5) * defaults_.zoomLevel};
}

void ToolHarness::press(Tool& tool, std::int64_t px, std::int64_t py)
{
    const Point p = viewPoint(px, py);
    tool.pointerDown(context(), p.x, p.y);
}

void ToolHarness::drag(Tool& tool, std::int64_t px, std::int64_t py)
{
    const Point p = viewPoint(px, py);
    tool.pointerDragged(context(), p.x, p.y);
}

void ToolHarness::release(Tool& tool, std::int64_t px, std::int64_t py)
{
    const Point p = viewPoint(px, py);
    tool.pointerUp(context(), p.x, p.y);
}

void ToolHarness::stroke(Tool& tool, const std::vector<PixelPoint>& points)
{
    if (points.empty()) return;
    press(tool, points.front().x, points.front().y);
    // The last point gets a release but no drag: four points make a press, two drags and a
    // release.
    for (std::size_t i = 1; i + 1 < points.size(); ++i) drag(tool, points[i].x, points[i].y);
    release(tool, points.back().x, points.back().y);
}

void ToolHarness::settle()
{
    for (;;) {
        // Read before the jobs run. The loop goes round again after any work, since a job may post
        // to the main queue and a task there may start another job.
        const bool hadJobs = backgroundQueue_.pendingCount() > 0;
        backgroundQueue_.runAll();
        const int ran = mainQueue_.runPending();
        if (!hadJobs && ran == 0) break;
    }
}

void ToolHarness::undo()
{
    settle();
    history_->undo();
}

void ToolHarness::redo()
{
    settle();
    history_->redo();
}

} // namespace ferno::testing
