/*
 * Paints laid-out glyphs into an RGBA buffer and turns the result by quarter turns. The limits
 * describe a part of the turned picture, while the glyphs are drawn unturned; render therefore
 * maps that part back to a window on the unturned picture, allocates and paints just the window,
 * and turns it last. renderText joins layout and drawing, taking its limits from canvasLimits when
 * a canvas is given. flattenedTextPicture then copies the outcome onto a transparent canvas.
 */
#include "text/TextRasterizer.h"

#include "text/FontManager.h"
#include "text/PixelFont.h"

#include <algorithm>
#include <cstring>

namespace ferno {

namespace {

// The map takes a source pixel to its output position and must stay inside outW x outH, since the
// copy does no bounds check. An input shorter than width x height x 4 gives an all-zero picture of
// the right size.
template <class Map> TurnedRGBA turned(const std::vector<std::uint8_t>& rgba, int width, int height, int outW, int outH, Map map)
{
    TurnedRGBA out {std::vector<std::uint8_t>(std::size_t(outW) * std::size_t(outH) * 4), outW, outH};
    if (rgba.size() < std::size_t(width) * std::size_t(height) * 4) return out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto [tx, ty] = map(x, y);
            std::memcpy(&out.rgba[(std::size_t(ty) * std::size_t(outW) + std::size_t(tx)) * 4],
                &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4], 4);
        }
    return out;
}

// The upper bound is raised to 1 first, because std::clamp needs its low bound not to exceed its
// high one.
int clampSide(long long value, int limit) { return int(std::clamp<long long>(value, 1, std::max(limit, 1))); }

} // namespace

// For a picture 3 wide and 2 high the output is 2 x 3, and pixel (0, 0) goes to (1, 0): the
// top-left corner becomes the top-right.
TurnedRGBA rotateRGBA90(const std::vector<std::uint8_t>& rgba, int width, int height)
{
    return turned(rgba, width, height, height, width, [&](int x, int y) { return std::pair {height - 1 - y, x}; });
}

TurnedRGBA rotateRGBA180(const std::vector<std::uint8_t>& rgba, int width, int height)
{
    return turned(
        rgba, width, height, width, height, [&](int x, int y) { return std::pair {width - 1 - x, height - 1 - y}; });
}

// For a picture 3 wide and 2 high, pixel (0, 0) goes to (0, 2): the top-left corner becomes the
// bottom-left.
TurnedRGBA rotateRGBA270(const std::vector<std::uint8_t>& rgba, int width, int height)
{
    return turned(rgba, width, height, height, width, [&](int x, int y) { return std::pair {y, width - 1 - x}; });
}

TextRasterizer::Result TextRasterizer::render(const TextContent& text, const TextLayout& layout, const FontManager& fonts)
{
    return render(text, layout, fonts, Limits {});
}

TextRasterizer::Limits TextRasterizer::canvasLimits(const TextContent& text, int canvasWidth, int canvasHeight)
{
    const Limits most;
    const IntPoint origin = text.boxMode.origin;
    // An origin of -10 on a canvas 100 wide gives 110: the 10 columns left of the canvas are still
    // made, as left and top stay 0. The subtraction is done in long long because an extreme origin
    // would overflow int.
    return {clampSide((long long)canvasWidth - origin.x, most.maxWidth),
        clampSide((long long)canvasHeight - origin.y, most.maxHeight)};
}

namespace {

// The whole picture before the turn.
TextRasterizer::PictureSize unturnedSize(const TextContent& text, const TextLayout& layout)
{
    const bool isBox = text.boxMode.kind == BoxMode::Kind::box;
    const int extent = textstyle::maxExtent;
    const int W = isBox ? std::clamp(text.boxMode.width, 1, extent) : std::clamp(layout.widestLine, 1, extent);
    // A box grows downwards to hold all its lines, but its width stays as set, so glyphs reaching
    // past the right edge are clipped.
    const int H = isBox ? std::clamp(std::max(text.boxMode.height, layout.totalHeight), 1, extent)
                        : std::clamp(layout.totalHeight, 1, extent);
    return {W, H};
}

bool isSideways(const TextContent& text)
{
    return text.rotation == Rotation90::r90 || text.rotation == Rotation90::r270;
}

} // namespace

