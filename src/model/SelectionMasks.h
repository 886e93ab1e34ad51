#pragma once

// The mask operations on selections that the selection tools combine their
// shapes with. Every operation truncates bounds to whole pixels before it
// touches a mask and writes 255 for a pixel it selects; combined results are
// freeform. A byte is a coverage: a union keeps the larger of two, an
// intersection the smaller, a subtraction clears.

#include "base/Geometry.h"
#include "model/Selection.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ferno {

// Bounds (0, 0, 0, 0), the type and a present empty map.
Selection emptySelection(SelectionType type);
// Cropped to its non-zero bytes; the empty selection when there are none.
// A mask already tight is kept with the rectangle as given.
Selection trimmedSelection(const Rect& rect, std::vector<std::uint8_t> mask, SelectionType type);
Selection selectionUnion(const Selection& a, const Selection& b);
// a without every pixel b selects (any non-zero byte of b clears).
Selection selectionSubtracting(const Selection& a, const Selection& b);
// None when the bounds do not overlap by a pixel.
std::optional<Selection> selectionIntersection(const Selection& a, const Selection& b);
// The canvas pixels the selection does not hold, as a canvas-sized mask (not
// trimmed, possibly all zeros); the parts outside the canvas are dropped.
Selection selectionInvertedInCanvas(const Selection& selection, int canvasWidth, int canvasHeight);
// The pixels whose centres a polygon of corner points covers, by scanlines
// at row centres, each span taking the pixels whose centres lie from its
// left crossing up to (not at) its right one; two points draw a line; fewer
// give the empty selection. Trimmed to what it selects. A clip limits the
// mask to that pixel area (tools pass the canvas, so a far-off point cannot
// make a huge mask).
Selection selectionFromPolygon(std::span<const Point> points, const std::optional<PixelRect>& clip = std::nullopt);
// The pixels (duplicates allowed); no map when they fill their box; none
// for no pixels.
std::optional<Selection> selectionFromPixelSet(std::span<const IntPoint> pixels, SelectionType type);

} // namespace ferno
