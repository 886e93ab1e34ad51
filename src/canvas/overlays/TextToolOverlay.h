#pragma once

// Where the text tool's marks go over the canvas: the selection's cells, the
// caret, a pending placement's caret and the "Done" and cancel buttons
// beside the open text. Canvas rectangles are in canvas pixels, view
// rectangles in view points.

#include "base/Geometry.h"
#include "model/TextContent.h"
#include "text/TextLayout.h"

#include <optional>
#include <vector>

namespace ferno {

// A cell of the unturned layout (relative to the text's origin) on the
// canvas, turned with the text.
Rect placedTextCell(const TextContent& text, const TextLayout& layout, double lx, double ly, double cw, double ch);

// The cells of the characters from min(anchor, extent) up to, not
// including, max(anchor, extent).
std::vector<Rect> textSelectionCells(const TextContent& text, const TextLayout& layout, int anchor, int extent);

// The caret's cell (one pixel wide, a line tall) before the character at
// the index; below the last line when no line holds the index.
Rect textCaretCell(const TextContent& text, const TextLayout& layout, int caretIndex);

// The caret of a placement waiting for its first key: max(z/2, 1) wide and
// seven pixels (the built-in font's height) tall.
Rect pendingTextCaret(IntPoint origin, const Rect& canvasRect, double zoom);

// Where the buttons hang: the box's top-right corner, or the text's origin
// when the box is a pixel or less wide or tall.
Point textButtonsAnchor(const Rect& boxPixels, IntPoint textOrigin, const Rect& canvasRect, double zoom);

struct TextButtonsPlacement {
    Rect commit; // "Done"
    Rect cancel; // "✕"
};

// The row of both buttons 6 points right of the anchor and 28 above it;
// below it when that leaves the view's top, shifted left to stay 2 points
// inside its right edge.
TextButtonsPlacement placeTextButtons(Point anchor, const Rect& viewBounds, double doneTextWidth);

} // namespace ferno
