#include "tools/SwatchTool.h"

#include "tools/CanvasSampling.h"
#include "tools/CelOrigin.h"
#include "tools/TilemapDrawHelper.h"

#include <algorithm>
#include <unordered_set>

namespace ferno {

void SwatchTool::pointerDown(ToolContext context, double x, double y)
{
    const auto flags = context.modifierFlags;
    const SwatchClickMode mode = flags.hasOption() ? SwatchClickMode::remove
        : flags.hasShift()                         ? SwatchClickMode::add
                                                   : SwatchClickMode::reset;
    sampleColors(mode, context, x, y);
    // A drag after a plain click adds to the list the click replaced.
    activeDragMode = mode == SwatchClickMode::reset ? SwatchClickMode::add : mode;
}

void SwatchTool::pointerDragged(ToolContext context, double x, double y)
{
    sampleColors(activeDragMode, context, x, y);
}

void SwatchTool::sampleColors(SwatchClickMode mode, const ToolContext& context, double x, double y)
{
    const Artwork& artwork = context.artwork;
    const PixelPoint p = context.pixelPoint(x, y);
    const int n = std::max(sampleSize, 1);
    const int half = n / 2;
    const bool thisLayer = sampleMode == "This Layer";
    const int i = context.activeLayerIndex;
    const bool layerInRange = i >= 0 && std::size_t(i) < artwork.layers.size();
    const Trace* cel = layerInRange ? activeCelOf(artwork, artwork.layers[std::size_t(i)].id) : nullptr;
    const CelOrigin origin = layerInRange ? CelOrigin::of(artwork, i) : CelOrigin {};

    std::vector<PixelColor> colors;
    std::unordered_set<std::uint32_t> seen;
    for (int dy = -half; dy <= n - 1 - half && colors.size() < maxColors; ++dy)
        for (int dx = -half; dx <= n - 1 - half && colors.size() < maxColors; ++dx) {
            const std::int64_t sx = p.x + dx;
            const std::int64_t sy = p.y + dy;
            if (sx < 0 || sy < 0 || sx >= artwork.width || sy >= artwork.height) continue;
            PixelColor c;
            if (thisLayer) {
                if (!cel) continue;
                // The cel's own pixel under the canvas pixel.
                const std::int64_t lx = sx - origin.x;
                const std::int64_t ly = sy - origin.y;
                const bool inside = lx >= 0 && ly >= 0 && lx < cel->image.width() && ly < cel->image.height();
                c = inside ? cel->image.pixelColor(int(lx), int(ly)) : PixelColor {};
            } else {
                c = visibleColorAt(artwork, sx, sy);
            }
            if (c.a == 0 || !seen.insert(c.packed()).second) continue;
            colors.push_back(c);
        }
    if (onColorsSampled) onColorsSampled(mode, std::move(colors));
}

} // namespace ferno
