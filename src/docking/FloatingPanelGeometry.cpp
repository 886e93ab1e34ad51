/*
 * Sizes and places floating panel windows, and decides which canvas edge takes a dragged panel and
 * what is drawn for it. The frame, minimum and resize functions all call floatingPanelSize, so its
 * defaults apply everywhere. canvasDropSide picks the side that canvasDropIndicator then draws;
 * both need the same threshold, or the band shown will not match the depth in which a drop docks.
 * No state is kept between calls.
 */
#include "docking/FloatingPanelGeometry.h"

#include <algorithm>
#include <array>

namespace ferno {

Size floatingPanelSize(const DockablePanel& panel, bool collapsed)
{
    const double width = panel.preferredWidth.value_or(floatingDefaultWidth);
    if (collapsed) return {width, floatingHeaderHeight};
    // The default height already contains the header, so the header is added only to a preferred
    // height: 200 gives 224, none gives 274.
    return {width, panel.preferredHeight ? *panel.preferredHeight + floatingHeaderHeight : floatingDefaultHeight};
}

Rect floatingPanelFrame(const DockablePanel& panel, bool collapsed, Point centre)
{
    const Size size = floatingPanelSize(panel, collapsed);
    return {{centre.x - size.width * 0.5, centre.y - size.height * 0.5}, size};
}

Size floatingPanelMinimumSize(const DockablePanel& panel)
{
    return {panel.minWidth.value_or(floatingPanelSize(panel, false).width), panel.minHeight + floatingHeaderHeight};
}

Rect resizedFloatingFrame(const Rect& current, const DockablePanel& panel, bool collapsed)
{
    // The width comes from the current frame, not the panel, so a window widened since it opened
    // keeps its width.
    return {{current.minX(), current.minY()},
        {current.maxX() - current.minX(), floatingPanelSize(panel, collapsed).height}};
}

std::optional<DockingSide> canvasDropSide(
    Point point, Size area, std::optional<DockingSide> sourceSide, double threshold)
{
    struct Candidate {
        double dist;
        DockingSide side;
    };
    const std::array<Candidate, 4> all {{{point.x, DockingSide::left}, {area.width - point.x, DockingSide::right},
        {point.y, DockingSide::top}, {area.height - point.y, DockingSide::bottom}}};
    std::optional<Candidate> best;
    // In table order, so the first of equal distances stays.
    for (const Candidate& c : all) {
        // The next nearest edge can still win: with the default threshold, a panel from the left
        // dropped at 10, 20 in a 400 by 300 area docks at the top.
        if (sourceSide && c.side == *sourceSide) continue;
        // Negated so that a NaN distance is skipped as well.
        if (!(c.dist < threshold)) continue;
        if (!best || c.dist < best->dist) best = c;
    }
    return best ? std::optional(best->side) : std::nullopt;
}

CanvasDropIndicator canvasDropIndicator(bool isTargeted, std::optional<DockingSide> side, Size area, double threshold)
{
    CanvasDropIndicator shown;
    if (!isTargeted) return shown;
    const double w = area.width, h = area.height, line = CanvasDropIndicator::lineWidth;
    if (!side) {
        const double inset = CanvasDropIndicator::outlineInset;
        shown.kind = CanvasDropIndicator::Kind::outline;
        // In an area under 16 points wide or high the two insets would make the size negative, so
        // it stops at 0.
        shown.outline = {{inset, inset}, {std::max(0.0, w - 2 * inset), std::max(0.0, h - 2 * inset)}};
        return shown;
    }
    shown.kind = CanvasDropIndicator::Kind::band;
    switch (*side) {
    case DockingSide::left:
        shown.band = {{0, 0}, {threshold, h}};
        shown.line = {{0, 0}, {line, h}};
        break;
    case DockingSide::right:
        shown.band = {{w - threshold, 0}, {threshold, h}};
        shown.line = {{w - line, 0}, {line, h}};
        break;
    case DockingSide::top:
        shown.band = {{0, 0}, {w, threshold}};
        shown.line = {{0, 0}, {w, line}};
        break;
    case DockingSide::bottom:
        shown.band = {{0, h - threshold}, {w, threshold}};
        shown.line = {{0, h - line}, {w, line}};
        break;
    }
    return shown;
}

} // namespace ferno
