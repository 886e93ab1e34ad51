#pragma once

// The measures of the timeline grid: the cell size, the layer column's
// width and the fixed header, which rows and columns are worth painting,
// and the horizontal scroll readouts with the middle-button drag.

#include <vector>

namespace ferno {

class CanvasViewModel;

// The layer column is 220 wide until the user drags its edge; the grid and
// the header strip start after it and its 1-point divider.
inline constexpr double defaultTimelineLayerColumnWidth = 220;
inline constexpr double timelineColumnDivider = 1;
inline constexpr double defaultTimelineGridLeft = defaultTimelineLayerColumnWidth + timelineColumnDivider;
// A dragged edge stops at this width, and short of leaving the grid less
// room than this for its frames.
inline constexpr double timelineLayerColumnMost = 600;
inline constexpr double timelineGridLeastRoom = 160;
inline constexpr double timelineHeaderHeight = 26;
// Rows and columns painted beyond each edge of the visible area.
inline constexpr int timelineOverscan = 8;

// Every row is s high and every column s wide: 22 compact, else
// max(32, thumbnail size + 8).
double timelineCellSize(bool compact, double layerThumbnailSize);
double timelineCellSize(const CanvasViewModel& viewModel);

// The width the layer column shows in a view `viewWidth` wide when the user
// asked for `wanted`: within `least` (what keeps a row's buttons, measured
// by the view) and the most above; a column widened past the default gives
// way, down to the default, where the grid would lose its room. A wanted
// width that is not a number counts as the default.
double shownLayerColumnWidth(double wanted, double least, double viewWidth);

// A closed range of indices; first > last means none.
struct IndexWindow {
    int first = 0;
    int last = -1;
    bool empty() const { return last < first; }
    friend bool operator==(const IndexWindow&, const IndexWindow&) = default;
};

// The columns (or rows) of `count` cells of side `cell` that meet a view of
// `extent` points scrolled by `offset`, widened by the overscan on each
// side and clamped to the cells. An extent of 0 or less (not measured yet)
// counts as the whole content.
IndexWindow visibleCellWindow(double offset, double extent, double cell, int count);

struct HorizontalScrollFractions {
    double fraction = 0; // offset within the scroll range, 0...1
    double visibleFraction = 1; // container / content, at most 1
    friend bool operator==(const HorizontalScrollFractions&, const HorizontalScrollFractions&) = default;
};
HorizontalScrollFractions horizontalScrollFractions(double offset, double contentWidth, double containerWidth);

// Where a middle-button drag of dx points (rightwards positive) takes a
// grid scrolled to x: the content follows the pointer, never before 0.
double middleDragScrollTarget(double x, double dx);

// The least scroll from x that shows frame column `column` (cellSize wide)
// whole in a grid containerWidth wide: x itself when it already does, the
// column at the left edge when the grid is narrower than a column.
double revealColumnScrollTarget(double x, double containerWidth, double cellSize, int column);

} // namespace ferno
