/*
 * Erases along a stroke by stamping a round tip at evenly spaced centres. The stamp offsets are
 * cached by size and shared by the pixel dabs and the tilemap path. A pixel dab moves from canvas
 * to cel coordinates, lowers alpha there and records each pixel it changed. Partial erasing
 * measures from the snapshot where there is one.
 */
#include "tools/EraserTool.h"

#include <algorithm>

namespace ferno {

const TipOffsets& EraserTool::stampOffsets()
{
    // Rebuilt only when the size changes; a rebuild replaces the offsets, so a reference returned
    // earlier must not be kept across it.
    if (!cachedStamp_ || cachedStamp_->size != size) {
        TipOffsets tip = shapeTipOffsets(BrushShape::circle, size);
        // A stamp always covers its centre.
        if (std::find(tip.begin(), tip.end(), IntPoint {0, 0}) == tip.end()) tip.push_back({0, 0});
        cachedStamp_ = CachedStamp {size, std::move(tip)};
    }
    return cachedStamp_->offsets;
}

std::vector<PixelPoint> EraserTool::stampPoints(std::int64_t x, std::int64_t y)
{
    std::vector<PixelPoint> points;
    for (const IntPoint& o : stampOffsets()) points.push_back({x + o.x, y + o.y});
    return points;
}

std::vector<PixelPoint> EraserTool::dragDabs(PixelPoint last, PixelPoint to, const ToolContext& context) const
{
    (void)context;
    // Dabs sit half the tip apart and at least one pixel: size 8 steps by 4, size 1 by 1. The
    // pointer's speed does not widen the gap.
    return spacedDabs(last, to, std::max(double(size) * 0.5, 1.0), 1.0);
}

void EraserTool::tilemapWrite(PixelPoint p, Artwork& artwork, const ToolContext& context)
{
    // Either way the cells under the stamp become empty; stamp mode counts
    // every touched cell as changed.
    if (context.tilemapStampMode)
        tilemapHelper_.stampCells(p.x, p.y, stampOffsets(), 0, artwork, context);
    else
        tilemapHelper_.eraseCells(p.x, p.y, stampOffsets(), artwork, context);
}

void EraserTool::stampDab(std::int64_t x, std::int64_t y, Artwork& artwork, const ToolContext& context, int copy)
{
    const int layerIndex = context.activeLayerIndex;
    const auto frame = celFrame(artwork, layerIndex);
    if (!frame) return;
    // The corner is handled before this dab joins the plotted list, and both steps apply to
    // one-pixel tips only.
    if (pixelPerfectMode && size == 1) removeLiveCorner(x, y, copy, artwork, layerIndex);
    if (size == 1) plotted_.push_back({{x, y}, copy});

    const double strength = std::clamp(opacity, 0.0, 1.0);
    // Truncated, so 0.5 gives 127 and nothing short of full opacity counts as a full erase.
    const auto amount = std::uint8_t(strength * 255);
    const bool fullErase = amount == 255;
    if (artwork.activeFrameIndex < 0 || std::size_t(artwork.activeFrameIndex) >= artwork.frames.size()) return;
    Trace* cel = artwork.frames[std::size_t(artwork.activeFrameIndex)].trace(artwork.layers[std::size_t(layerIndex)].id);
    if (!cel) return;
    PixelBuffer& image = cel->image;
    const std::int64_t lx = x - frame->x;
    const std::int64_t ly = y - frame->y;
    for (const IntPoint& o : stampOffsets()) {
        const std::int64_t px = lx + o.x;
        const std::int64_t py = ly + o.y;
        // The pixel must lie inside both the cel frame and the image, whose sizes are checked
        // separately.
        if (!frame->contains(px, py) || px >= image.width() || py >= image.height()) continue;
        // The selection is tested in canvas coordinates, so the cel's origin is added back.
        if (artwork.selection && !artwork.selection->contains(px + frame->x, py + frame->y)) continue;
        const PixelColor current = image.pixelColor(int(px), int(py));
        PixelColor erased {};
        if (!fullErase) {
            // A share of the alpha from before the stroke, so a second pass erases no further.
            const PixelColor base = snapshot_ ? PixelColor::fromPacked(snapshot_->pixel(int(px), int(py))) : current;
            // Only alpha drops and the colour stays: at opacity 0.25 an alpha of 200 becomes 150.
            erased = {base.r, base.g, base.b, std::uint8_t((1 - strength) * double(base.a))};
        }
        // Skipping unchanged pixels keeps them out of the recorded set.
        if (current == erased) continue;
        image.writePixel(int(px), int(py), erased);
        // Pixels are keyed by row-major index within the frame: (5, 2) at width 32 is 69.
        recorded_.insert(py * frame->width + px);
    }
    image.advanceGeneration();
}

} // namespace ferno
