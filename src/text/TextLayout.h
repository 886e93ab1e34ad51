#pragma once

// Lines of placed characters for a text layer: each character's font and
// width, line breaks at line feeds and, with a wrap width, at the last
// space that still fits, each line's height and alignment offset. All values
// are output pixels (font pixels times the size factor) from the top-left
// corner of the text block. Reads fonts only; never fails.

#include "model/TextContent.h"

#include <optional>
#include <vector>

namespace ferno {

class FontManager;
struct PixelFont;

// Style values as the layout and the rasteriser use them. A file may hold
// any integer; these keep pictures and sums bounded (the text tool's own
// ranges, and a tab no wider than a large glyph run).
namespace textstyle {
inline constexpr int minFontSize = 1;
inline constexpr int maxFontSize = 8;
inline constexpr int minLetterSpacing = -4;
inline constexpr int maxLetterSpacing = 8;
inline constexpr int minLineSpacing = -4;
inline constexpr int maxLineSpacing = 16;
inline constexpr int maxTabWidth = 1024;
// Positions are held below this so sums of advances never overflow.
inline constexpr int maxExtent = 1 << 28;

int scale(const TextContent& text); // fontSize clamped to 1...8
int letterSpacing(const TextContent& text);
int lineSpacing(const TextContent& text);
int tabWidth(const TextContent& text); // 0...maxTabWidth
} // namespace textstyle

struct TextLayout {
    struct LineChar {
        int charIndex = 0; // index in TextContent::content
        int originX = 0; // left edge of the cell, before the line's alignment offset
        int advance = 0;
        int glyphWidth = 0; // 0 for a tab
        friend bool operator==(const LineChar&, const LineChar&) = default;
    };
    struct Line {
        int originY = 0;
        int lineHeight = 0;
        int baselineY = 0; // originY + lineHeight: glyphs stand on it
        int lineWidth = 0;
        int alignmentOffsetX = 0; // never negative
        std::vector<LineChar> chars;
        friend bool operator==(const Line&, const Line&) = default;
    };

    std::vector<Line> lines; // never empty
    int totalHeight = 0; // every line's height plus one gap after each
    int widestLine = 0;

    // The wrap width is the box width for box text and none for point text;
    // without one every alignment offset is 0.
    static TextLayout compute(const TextContent& text, const FontManager& fonts, std::optional<int> wrapWidth);
    // compute with the wrap width the text's box mode asks for.
    static TextLayout compute(const TextContent& text, const FontManager& fonts);
};

// The font a character is set in: its run's font when the run index is
// valid and the library has it, else the built-in font.
const PixelFont& fontOfCharacter(const TextContent& text, const AttributedChar& character, const FontManager& fonts);

} // namespace ferno