TextRasterizer::PictureSize TextRasterizer::wholeSize(const TextContent& text, const TextLayout& layout)
{
    const PictureSize s = unturnedSize(text, layout);
    return isSideways(text) ? PictureSize {s.height, s.width} : s;
}

TextRasterizer::Result TextRasterizer::render(
    const TextContent& text, const TextLayout& layout, const FontManager& fonts, Limits limits)
{
    const int scale = textstyle::scale(text);
    const bool isBox = text.boxMode.kind == BoxMode::Kind::box;
    const auto [W, H] = unturnedSize(text, layout);

    // The part kept, [left, left + keptW) x [top, top + keptH) of the turned
    // picture, as a window on the unturned one: [sx, sx + sw) x [sy, sy + sh).
    const bool sideways = isSideways(text);
    const int turnedW = sideways ? H : W, turnedH = sideways ? W : H;
    // The start is held inside the picture, so at least one column and one row remain to be kept.
    const int left = std::clamp(limits.left, 0, turnedW - 1), top = std::clamp(limits.top, 0, turnedH - 1);
    const int keptW = std::min(turnedW - left, std::max(limits.maxWidth, 1));
    const int keptH = std::min(turnedH - top, std::max(limits.maxHeight, 1));
    int sx = left, sy = top;
    const int sw = sideways ? keptH : keptW;
    const int sh = sideways ? keptW : keptH;
    switch (text.rotation) {
    case Rotation90::r0: break;
    case Rotation90::r90:
        // The left columns of a picture turned by 90 degrees come from the bottom rows of the
        // unturned one. With H = 10, left = 0 and keptW = 4, sy is 6 and rows 6 to 9 are drawn.
        // These formulas invert the maps in the rotate functions, so the two must change together.
        sx = top, sy = H - left - keptW;
        break;
    case Rotation90::r180:
        sx = W - left - keptW, sy = H - top - keptH;
        break;
    case Rotation90::r270:
        sx = W - top - keptH, sy = left;
        break;
    }

    std::vector<std::uint8_t> rgba(std::size_t(sw) * std::size_t(sh) * 4, 0);
    int offset = 0;
    if (isBox) {
        // Vertical alignment only shares out height the lines leave free. With 5 spare rows,
        // middle moves the text down by 2 and bottom by 5.
        const int spare = H - layout.totalHeight;
        if (spare >= 1) offset = text.vAlign == VAlign::middle ? spare / 2 : text.vAlign == VAlign::bottom ? spare : 0;
    }

    auto fill = [&](long long x0, long long y0, const std::uint8_t* colour) {
        // One glyph pixel: a square of scale x scale, clipped to the window.
        const long long ax = std::max<long long>(x0, sx), bx = std::min<long long>(x0 + scale, (long long)sx + sw);
        const long long ay = std::max<long long>(y0, sy), by = std::min<long long>(y0 + scale, (long long)sy + sh);
        for (long long y = ay; y < by; ++y)
            for (long long x = ax; x < bx; ++x)
                std::memcpy(&rgba[(std::size_t(y - sy) * std::size_t(sw) + std::size_t(x - sx)) * 4], colour, 4);
    };

    for (const TextLayout::Line& line : layout.lines) {
        if (line.chars.empty()) continue;
        const long long bottom = (long long)offset + line.originY + line.lineHeight;
        for (const TextLayout::LineChar& placed : line.chars) {
            // The layout arrives separately from the text, so an index that doesn't fit this text
            // is skipped instead of read.
            if (placed.charIndex < 0 || std::size_t(placed.charIndex) >= text.content.size()) continue;
            const AttributedChar& ch = text.content[std::size_t(placed.charIndex)];
            if (ch.character == "\t" || ch.character == "\n") continue;
            const int run = ch.runId;
            const bool hasRun = run >= 0 && std::size_t(run) < text.runs.size();
            // A character without a valid run is drawn in opaque black.
            const PixelColor colour = hasRun ? text.runs[std::size_t(run)].color : PixelColor {0, 0, 0, 255};
            const std::uint8_t bytes[4] = {colour.r, colour.g, colour.b, colour.a};
            const Glyph& glyph = fontOfCharacter(text, ch, fonts).glyphFor(ch.character);
            // At a line's start the layout has set originX to cancel a negative xOffset, so such a
            // glyph begins exactly at the alignment offset.
            const long long x0 = (long long)line.alignmentOffsetX + placed.originX + (long long)glyph.xOffset * scale;
            // A positive yOffset lifts the glyph and a negative one lowers it. With bottom 20,
            // scale 2, height 7 and yOffset -1, y0 is 20 - 14 + 2 = 8, so the last two rows fall
            // below the line.
            const long long y0 = bottom - (long long)glyph.height * scale - (long long)glyph.yOffset * scale;
            // Glyphs wholly outside the window cost nothing.
            if (x0 >= (long long)sx + sw || y0 >= (long long)sy + sh || x0 + (long long)glyph.width * scale <= sx
                || y0 + (long long)glyph.height * scale <= sy)
                continue;
            for (int r = 0; r < glyph.height; ++r)
                for (int c = 0; c < glyph.width; ++c)
                    if (glyph.pixel(c, r)) fill(x0 + (long long)c * scale, y0 + (long long)r * scale, bytes);
        }
    }

    Result result;
    // The turn doesn't move the origin: it is the top-left corner of the turned picture, so left
    // and top are added without regard to the rotation.
    result.originInCanvas = {text.boxMode.origin.x + left, text.boxMode.origin.y + top};
    TurnedRGBA out;
    switch (text.rotation) {
    // The window is sw x sh before the turn and keptW x keptH after it. Without a turn the buffer
    // is moved, not copied.
    case Rotation90::r0: out = {std::move(rgba), sw, sh}; break;
    case Rotation90::r90: out = rotateRGBA90(rgba, sw, sh); break;
    case Rotation90::r180: out = rotateRGBA180(rgba, sw, sh); break;
    case Rotation90::r270: out = rotateRGBA270(rgba, sw, sh); break;
    }
    result.rgba = std::move(out.rgba);
    result.width = out.width;
    result.height = out.height;
    return result;
}

