/*
 * Formats colours as hex, words the modify modes, and toggles and counts stroke edge cells,
 * without keeping state between calls.
 */
#include "documents/dialogs/SelectionBodies.h"

#include <charconv>

namespace ferno {

namespace {
void appendHexByte(std::string& text, std::uint8_t v)
{
    // The high four bits pick the first digit and the low four the second, so 10 becomes "0A" and
    // keeps its leading zero.
    static constexpr char digits[] = "0123456789ABCDEF";
    text += digits[v >> 4];
    text += digits[v & 15];
}
} // namespace

std::string hexWithAlpha(PixelColor color)
{
    std::string text = "#";
    for (std::uint8_t v : {color.r, color.g, color.b, color.a}) appendHexByte(text, v);
    return text;
}

std::string hexWithoutAlpha(PixelColor color)
{
    std::string text = "#";
    for (std::uint8_t v : {color.r, color.g, color.b}) appendHexByte(text, v);
    return text;
}

std::string_view modifyDescription(SelectionModifyMode mode)
{
    return mode == SelectionModifyMode::expand ? "Grows selection outward" : "Shrinks selection inward";
}

namespace strokeEdges {

std::set<std::int64_t> toggled(std::set<std::int64_t> edges, std::int64_t cell)
{
    if (!all.contains(cell)) return edges;
    // erase returns 0 when the cell was absent, and only then is it inserted: toggling 3 in {1, 3}
    // leaves {1}, and again restores it.
    if (!edges.erase(cell)) edges.insert(cell);
    return edges;
}

std::string countText(const std::set<std::int64_t>& edges)
{
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::int64_t(edges.size())).ptr;
    return std::string(buffer, end) + "/8";
}

} // namespace strokeEdges

} // namespace ferno
