/*
 * Builds the strings of the status bar from an artwork's facts, the pointer position and a pixel
 * colour. StatusFacts::of first copies the few values the texts need, so the formatters never
 * touch the artwork itself. Coordinates, cell, selection and zoom then pass through truncated
 * before they become digits, and appendPadded writes the numbers without locale rules. The
 * functions keep no state, so they can be called in any order; all gathers every text except the
 * zoom.
 */
#include "kit/StatusReadout.h"

#include "model/Artwork.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace ferno {

namespace {

// Truncated toward zero; NaN and infinities read 0, huge values stay in range.
std::int64_t truncated(double v)
{
    // This test has to come first: NaN fails both comparisons below and would reach the integer
    // cast, which is undefined for it.
    if (!std::isfinite(v)) return 0;
    // Just under the int64 maximum of about 9.22e18, so the cast is in range for either sign.
    constexpr double limit = 9.0e18;
    if (v >= limit) return std::int64_t(limit);
    if (v <= -limit) return -std::int64_t(limit);
    return std::int64_t(std::trunc(v));
}

// The number right-aligned in `width` places, as "%Nd" prints it.
void appendPadded(std::string& out, std::int64_t value, int width)
{
    // The longest int64 text is 20 characters with its sign, so to_chars cannot run out of room
    // and its error code needs no check.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    const int length = int(end - buffer);
    // Width is a minimum: -12 in two places still prints all three characters.
    if (length < width) out.append(std::size_t(width - length), ' ');
    out.append(buffer, end);
}

void appendNumber(std::string& out, std::int64_t value)
{
    appendPadded(out, value, 0);
}

} // namespace

StatusFacts StatusFacts::of(const Artwork& artwork)
{
    StatusFacts facts;
    facts.width = artwork.width;
    facts.height = artwork.height;
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    if (artwork.activeLayerIndex && *artwork.activeLayerIndex >= 0
        && std::size_t(*artwork.activeLayerIndex) < artwork.layers.size()) {
        const ArtworkLayer& layer = artwork.layers[std::size_t(*artwork.activeLayerIndex)];
        if (layer.isTilemap && layer.tileWidth && layer.tileHeight && *layer.tileWidth > 0 && *layer.tileHeight > 0)
            facts.tileSize = std::pair {*layer.tileWidth, *layer.tileHeight};
    }
    if (artwork.selection) facts.selectionSize = artwork.selection->bounds.size;
    return facts;
}

namespace statusText {

int coordinateDigits(int width, int height)
{
    const int side = std::max(width, height);
    if (side < 10) return 1;
    if (side < 100) return 2;
    if (side < 1000) return 3;
    if (side < 10000) return 4;
    return 5;
}

std::string position(Point where, int width, int height)
{
    const int digits = coordinateDigits(width, height);
    std::string out;
    out.reserve(24);
    out += "(X: ";
    appendPadded(out, truncated(where.x), digits);
    out += ", Y: ";
    appendPadded(out, truncated(where.y), digits);
    out += ')';
    return out;
}

std::optional<std::string> cell(Point where, const StatusFacts& facts)
{
    if (!facts.tileSize) return std::nullopt;
    // Integer division truncates toward zero: a pointer just left of the
    // canvas still reads column 0.
    std::string out = "Cell: ";
    // of() keeps only tile sizes above zero, which this division relies on. With 16-pixel tiles, x
    // = 37.9 becomes 37 and then column 2.
    appendNumber(out, truncated(where.x) / facts.tileSize->first);
    out += ", ";
    appendNumber(out, truncated(where.y) / facts.tileSize->second);
    return out;
}

std::string rgb(PixelColor color)
{
    std::string out;
    out.reserve(20);
    out += "RGB: ";
    appendPadded(out, color.r, 3);
    out += ", ";
    appendPadded(out, color.g, 3);
    out += ", ";
    appendPadded(out, color.b, 3);
    return out;
}

std::string hex(PixelColor color)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out = "HEX: ";
    for (const std::uint8_t channel : {color.r, color.g, color.b}) {
        out += digits[channel >> 4];
        out += digits[channel & 0xF];
    }
    return out;
}

std::optional<std::string> selection(const StatusFacts& facts)
{
    if (!facts.selectionSize) return std::nullopt;
    std::string out = "W: ";
    appendNumber(out, truncated(facts.selectionSize->width));
    out += "  H: ";
    appendNumber(out, truncated(facts.selectionSize->height));
    return out;
}

std::string layerNames(const std::vector<std::string>& names)
{
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += " > ";
        out += names[i];
    }
    return out;
}

std::string zoomPercent(double displayZoom)
{
    std::string out;
    // Rounding comes before truncation because 1.15 * 100.0 is slightly below 115 in binary and
    // would otherwise read 114%.
    appendNumber(out, truncated(std::round(displayZoom * 100.0)));
    out += '%';
    return out;
}

StatusTexts all(const StatusFacts& facts, Point where, PixelColor color, const std::vector<std::string>& names)
{
    return StatusTexts {position(where, facts.width, facts.height), cell(where, facts), rgb(color), hex(color),
        selection(facts), layerNames(names)};
}

} // namespace statusText

} // namespace ferno