TextRasterizer::Result renderText(
    const TextContent& text, const FontManager& fonts, std::optional<TextRasterizer::CanvasSize> canvas)
{
    const TextLayout layout = TextLayout::compute(text, fonts);
    // Without a canvas the default limits still apply, so a huge box is cut to them.
    if (!canvas) return TextRasterizer::render(text, layout, fonts);
    return TextRasterizer::render(text, layout, fonts, TextRasterizer::canvasLimits(text, canvas->width, canvas->height));
}

PixelBuffer flattenedTextPicture(const TextContent& text, int canvasWidth, int canvasHeight, const FontManager& fonts)
{
    const int w = std::max(canvasWidth, 0), h = std::max(canvasHeight, 0);
    std::vector<std::uint8_t> canvas(PixelBuffer::byteCount(w, h), 0);
    const auto raster = renderText(text, fonts, TextRasterizer::CanvasSize {w, h});
    const IntPoint o = raster.originInCanvas;
    // Rows and columns of the picture that land on the canvas.
    const long long r0 = std::max<long long>(0, -(long long)o.y), r1 = std::min<long long>(raster.height, (long long)h - o.y);
    const long long c0 = std::max<long long>(0, -(long long)o.x), c1 = std::min<long long>(raster.width, (long long)w - o.x);
    for (long long r = r0; r < r1; ++r)
        for (long long c = c0; c < c1; ++c) {
            const std::uint8_t* s = &raster.rgba[(std::size_t(r) * std::size_t(raster.width) + std::size_t(c)) * 4];
            // Skipped pixels leave the canvas at zero, so colour bytes under alpha 0 don't reach
            // the result.
            if (s[3] == 0) continue;
            std::copy_n(s, 4, &canvas[(std::size_t(r + o.y) * std::size_t(w) + std::size_t(c + o.x)) * 4]);
        }
    return PixelBuffer(w, h, std::span<const std::uint8_t>(canvas));
}

} // namespace ferno
