/*
 * Pure arithmetic for the timeline grid, in points: sizes, the range of cells to paint and scroll
 * positions, with degenerate input answered by a fallback instead of a division by zero.
 */
#include "timeline/TimelineGridGeometry.h"

#include "canvas/CanvasViewModel.h"

#include <algorithm>
#include <cmath>

namespace ferno {

double timelineCellSize(bool compact, double layerThumbnailSize)
{
    return compact ? 22.0 : std::max(32.0, layerThumbnailSize + 8);
}

double timelineCellSize(const CanvasViewModel& viewModel)
{
    return timelineCellSize(viewModel.compactTimeline(), viewModel.layerThumbnailSize());
}

double shownLayerColumnWidth(double wanted, double least, double viewWidth)
{
    if (!std::isfinite(wanted)) wanted = defaultTimelineLayerColumnWidth;
    const double asked = std::max(least, std::min(wanted, timelineLayerColumnMost));
    // A narrow view takes back only what the column was widened by.
    const double roomy = viewWidth - timelineColumnDivider - timelineGridLeastRoom;
    // Wanting 400 in a view 500 wide leaves 500 - 1 - 160 = 339, so 339 is shown; in a view 300
    // wide it stops at 220. `least` wins over both.
    return std::max(least, std::min(asked, std::max(roomy, std::min(asked, defaultTimelineLayerColumnWidth))));
}

IndexWindow visibleCellWindow(double offset, double extent, double cell, int count)
{
    if (count <= 0 || !(cell > 0)) return {};
    const double span = extent > 0 ? extent : cell * count;
    const int first = std::max(int(std::trunc(offset / cell)) - timelineOverscan, 0);
    const int last = std::min(int(std::trunc((span + offset) / cell)) + timelineOverscan, count - 1);
    // Scrolled past the end, `first` still lands on a cell: 5 cells of 32 at offset 640 give 20 -
    // 8 = 12, cut to 4.
    return {std::min(first, count - 1), last};
}

HorizontalScrollFractions horizontalScrollFractions(double offset, double contentWidth, double containerWidth)
{
    HorizontalScrollFractions out;
    if (contentWidth > 0) out.visibleFraction = std::min(containerWidth / contentWidth, 1.0);
    // Content that fits has no scroll range, so the fraction stays 0.
    const double range = contentWidth - containerWidth;
    if (range > 0) out.fraction = std::clamp(offset / range, 0.0, 1.0);
    return out;
}

double middleDragScrollTarget(double x, double dx)
{
    return std::max(0.0, x - dx);
}

double revealColumnScrollTarget(double x, double containerWidth, double cellSize, int column)
{
    const double left = std::max(column, 0) * cellSize, right = left + cellSize;
    if (left < x || containerWidth < cellSize) return left;
    if (right > x + containerWidth) return right - containerWidth;
    return x;
}

} // namespace ferno
