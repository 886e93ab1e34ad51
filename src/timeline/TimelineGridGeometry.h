#pragma once

// The measures of the timeline grid: the cell size, the fixed layer column
// and header, which rows and columns are worth painting, and the
// horizontal scroll readouts with the middle-button drag.

#include <vector>

namespace ferno {

class CanvasViewModel;

inline constexpr double timelineLayerColumnWidth = 220;
// The grid and the header strip start after the layer column and its
// 1-point divider.
inline constexpr double timelineGridLeft = 221;
inline constexpr double timelineHeaderHeight = 26;
// Rows and columns painted beyond each edge of the visible area.
inline constexpr int timelineOverscan = 8;

// Every row is s high and every column s wide: 22 compact, else
// max(32, thumbnail size + 8).
double timelineCellSize(bool compact, double layerThumbnailSize);
double timelineCellSize(const CanvasViewModel& viewModel);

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
