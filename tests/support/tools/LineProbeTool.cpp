/*
 * Paints a stroke event by event, taking the artwork from the context and handing it back within
 * each event. The pixels changed gather across events and become one history record at release,
 * after which the stroke state is cleared.
 */
#include "support/tools/LineProbeTool.h"

#include "history/HistoryManager.h"

namespace ferno::testing {

void LineProbeTool::paint(ToolContext& context, const std::vector<PixelPoint>& points)
{
    const int layer = context.activeLayerIndex;
    if (context.artwork.isLayerEffectivelyLocked(layer)) {
        context.warn("Layer is locked.");
        // Leaves before the artwork is taken, so there is nothing to hand back.
        return;
    }
    Artwork work = context.takeWorkingArtwork();
    const bool linked = work.prepareActiveCel(layer);
    const Uuid layerId = work.layers[std::size_t(layer)].id;
    Trace* cel = &work.frames[std::size_t(work.activeFrameIndex)].traces.at(layerId);
    // Compared after the writes: a different address means the pixels were copied to new storage.
    const void* before = cel->image.pixels().data();
    const PixelColor color = context.effectiveForegroundColor();
    for (const PixelPoint& p : points) {
        // Points off the cel are skipped, which also keeps the key below unique.
        if (p.x < 0 || p.y < 0 || p.x >= cel->image.width() || p.y >= cel->image.height()) continue;
        // Row-major index: on a cel 16 wide, (3, 2) gives 2 * 16 + 3 = 35.
        const std::int64_t key = p.y * cel->image.width() + p.x;
        const PixelColor old = cel->image.pixelColor(int(p.x), int(p.y));
        // Only the first visit in a stroke is recorded, so the old colour is the one before the
        // stroke even where the line crosses itself. It has to be read before the write below.
        if (seen_.insert(key).second) changed_.push_back({int(p.x), int(p.y), old, color});
        work.writePixel(layer, int(p.x), int(p.y), color);
    }
    lastEventCopiedCel = cel->image.pixels().data() != before;
    work.commitActiveCelChange(layer, linked);
    context.updateArtwork(std::move(work));
}

void LineProbeTool::pointerDown(ToolContext context, double x, double y)
{
    reset();
    active_ = true;
    last_ = context.pixelPoint(x, y);
    paint(context, {last_});
}

void LineProbeTool::pointerDragged(ToolContext context, double x, double y)
{
    if (!active_) return;
    const PixelPoint p = context.pixelPoint(x, y);
    auto line = strokeLinePixels(last_, p);
    // The line starts at the pixel where the previous event ended, already painted then.
    line.erase(line.begin());
    last_ = p;
    paint(context, line);
}

void LineProbeTool::pointerUp(ToolContext context, double, double)
{
    if (!active_) return;
    active_ = false;
    if (HistoryManager* history = context.historyManager) {
        const Artwork artwork = context.getArtwork();
        // Without a cel image on the active layer, no step is recorded.
        if (auto image = artwork.activeCelImage(context.activeLayerIndex))
            history->recordStroke("Probe Stroke", iconName(), std::move(changed_), context.activeLayerIndex,
                std::move(*image), artwork.activeFrameIndex, context.getArtwork, context.updateArtwork);
    }
    reset();
}

void LineProbeTool::reset()
{
    active_ = false;
    changed_.clear();
    seen_.clear();
}

} // namespace ferno::testing
