/*
 * Paints a freehand selection by stamping squares along the pointer's path into a growing byte
 * mask. The press fixes the operation and the base selection, each drag stamps a gapless line from
 * the last pixel, and after each of them the preview is rebuilt and published to the artwork. The
 * preview combines the whole stroke with the untouched base, so repeated updates do not compound.
 * The release records the selection from before the press against the one now in the artwork.
 */
#include "tools/PencilSelectTool.h"

#include "tools/SelectionGesture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace ferno {

namespace {

// Stamps land near the canvas; this keeps a locked stroke aimed far away
// from growing the mask without bound.
constexpr std::int64_t coordinateLimit = std::int64_t(1) << 20;

} // namespace

void PencilSelectTool::stamp(std::int64_t cx, std::int64_t cy)
{
    if (size <= 0) return;
    // Even sizes reach one pixel further left and up: size 4 at 10 covers 8 to 11, size 3 covers 9
    // to 11.
    const std::int64_t h = size / 2;
    // The corner is limited, not the far edge, so a stamp at the limit keeps its full size.
    const std::int64_t x0 = std::clamp(cx - h, -coordinateLimit, coordinateLimit);
    const std::int64_t y0 = std::clamp(cy - h, -coordinateLimit, coordinateLimit);
    const std::int64_t x1 = x0 + size - 1, y1 = y0 + size - 1;
    if (strokeBox_.isEmpty() || x0 < strokeBox_.minX || y0 < strokeBox_.minY || x1 > strokeBox_.maxX
        || y1 > strokeBox_.maxY) {
        // Grow with a margin, so a stroke moving on does not regrow at every stamp.
        PixelRect grown = strokeBox_;
        // With size 1 the margin is 32, so the stroke can move that far past the stamp before the
        // mask is reallocated.
        const int margin = std::max(32, size);
        grown.unite(PixelRect {int(x0 - margin), int(y0 - margin), int(x1 + margin), int(y1 + margin)});
        std::vector<std::uint8_t> mask(std::size_t(grown.width()) * std::size_t(grown.height()), 0);
        // The row width changes with the box, so the old rows are copied one by one to their new
        // offsets. This needs the old box and must come before strokeBox_ is replaced.
        if (!strokeBox_.isEmpty())
            for (int r = 0; r < strokeBox_.height(); ++r)
                std::copy_n(strokeMask_.data() + std::size_t(r) * std::size_t(strokeBox_.width()), strokeBox_.width(),
                    mask.data() + std::size_t(r + strokeBox_.minY - grown.minY) * std::size_t(grown.width())
                        + std::size_t(strokeBox_.minX - grown.minX));
        strokeBox_ = grown;
        strokeMask_ = std::move(mask);
    }
    const std::size_t w = std::size_t(strokeBox_.width());
    for (std::int64_t y = y0; y <= y1; ++y) {
        // The box contains the whole stamp by now, so the rows are written without further bounds
        // checks.
        std::uint8_t* row = strokeMask_.data() + std::size_t(y - strokeBox_.minY) * w + std::size_t(x0 - strokeBox_.minX);
        std::fill(row, row + size, std::uint8_t(255));
    }
}

std::optional<Selection> PencilSelectTool::strokeSelection() const
{
    if (strokeBox_.isEmpty()) return std::nullopt;
    const Rect box {{double(strokeBox_.minX), double(strokeBox_.minY)},
        {double(strokeBox_.width()), double(strokeBox_.height())}};
    // The margin around the stroke is trimmed away here. The mask is handed over without a move
    // because later stamps still add to it.
    Selection s = trimmedSelection(box, strokeMask_, SelectionType::freeform);
    if (s.isEmpty()) return std::nullopt;
    // A stroke that fills its box needs no map.
    if (std::all_of(s.alphaMap->begin(), s.alphaMap->end(), [](std::uint8_t b) { return b != 0; }))
        s.alphaMap.reset();
    return s;
}

void PencilSelectTool::previewUpdate(const ToolContext& context)
{
    if (!context.updateArtwork) return;
    Artwork copy = context.artwork;
    if (std::optional<Selection> stroke = strokeSelection()) {
        // Inverse turns the combination over, not the stroke: inverting the
        // stroke first would add or subtract the pixels the user did not paint.
        copy.selection = combineSelection(
            mode, baseSelection, std::move(*stroke), false, context.artwork.width, context.artwork.height);
        if (context.inverseSelection && copy.selection)
            copy.selection = selectionInvertedInCanvas(*copy.selection, context.artwork.width, context.artwork.height);
    } else
        copy.selection = mode == SelectionOperation::subtract ? baseSelection : std::nullopt;
    context.updateArtwork(std::move(copy));
}

