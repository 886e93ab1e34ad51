#pragma once

// Where caret positions lie in a laid-out text and back: the caret nearest
// a pixel, whether a pixel is on a character cell, the box a text takes on
// the canvas, word and line ranges, word-wise moves, the line and column of
// a caret and its x. Pure functions; none fails. Pixels are canvas pixels;
// a turned text is turned back into its unturned box first, so a click on
// r90, r180 or r270 text lands on the character drawn there.

#include "base/Geometry.h"
#include "model/TextContent.h"
#include "text/TextLayout.h"

#include <optional>
#include <string_view>
#include <utility>

namespace ferno {

class FontManager;

namespace textchars {
// Classification of one character (a grapheme; its first scalar decides).
bool isWhitespace(std::string_view character); // line feeds and tabs included
bool isWordCharacter(std::string_view character); // letters, digits, "_"
bool isPunctuation(std::string_view character);
// Letters, digits, punctuation, symbols and the space: what typing inserts.
bool isTypable(std::string_view character);
} // namespace textchars

// A half-open range of character indices.
using CharRange = std::pair<int, int>;

struct TextCaretGeometry {
    // The box a text takes on the canvas: its origin, the box width (box
    // text) or widest line (point text, at least 1), the larger of the
    // layout's height and the box height (at least 1); sides swapped at
    // r90 and r270.
    static Rect textBoxRect(const TextContent& text, const TextLayout& layout);
    static Rect textBoxRect(const TextContent& text, const FontManager& fonts);

    // A canvas pixel in the text's unturned layout coordinates (relative to
    // its origin), undoing the quarter turn the rasteriser applies.
    static IntPoint layoutPoint(const TextContent& text, const TextLayout& layout, IntPoint canvasPixel);

    // The caret index nearest the pixel on the lines whose band holds it
    // (both band ends included); ties go to the earlier candidate. 0 when no
    // line holds the pixel. Always within 0...count.
    static int caretIndexAt(const TextContent& text, const TextLayout& layout, IntPoint canvasPixel);
    // Whether the pixel lies on a character cell (band and cell right ends excluded).
    static bool hitsGlyph(const TextContent& text, const TextLayout& layout, IntPoint canvasPixel);

    // The run of word characters around the character at the index (clamped
    // to the last one); the empty range at the index when that is no word
    // character; (0, 0) on empty text.
    static CharRange wordRange(const TextContent& text, int index);
    // From after the line feed before the index to the next line feed.
    static CharRange lineRange(const TextContent& text, int index);
    // Word-wise caret moves: over whitespace, then to the start of the word
    // (left), or over the word, then the whitespace (right).
    static int previousWordBoundary(int index, const TextContent& text);
    static int nextWordBoundary(int index, const TextContent& text);

    // The line that holds a caret index and the column in it; (last line,
    // 0) when none does, (0, 0) without lines.
    static std::pair<int, int> lineAndColumn(int index, const std::vector<TextLayout::Line>& lines);
    // The caret's x relative to the text's origin.
    static int caretX(int index, const std::vector<TextLayout::Line>& lines);
    // The caret index one line up (delta -1) or down (+1) nearest x; the
    // index itself when there is no such line.
    static int caretIndexForVerticalMove(int delta, const std::vector<TextLayout::Line>& lines, int index, int x);
    // The index at which a line begins, counting one line feed after each earlier line.
    static int lineStartIndex(const std::vector<TextLayout::Line>& lines, std::size_t line);
};

} // namespace ferno
