#pragma once

// What the fill, modify and stroke selection cards show, over their fields
// of the dialog state.

#include "documents/DialogState.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace ferno {

inline constexpr std::array<FillSource, 3> allFillSources
    = {FillSource::foreground, FillSource::background, FillSource::custom};

// "#FF008000": red, green, blue and alpha in upper-case hex.
std::string hexWithAlpha(PixelColor color);
// "#FF8000": red, green and blue only.
std::string hexWithoutAlpha(PixelColor color);

// "Grows selection outward" / "Shrinks selection inward".
std::string_view modifyDescription(SelectionModifyMode mode);
inline constexpr int modifyRadiusMin = 1;
inline constexpr int modifyRadiusMax = 64;

// The stroke's edge cells: 3 x row + column of the 3 x 3 grid, the centre
// (4) standing for the selection itself.
namespace strokeEdges {
inline const std::set<std::int64_t> all {0, 1, 2, 3, 5, 6, 7, 8};
inline const std::set<std::int64_t> sides {1, 3, 5, 7};
inline const std::set<std::int64_t> corners {0, 2, 6, 8};
// The set with the cell toggled; the centre and numbers outside the grid
// change nothing.
std::set<std::int64_t> toggled(std::set<std::int64_t> edges, std::int64_t cell);
// "8/8".
std::string countText(const std::set<std::int64_t>& edges);
} // namespace strokeEdges

} // namespace ferno
