#include "canvas/input/HoverProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ferno {

namespace {

bool isShown(const Artwork& artwork, const ArtworkLayer& layer)
{
    if (!layer.isVisible) return false;
    std::optional<Uuid> parent = layer.parentGroupId;
    // Bounded by the layer count, so a cycle of parents in a file ends.
    for (std::size_t steps = 0; parent && steps <= artwork.layers.size(); ++steps) {
        const auto it = std::find_if(
            artwork.layers.begin(), artwork.layers.end(), [&](const ArtworkLayer& l) { return l.id == *parent; });
        if (it == artwork.layers.end()) break;
        if (!it->isVisible) return false;
        parent = it->parentGroupId;
    }
    return true;
}

int truncatedToInt(double v)
{
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::trunc(std::clamp(v, -2e9, 2e9)));
}

} // namespace

HoveredPixel probeHoveredPixel(const Artwork& artwork, int px, int py)
{
    HoveredPixel out;
    bool found = false;
    for (int i = static_cast<int>(artwork.layers.size()) - 1; i >= 0; --i) {
        const ArtworkLayer& layer = artwork.layers[static_cast<std::size_t>(i)];
        if (!isShown(artwork, layer)) continue;
        const Point origin = artwork.activeCelPosition(i);
        const long long x = static_cast<long long>(px) - truncatedToInt(origin.x);
        const long long y = static_cast<long long>(py) - truncatedToInt(origin.y);
        if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) continue;
        const PixelColor c = artwork.pixel(layer.id, static_cast<int>(x), static_cast<int>(y));
        if (c.a == 0) continue;
        if (!found) out.color = c;
        found = true;
        out.layerNames.push_back(layer.name);
        if (out.layerNames.size() == 3) break;
    }
    return out;
}

std::optional<std::pair<int, int>> tilemapCellAt(const Artwork& artwork, int activeLayerIndex, int px, int py)
{
    if (activeLayerIndex < 0 || activeLayerIndex >= static_cast<int>(artwork.layers.size())) return std::nullopt;
    const ArtworkLayer& layer = artwork.layers[static_cast<std::size_t>(activeLayerIndex)];
    if (!layer.isTilemap || !layer.gridWidth || !layer.gridHeight || !layer.tilesetID) return std::nullopt;
    const auto tileset = std::find_if(
        artwork.tilesets.begin(), artwork.tilesets.end(), [&](const Tileset& t) { return t.id == *layer.tilesetID; });
    if (tileset == artwork.tilesets.end() || *layer.gridWidth < 1 || *layer.gridHeight < 1) return std::nullopt;
    // A tileset without a usable tile size (a damaged file) has no cells.
    if (tileset->tileWidth <= 0 || tileset->tileHeight <= 0) return std::nullopt;
    const int col = px / tileset->tileWidth, row = py / tileset->tileHeight;
    if (px < 0 || py < 0 || col >= *layer.gridWidth || row >= *layer.gridHeight) return std::nullopt;
    return std::pair {col, row};
}

std::vector<Rect> cursorAreaRects(Point pointer, std::optional<Point> previous, double zoom, int largestToolSize)
{
    const double side = std::max(zoom * (largestToolSize + 8) + 8, 24.0) + 4; // grown by 2 on every edge
    auto square = [side](Point c) { return Rect {{c.x - side / 2, c.y - side / 2}, {side, side}}; };
    std::vector<Rect> rects {square(pointer)};
    if (previous) rects.push_back(square(*previous));
    return rects;
}

} // namespace ferno
