// Canvas-size conformance: ordinary layers and their cels cover the canvas
// from (0, 0); tilemap layers get a grid that fits it.

#include "model/Artwork.h"
#include "model/CelLinks.h"
#include "model/DocumentLimits.h"
#include "model/IndexedPixelTransforms.h"

#include <algorithm>

namespace ferno {

std::optional<std::pair<int, int>> tilemapGridSize(
    int canvasWidth, int canvasHeight, std::optional<int> tileWidth, std::optional<int> tileHeight)
{
    if (!tileWidth || !tileHeight) return std::nullopt;
    const int tw = *tileWidth;
    const int th = *tileHeight;
    // A tile of 0 would divide by zero; one wider than any document makes a
    // cel image no buffer may hold.
    if (tw < 1 || th < 1 || tw > maxDocumentSide || th > maxDocumentSide) return std::nullopt;
    return std::pair {std::max(canvasWidth / tw, 1), std::max(canvasHeight / th, 1)};
}

namespace {

// The old grid's top-left part in a new grid of gw x gh cells, the rest 0.
std::vector<std::uint32_t> resizedGrid(const Trace& cel, int gw, int gh)
{
    static const std::vector<std::uint32_t> none;
    const auto& old = cel.tilemapGrid ? *cel.tilemapGrid : none;
    const std::int64_t ow = cel.tilemapGridWidth.value_or(0);
    const std::int64_t oh = cel.tilemapGridHeight.value_or(0);
    std::vector<std::uint32_t> grid(static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh), 0);
    const std::int64_t rows = std::min<std::int64_t>(oh, gh);
    const std::int64_t cols = std::min<std::int64_t>(ow, gw);
    for (std::int64_t r = 0; r < rows; ++r) {
        for (std::int64_t c = 0; c < cols; ++c) {
            const std::int64_t from = r * ow + c; // both factors bounded by document sides
            if (from < static_cast<std::int64_t>(old.size()))
                grid[static_cast<std::size_t>(r * gw + c)] = old[static_cast<std::size_t>(from)];
        }
    }
    return grid;
}

} // namespace

void Artwork::conformLayersToCanvasSize()
{
    const int w = width;
    const int h = height;
    if (w <= 0 || h <= 0 || layers.empty()) return;
    for (auto& layer : layers) {
        if (layer.isGroup) continue;
        if (layer.isReference) {
            // A reference layer keeps its own size; a tile grid of one still
            // follows the canvas, as its cels' grids did, so a cel made later
            // takes a grid that fits.
            if (const auto grid = layer.isTilemap ? tilemapGridSize(w, h, layer.tileWidth, layer.tileHeight)
                                                  : std::nullopt) {
                layer.gridWidth = grid->first;
                layer.gridHeight = grid->second;
            }
            continue;
        }
        layer.width = w;
        layer.height = h;
        const auto grid = layer.isTilemap ? tilemapGridSize(w, h, layer.tileWidth, layer.tileHeight) : std::nullopt;
        if (grid) {
            const auto [gw, gh] = *grid;
            layer.gridWidth = gw;
            layer.gridHeight = gh;
            for (auto& frame : frames) {
                Trace* cel = frame.trace(layer.id);
                if (!cel) continue;
                cel->tilemapGrid = resizedGrid(*cel, gw, gh);
                ++cel->tilemapGridGeneration;
                cel->tilemapGridWidth = gw;
                cel->tilemapGridHeight = gh;
                // The cel keeps its place: a tilemap moved by whole tiles (the
                // Move tool, Align) stays where it was put.
                cel->image = placedKeepingIndices(cel->image, gw * *layer.tileWidth, gh * *layer.tileHeight, 0, 0);
            }
        } else {
            // Cels that share one picture (linked cels, shared copies) at one
            // place go on sharing the placed one: a copy each would leave the
            // next stroke on one of them to reach its partners only by
            // propagation, and its undo to put back this cel alone.
            std::vector<std::pair<PixelBuffer, PixelBuffer>> placed;
            const auto sharing = [](const PixelBuffer& a, const PixelBuffer& b) {
                return a.width() == b.width() && a.height() == b.height() && a.sharesTileListWith(b)
                    && a.sharesPixelsWith(b) && a.pixelIndices() == b.pixelIndices()
                    && a.pixelIndicesWide() == b.pixelIndicesWide();
            };
            std::vector<Point> places;
            const std::set<std::size_t> apart = linkedCelsApart(frames, layer);
            for (std::size_t f = 0; f < frames.size(); ++f) {
                Trace* cel = frames[f].trace(layer.id);
                if (!cel || apart.count(f)) continue;
                if (cel->image.width() == w && cel->image.height() == h && cel->position == Point {0, 0}) continue;
                std::size_t i = 0;
                while (i < placed.size() && !(places[i] == cel->position && sharing(placed[i].first, cel->image))) ++i;
                if (i == placed.size()) {
                    placed.emplace_back(cel->image, placedKeepingIndices(cel->image, w, h, cel->position));
                    places.push_back(cel->position);
                }
                cel->image = placed[i].second;
                cel->position = Point {0, 0};
            }
        }
    }
}

} // namespace ferno
