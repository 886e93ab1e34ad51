#pragma once

// How one cel cell of the timeline grid looks, as plain numbers: the
// background tint, the content mark (circles, back to front), the link and
// effects glyphs and the border. The grid's painter draws exactly this, so
// the rules are tested without a window.

#include "timeline/TraceCellState.h"

#include <optional>
#include <string>
#include <vector>

namespace ferno {

struct Notification;

// The flags the grid hands each cell, beside its state.
struct TraceCellInputs {
    bool isActiveFrame = false;
    bool isActiveLayer = false;
    bool isMultiSelected = false;
    bool isTraceSelected = false;
    TraceCellState state;
};

// Which theme colour a part is drawn in.
enum class TraceCellTint { accent, primaryText, secondaryText, separator };

struct TraceCellCircle {
    double diameter = 0;
    bool filled = true; // else an outline of lineWidth
    double lineWidth = 0;
    TraceCellTint tint = TraceCellTint::accent;
    double opacity = 1;
    friend bool operator==(const TraceCellCircle&, const TraceCellCircle&) = default;
};

struct TraceCellGlyph {
    std::string icon;
    double size = 0;
    TraceCellTint tint = TraceCellTint::secondaryText;
    double opacity = 1;
    friend bool operator==(const TraceCellGlyph&, const TraceCellGlyph&) = default;
};

struct TraceCellAppearance {
    // The active cell: the active frame on the active or a selected layer.
    bool isActiveCell = false;
    // Accent at this opacity over the whole cell; none: transparent.
    std::optional<double> backgroundOpacity;
    std::vector<TraceCellCircle> mark; // centred, back to front
    // Drawn 6 points right of and 6 above the centre.
    std::optional<TraceCellGlyph> linkGlyph;
    // Drawn in the bottom-left corner, inset 2 points.
    std::optional<TraceCellGlyph> effectsGlyph;
    double borderWidth = 0.5; // inside the edge
    TraceCellTint borderTint = TraceCellTint::separator;
    double borderOpacity = 0.4;
};

TraceCellAppearance traceCellAppearance(const TraceCellInputs& cell, double minorIconSize);

// The frame a "Ferno.timelineFlashStep" post names: its object when that
// is an integer, else none (nothing flashes).
std::optional<int> flashedFrame(const Notification& notification);

// The flash: 0.5 of accent at once, fading out over 0.6 s.
inline constexpr double traceCellFlashOpacity = 0.5;
inline constexpr double traceCellFlashSeconds = 0.6;

} // namespace ferno
