#pragma once

// The outline of the selection on the canvas, as lattice polylines in
// canvas pixels, and the timing of the marching ants that crawl along it.
// The border of a masked selection is found by edge chaining: every edge
// between a selected and an unselected pixel (or the mask's rim) is taken
// exactly once, and edges that meet are joined into polylines, so one pixel
// is one closed loop of four edges and a ring is two loops. The widget
// strokes the polylines; nothing here draws.

#include "base/Geometry.h"
#include "model/Selection.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ferno {

struct Artwork;

struct SelectionBorder {
    // Each polyline runs through lattice points; only the corners are kept.
    // A closed border ends on its first point.
    std::vector<std::vector<IntPoint>> loops;

    // Unit edges over all polylines.
    std::int64_t edgeCount() const;
};

// The border of the selection: a rectangle without a map, else the edges
// of its mask. Empty for a selection whose bounds truncate to no pixel or
// whose map is shorter than its bounds.
SelectionBorder selectionBorder(const Selection& selection);

// The border of an artwork's selection, rebuilt only when the selection
// changes (its bounds, map length and which of its bytes are selected);
// `generation` rises with every rebuild.
class SelectionOutlineCache {
public:
    // Null without a selection.
    const SelectionBorder* border(const Artwork& artwork);
    std::uint64_t generation() const { return generation_; }

private:
    bool valid_ = false;
    std::uint64_t signature_ = 0;
    std::uint64_t content_ = 0;
    std::uint64_t generation_ = 0;
    SelectionBorder border_;
};

// The dash phase of the ants, 0 <= phase < 12 points: they advance 12
// points a second, one black-and-white period.
double marchingAntsPhase(double seconds);
// How often the ants move while a selection is shown.
inline constexpr double marchingAntsInterval = 1.0 / 15.0;

} // namespace ferno
