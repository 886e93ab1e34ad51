#pragma once

// Finding the separate sprites of a flat RGBA picture: 8-connected islands
// of solid pixels (on an opaque picture, pixels that differ from the border
// colour), merged while their boxes lie within a gap of each other, small
// ones dropped, returned in reading order. Row bands are the horizontal
// stretches of rows that hold sprites.

#include "base/Geometry.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ferno {

// The most islands one search collects.
inline constexpr std::size_t maxAutoSliceIslands = 20001;

// Sprite boxes in reading order (rows from the top, left to right within a
// row); empty when nothing is found or the bytes are fewer than
// width x height x 4. Boxes whose area is below `minAreaFraction` of the
// 90th-percentile area are dropped.
std::vector<Rect> autoSliceRects(std::span<const std::uint8_t> rgba, std::int64_t width, std::int64_t height,
    std::int64_t gap, double minAreaFraction);

// Rows start up to (not including) end.
struct RowBand {
    std::int64_t start = 0;
    std::int64_t end = 0;
    friend bool operator==(const RowBand&, const RowBand&) = default;
};

// Bands of rows holding sprites, from the top; a band ends after `minGap`
// empty rows, and bands shorter than 4 rows are dropped.
std::vector<RowBand> autoSliceRowBands(
    std::span<const std::uint8_t> rgba, std::int64_t width, std::int64_t height, std::int64_t minGap);

// Sorts boxes into reading order: rows are formed from the top (a box joins
// the row of the first box whose vertical centre lies within half the
// smaller height of its own), each row left to right. The order depends on
// the boxes only, never on their order in the list.
void sortInReadingOrder(std::vector<Rect>& boxes);

} // namespace ferno