void PencilSelectTool::pointerDown(ToolContext context, double x, double y)
{
    previousSelection = context.artwork.selection;
    const PixelPoint p = context.pixelPoint(x, y);
    // A press off the canvas starts at the nearest edge pixel: on a width of 64, column 70 becomes
    // 63 and -3 becomes 0.
    const std::int64_t px = std::max<std::int64_t>(0, std::min<std::int64_t>(p.x, context.artwork.width - 1));
    const std::int64_t py = std::max<std::int64_t>(0, std::min<std::int64_t>(p.y, context.artwork.height - 1));
    // The keys apply even without a selection.
    mode = selectionOperationFor(context.modifierFlags, context.selectionMode, true, true);
    baseSelection = mode == SelectionOperation::replace ? std::nullopt : context.artwork.selection;
    // The release leaves the last stroke in place, so it has to be dropped before the first stamp.
    strokeBox_ = PixelRect::empty();
    strokeMask_.clear();
    stamp(px, py);
    anchorPoint = lastPoint = PixelPoint {px, py};
    isDrawing = true;
    angleLocked = false;
    previewUpdate(context);
}

void PencilSelectTool::pointerDragged(ToolContext context, double x, double y)
{
    if (!isDrawing || !lastPoint) return;
    const PixelPoint p = context.pixelPoint(x, y);
    std::int64_t px = std::max<std::int64_t>(0, std::min<std::int64_t>(p.x, context.artwork.width - 1));
    std::int64_t py = std::max<std::int64_t>(0, std::min<std::int64_t>(p.y, context.artwork.height - 1));
    // The lock latches: once Shift is seen in a drag it holds until the release, even if the key
    // is let go. In add and intersect modes Shift has no such effect.
    if (context.modifierFlags.hasShift() && (mode == SelectionOperation::replace || mode == SelectionOperation::subtract))
        angleLocked = true;
    if (angleLocked && anchorPoint) {
        // The direction from the press is rounded to the nearest 45 degrees and the distance is
        // kept. From (10, 10), a pointer at (20, 17) is about 12.2 away at 35 degrees and lands on
        // (19, 19). The result is not clamped again and may lie off the canvas.
        const double dx = double(px - anchorPoint->x), dy = double(py - anchorPoint->y);
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d > 0) {
            const double step = std::numbers::pi / 4;
            const double theta = std::round(std::atan2(dy, dx) / step) * step;
            px = anchorPoint->x + std::int64_t(std::round(d * std::cos(theta)));
            py = anchorPoint->y + std::int64_t(std::round(d * std::sin(theta)));
        }
    }
    // Movement within the same pixel adds nothing, so the costly preview is skipped.
    if (px == lastPoint->x && py == lastPoint->y) return;
    std::int64_t x0 = lastPoint->x, y0 = lastPoint->y;
    // Bresenham's line joins the last pixel to the new one, so fast drags leave no gaps. From (0,
    // 0) to (3, 1) it stamps (0, 0), (1, 0), (2, 1) and (3, 1).
    const std::int64_t dx = std::abs(px - x0), dy = std::abs(py - y0);
    const std::int64_t sx = x0 < px ? 1 : -1, sy = y0 < py ? 1 : -1;
    std::int64_t err = dx - dy;
    while (true) {
        stamp(x0, y0);
        // Tested after the stamp, so the end pixel is covered too.
        if (x0 == px && y0 == py) break;
        // Taken once, before err changes, because both tests below must see the same value. When
        // both hold, the step is diagonal.
        const std::int64_t e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x0 += sx;
        }
        if (e2 < dx) {
            err += dx;
            y0 += sy;
        }
    }
    lastPoint = PixelPoint {px, py};
    previewUpdate(context);
}

void PencilSelectTool::pointerUp(ToolContext context, double, double)
{
    if (!isDrawing) return;
    const std::optional<Selection> old = previousSelection;
    previewUpdate(context);
    // The new state is read back after the final preview. Without getArtwork the step is recorded
    // with no selection as its result.
    const std::optional<Selection> now = context.getArtwork ? context.getArtwork().selection : std::nullopt;
    recordSelectionStep(context, "Freehand Selection", iconName(), old, now);
    isDrawing = false;
    lastPoint.reset();
    anchorPoint.reset();
    angleLocked = false;
}

// previousSelection and mode are left as they are, since the next press sets both.
void PencilSelectTool::reset()
{
    isDrawing = false;
    strokeBox_ = PixelRect::empty();
    strokeMask_.clear();
    baseSelection.reset();
    lastPoint.reset();
    anchorPoint.reset();
    angleLocked = false;
}

} // namespace ferno
