/*
 * Breaks attributed text into lines and gives every visible character and tab a cell, measured in
 * output pixels. The two-argument compute picks the wrap width from the box mode and hands over to
 * the three-argument one, which walks the characters once, collecting cells until a line feed or a
 * full line closes them. The pen position, line top and line height are shared by the local
 * lambdas, so closing a line also resets them for the next. The style helpers clamp stored values
 * before use, and fontOfCharacter gives measuring and drawing the same font.
 */
#include "text/TextLayout.h"

#include "text/FontManager.h"
#include "text/PixelFont.h"

#include <algorithm>

namespace ferno {

namespace textstyle {

int scale(const TextContent& text) { return std::clamp(text.fontSize, minFontSize, maxFontSize); }
// Unlike the tab width, this is not multiplied by the scale: compute adds it to a glyph width that
// is already scaled.
int letterSpacing(const TextContent& text) { return std::clamp(text.letterSpacing, minLetterSpacing, maxLetterSpacing); }
int lineSpacing(const TextContent& text) { return std::clamp(text.lineSpacing, minLineSpacing, maxLineSpacing); }
int tabWidth(const TextContent& text) { return std::clamp(text.tabWidthPx, 0, maxTabWidth); }

} // namespace textstyle

const PixelFont& fontOfCharacter(const TextContent& text, const AttributedChar& character, const FontManager& fonts)
{
    const int run = character.runId;
    const FontRef ref = run >= 0 && std::size_t(run) < text.runs.size() ? text.runs[std::size_t(run)].fontRef
                                                                         : PixelFont::builtinRef();
    return fonts.resolve(ref);
}

namespace {

// A line wider than the space gets 0 instead of a negative offset, so it starts at the left edge.
// Centring a width of 31 in 100 gives 34, the half pixel dropped.
int lineOffset(HAlign align, int width, int available)
{
    switch (align) {
    case HAlign::left: return 0;
    case HAlign::center: return std::max((available - width) / 2, 0);
    case HAlign::right: return std::max(available - width, 0);
    }
    return 0;
}

// Sums held below the layout's extent so that no later addition overflows.
int bounded(long long value) { return int(std::clamp<long long>(value, -textstyle::maxExtent, textstyle::maxExtent)); }

} // namespace

// A box width of 0 or less is passed on as it is. The layout still ends, because a line accepts
// its first glyph without a width check.
TextLayout TextLayout::compute(const TextContent& text, const FontManager& fonts)
{
    std::optional<int> wrap;
    if (text.boxMode.kind == BoxMode::Kind::box) wrap = text.boxMode.width;
    return compute(text, fonts, wrap);
}

TextLayout TextLayout::compute(const TextContent& text, const FontManager& fonts, std::optional<int> wrapWidth)
{
    const int s = textstyle::scale(text);
    const int ls = textstyle::letterSpacing(text);
    // Settings 0 and 1 both leave one pixel between glyphs, and -4 becomes -3.
    const int spacing = ls < 1 ? ls + 1 : ls;
    const int gap = std::max(textstyle::lineSpacing(text), 1);
    const int minHeight = fonts.resolve(PixelFont::builtinRef()).nativeHeight * s;
    const HAlign align = text.hAlign;

    TextLayout layout;
    // Empty text still yields one line of the built-in font's height, so callers can rely on a
    // first line. Centred in a wrap width of 100, its offset is 50.
    if (text.content.empty()) {
        layout.lines.push_back({0, minHeight, minHeight, 0, lineOffset(align, 0, wrapWidth.value_or(0)), {}});
        layout.totalHeight = minHeight + gap;
        return layout;
    }

    std::vector<LineChar> current;
    int x = 0, y = 0, h = minHeight;
    auto finish = [&](int width, std::optional<int> against) {
        const int offset = against ? lineOffset(align, width, *against) : 0;
        layout.lines.push_back({y, h, bounded((long long)y + h), width, offset, std::move(current)});
        // A moved-from vector has no promised contents, so it is cleared before it collects the
        // next line.
        current.clear();
        y = bounded((long long)y + h + gap);
        x = 0;
        h = minHeight;
    };
    // Without a wrap width a line is aligned against its own width.
    auto finishCurrent = [&] { finish(x, wrapWidth ? wrapWidth : std::optional<int>(x)); };

    // A glyph drawn left of its pen (a negative x offset) would lose its
    // left columns at the start of a line: the line begins that much further
    // right, so its box holds every column.
    auto overhang = [&](int charIndex) {
        const AttributedChar& ch = text.content[std::size_t(charIndex)];
        if (ch.character == "\t" || ch.character == "\n") return 0;
        const int offset = fontOfCharacter(text, ch, fonts).glyphFor(ch.character).xOffset;
        return offset < 0 ? bounded(-(long long)offset * s) : 0;
    };

    for (std::size_t i = 0; i < text.content.size(); ++i) {
        const AttributedChar& ch = text.content[i];
        const PixelFont& font = fontOfCharacter(text, ch, fonts);
        // The line feed gets no cell of its own. One at the very end leaves an empty last line,
        // added by the closing call after the loop.
        if (ch.character == "\n") {
            finishCurrent();
            continue;
        }
        if (ch.character == "\t") {
            // A tab is a fixed step, not a jump to the next tab stop. It never starts a wrap
            // itself; a glyph after it does, if the line is then too wide.
            const int advance = textstyle::tabWidth(text) * s;
            current.push_back({int(i), x, advance, 0});
            x = bounded((long long)x + advance);
            h = std::max(h, font.nativeHeight * s);
            continue;
        }
        const int g = font.glyphFor(ch.character).width * s;
        // At least 1, so the pen moves forward even when negative spacing exceeds the glyph's
        // width.
        const int advance = std::max(g + spacing, 1);
        if (wrapWidth && !current.empty() && (long long)x + advance > *wrapWidth) {
            // With wrap width 20 and advances of 6, "a bcd" overflows at c (18 + 6). The search
            // from the end finds the space, the first line keeps "a" and the space with width 6,
            // and b moves to x 0 so that c lands at 6. Without a space the line is cut right
            // before the current glyph.
            const auto space = std::find_if(
                current.rbegin(), current.rend(), [&](const LineChar& c) { return text.content[std::size_t(c.charIndex)].character == " "; });
            if (space != current.rend()) {
                const auto cut = space.base(); // just after the space
                std::vector<LineChar> moved(cut, current.end());
                current.erase(cut, current.end());
                const LineChar& last = current.back();
                const bool endsInSpace = text.content[std::size_t(last.charIndex)].character == " ";
                // The space at the break stays in the line but is left out of its width, so it
                // doesn't shift centred or right-aligned text.
                finish(endsInSpace ? last.originX : bounded((long long)last.originX + last.advance), wrapWidth);
                if (!moved.empty()) x = overhang(moved.front().charIndex);
                for (LineChar& c : moved) {
                    c.originX = x;
                    x = bounded((long long)x + c.advance);
                }
                current = std::move(moved);
            } else {
                finish(x, wrapWidth);
            }
        }
        if (current.empty()) x = overhang(int(i));
        current.push_back({int(i), x, advance, g});
        x = bounded((long long)x + advance);
        h = std::max(h, font.nativeHeight * s);
    }
    finishCurrent();

    // The pen's y already lies one gap below the last line, which is why the total includes a gap
    // after each line.
    layout.totalHeight = y;
    for (const Line& line : layout.lines) layout.widestLine = std::max(layout.widestLine, line.lineWidth);
    return layout;
}

} // namespace ferno
