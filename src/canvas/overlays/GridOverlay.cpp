/*
 * Decides when the grids show and builds grid and guide lines as segments in view points.
 * visibleGridLines cuts the canvas rectangle down to the view, converts the cut into column and
 * row ranges, and lets forEachLine pick the multiples of the step in them. It takes a separate
 * step for each axis, so the tile size from activeTileGridSteps fits it as well as the pixel
 * grid's single step.
 */
#include "canvas/overlays/GridOverlay.h"

#include "model/Artwork.h"

#include <algorithm>
#include <cmath>

namespace ferno {

int effectiveGridStep(int gridSize)
{
    return gridSize >= 2 ? gridSize : 1;
}

bool isGridShown(bool showGrid, int gridSize, double zoom)
{
    // Lines must be at least 4 view points apart, and the zoom at least 1: step 2 shows from zoom
    // 2, step 8 from zoom 1 and not earlier.
    return showGrid && zoom >= std::max(4.0 / effectiveGridStep(gridSize), 1.0);
}

bool isTileGridShown(bool showTileGrid, double zoom)
{
    return showTileGrid && zoom >= 2.0;
}

namespace {

// Line indices from first to last in steps, plus the far edge when the step
// does not land on it.
template <class F>
void forEachLine(double from, double to, int step, int size, F line)
{
    // Rounds outward to multiples of the step, then cuts to 0...size. From 5 to 20 with step 8 and
    // size 20, first is 0 and last is 24 cut to 20, so the loop gives 0, 8 and 16 and the far edge
    // 20 follows.
    std::int64_t first = std::int64_t(std::floor(from / step)) * step;
    std::int64_t last = std::int64_t(std::ceil(to / step)) * step;
    first = std::max<std::int64_t>(first, 0);
    last = std::min<std::int64_t>(last, size);
    std::int64_t c = first;
    for (; c <= last; c += step) line(c);
    // Here c - step is the last line the loop made, so a far edge it already reached is not added
    // twice: size 16 with step 8 ends at 16 once.
    if (last == size && c - step != size && first <= size) line(size);
}

} // namespace

std::vector<LineSegment> visibleGridLines(
    const Rect& r, const Rect& bounds, int width, int height, int stepX, int stepY)
{
    std::vector<LineSegment> out;
    if (width < 1 || height < 1 || stepX < 1 || stepY < 1) return out;
    const double vMinX = std::max(r.minX(), bounds.minX()), vMaxX = std::min(r.maxX(), bounds.maxX());
    const double vMinY = std::max(r.minY(), bounds.minY()), vMaxY = std::min(r.maxY(), bounds.maxY());
    if (vMinX > vMaxX || vMinY > vMaxY) return out;
    const double cellW = r.size.width / width, cellH = r.size.height / height;
    // Stops an empty rectangle, or a NaN size, before the cell size is divided by.
    if (!(cellW > 0) || !(cellH > 0)) return out;
    forEachLine((vMinX - r.minX()) / cellW, (vMaxX - r.minX()) / cellW, stepX, width, [&](std::int64_t c) {
        const double x = r.minX() + cellW * double(c);
        out.push_back({{x, vMinY}, {x, vMaxY}});
    });
    forEachLine((vMinY - r.minY()) / cellH, (vMaxY - r.minY()) / cellH, stepY, height, [&](std::int64_t row) {
        const double y = r.minY() + cellH * double(row);
        out.push_back({{vMinX, y}, {vMaxX, y}});
    });
    return out;
}

double colorBrightness(const DisplayColor& c)
{
    return std::max({c.red, c.green, c.blue});
}

DisplayColor gridLineColor(const DisplayColor& gridColor, double gridOpacity, double zoom,
    const DisplayColor& checkerLight, const DisplayColor& checkerDark)
{
    DisplayColor c = gridColor;
    // Only this exact grey is replaced; other colours are kept. Checker brightnesses 0.4 and 0.2
    // have the mean 0.3, so the lines turn white; a mean of exactly 0.5 does the same.
    if (gridColor == DisplayColor::white(0.5)) {
        const double mean = (colorBrightness(checkerLight) + colorBrightness(checkerDark)) / 2;
        c = mean <= 0.5 ? DisplayColor::white(1) : DisplayColor::white(0);
    }
    // At zoom 14 the boost is 0.3 * 10 / 20 = 0.15, so opacity 0.5 becomes 0.65. The result
    // replaces the alpha of the colour chosen above.
    const double boost = zoom >= 4 ? 0.3 * std::min((zoom - 4) / 20, 1.0) : 0.0;
    c.alpha = std::clamp(gridOpacity + boost, 0.0, 1.0);
    return c;
}

std::optional<IntPoint> activeTileGridSteps(const Artwork& artwork)
{
    const auto index = artwork.activeLayerIndex;
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (!index || *index < 0 || std::size_t(*index) >= artwork.layers.size()) return std::nullopt;
    const ArtworkLayer& layer = artwork.layers[std::size_t(*index)];
    // Sides below 1 are refused like missing ones, so a returned step is one visibleGridLines
    // accepts.
    if (!layer.isTilemap || !layer.tileWidth || !layer.tileHeight || *layer.tileWidth < 1 || *layer.tileHeight < 1)
        return std::nullopt;
    return IntPoint {int(*layer.tileWidth), int(*layer.tileHeight)};
}

std::vector<LineSegment> guideLines(const std::vector<CanvasGuide>& guides, const Rect& r, double zoom)
{
    std::vector<LineSegment> out;
    for (const CanvasGuide& g : guides) {
        if (g.orientation == GuideOrientation::vertical) {
            // Placed by the zoom alone and not cut to the view: position 10 at zoom 4 lies 40
            // points from the canvas edge.
            const double x = r.minX() + zoom * g.position;
            out.push_back({{x, r.minY()}, {x, r.maxY()}});
        } else {
            const double y = r.minY() + zoom * g.position;
            out.push_back({{r.minX(), y}, {r.maxX(), y}});
        }
    }
    return out;
}

} // namespace ferno
