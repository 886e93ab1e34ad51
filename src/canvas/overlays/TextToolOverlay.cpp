/*
 * Works out where the text tool's selection, caret and buttons go. Selection and caret cells are
 * found in the unturned layout and pass through placedTextCell(), which alone applies the box
 * origin and rotation. The pending caret and the buttons' anchor are instead scaled into the view
 * by the canvas rectangle and zoom.
 */
#include "canvas/overlays/TextToolOverlay.h"

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

constexpr double buttonHeight = 22;
constexpr double buttonGap = 4;

// The unturned extent of the text: the box, or the layout where it is larger.
std::pair<double, double> unturnedExtent(const TextContent& text, const TextLayout& layout)
{
    const bool box = text.boxMode.kind == BoxMode::Kind::box;
    // In box mode the width is the box's even if a line is wider, while the height below grows
    // with the layout. Both are at least 1.
    const double W = std::max(box ? text.boxMode.width : layout.widestLine, 1);
    const double H = std::max({layout.totalHeight, box ? text.boxMode.height : 0, 1});
    return {W, H};
}

} // namespace

Rect placedTextCell(const TextContent& text, const TextLayout& layout, double lx, double ly, double cw, double ch)
{
    const auto [W, H] = unturnedExtent(text, layout);
    const double ox = text.boxMode.origin.x, oy = text.boxMode.origin.y;
    switch (text.rotation) {
    case Rotation90::r0:
        return {{ox + lx, oy + ly}, {cw, ch}};
    case Rotation90::r90:
        // A quarter turn swaps the cell's sides, and the distance from the unturned bottom becomes
        // x. With H 20, a 5 by 8 cell at (3, 0) lands at (12, 3) from the origin, 8 wide and 5
        // high.
        return {{ox + H - ly - ch, oy + lx}, {ch, cw}};
    case Rotation90::r180:
        return {{ox + W - lx - cw, oy + H - ly - ch}, {cw, ch}};
    case Rotation90::r270:
        return {{ox + ly, oy + W - lx - cw}, {ch, cw}};
    }
    // Reached only by a value outside the four cases, which is treated as unturned.
    return {{ox + lx, oy + ly}, {cw, ch}};
}

std::vector<Rect> textSelectionCells(const TextContent& text, const TextLayout& layout, int anchor, int extent)
{
    std::vector<Rect> cells;
    // The anchor may lie after the extent, and the end is exclusive: anchor 5 and extent 2 select
    // characters 2, 3 and 4.
    const int from = std::min(anchor, extent), to = std::max(anchor, extent);
    if (from == to) return cells;
    for (const TextLayout::Line& line : layout.lines)
        for (const TextLayout::LineChar& c : line.chars)
            if (c.charIndex >= from && c.charIndex < to)
                cells.push_back(placedTextCell(
                    text, layout, line.alignmentOffsetX + c.originX, line.originY, c.advance, line.lineHeight));
    return cells;
}

Rect textCaretCell(const TextContent& text, const TextLayout& layout, int caretIndex)
{
    const auto cell = [&](double lx, double ly, double height) { return placedTextCell(text, layout, lx, ly, 1, height); };
    int emptyLineIndex = 0;
    for (const TextLayout::Line& line : layout.lines) {
        if (!line.chars.empty()) {
            for (const TextLayout::LineChar& c : line.chars)
                if (c.charIndex == caretIndex)
                    return cell(line.alignmentOffsetX + c.originX, line.originY, line.lineHeight);
            const TextLayout::LineChar& last = line.chars.back();
            // Lines are searched in order, so where one line ends at the index the next begins
            // with, the caret stays at the end of the earlier line.
            if (caretIndex == last.charIndex + 1)
                return cell(line.alignmentOffsetX + last.originX + last.advance, line.originY, line.lineHeight);
        } else if (emptyLineIndex == caretIndex) {
            return cell(line.alignmentOffsetX, line.originY, line.lineHeight);
        }
        // An empty line has no character index to match, so its position is counted: each line
        // adds its characters plus one. After a line of 2 characters, an empty line matches caret
        // 3.
        emptyLineIndex += int(line.chars.size()) + 1;
    }
    if (layout.lines.empty()) return cell(0, 0, 8);
    const TextLayout::Line& last = layout.lines.back();
    // No line claimed the index, so the caret goes one line height below the last line.
    return cell(last.alignmentOffsetX, last.originY + last.lineHeight, last.lineHeight);
}

Rect pendingTextCaret(IntPoint p, const Rect& r, double z)
{
    // Half a canvas pixel wide but at least one view point, so it stays visible when zoomed out.
    return {{r.minX() + z * p.x, r.minY() + z * p.y}, {std::max(z * 0.5, 1.0), z * 7}};
}

Point textButtonsAnchor(const Rect& box, IntPoint origin, const Rect& r, double z)
{
    // A box of 1 or less on either side is too small to anchor to, so the origin is used.
    if (box.size.width > 1 && box.size.height > 1) return {r.minX() + z * box.maxX(), r.minY() + z * box.minY()};
    return {r.minX() + z * origin.x, r.minY() + z * origin.y};
}

TextButtonsPlacement placeTextButtons(Point anchor, const Rect& bounds, double doneTextWidth)
{
    const double cw = std::ceil(doneTextWidth) + 20;
    const double row = cw + buttonGap + buttonHeight;
    double y = anchor.y - 28;
    // The row normally ends 6 points above the anchor (28 less its height of 22); too near the
    // top, it goes 6 below instead.
    if (y < bounds.minY() + 2) y = anchor.y + 6;
    double x = anchor.x + 6;
    // A text width of 30.2 makes a row of 77. With bounds from 0 to 200 and the anchor at 150, 156
    // would overrun 198, so x becomes 121. In bounds narrower than the row, the left margin wins.
    if (x + row > bounds.maxX() - 2) x = std::max(bounds.minX() + 2, bounds.maxX() - 2 - row);
    return {{{x, y}, {cw, buttonHeight}}, {{x + cw + buttonGap, y}, {buttonHeight, buttonHeight}}};
}

} // namespace ferno
