/*
 * Reads a small square of pixels around the pointer and hands its distinct colours to a callback,
 * with a mode that says what to do with them. A press derives the mode from the modifier keys and
 * stores the one its drag will use; both then go through the same sampling.
 */
#include "tools/SwatchTool.h"

#include "render/ShownPixel.h"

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
    // For an even side the extra pixel lies to the left and above: side 3 covers offsets -1 to 1,
    // side 4 covers -2 to 1.
    const int half = n / 2;
    const bool thisLayer = sampleMode == "This Layer";
    const int i = context.activeLayerIndex;
    const bool layerInRange = i >= 0 && std::size_t(i) < artwork.layers.size();
    // The callback still runs, with an empty list, so the receiver learns of the click and its
    // mode.
    if (thisLayer && !layerInRange) {
        if (onColorsSampled) onColorsSampled(mode, {});
        return;
    }
    // One stack for the whole square: the layers' own pictures, or what the
    // canvas shows.
    const ShownPixels shown(artwork);

    std::vector<PixelColor> colors;
    std::unordered_set<std::uint32_t> seen;
    for (int dy = -half; dy <= n - 1 - half && colors.size() < maxColors; ++dy)
        for (int dx = -half; dx <= n - 1 - half && colors.size() < maxColors; ++dx) {
            const std::int64_t sx = p.x + dx;
            const std::int64_t sy = p.y + dy;
            if (sx < 0 || sy < 0 || sx >= artwork.width || sy >= artwork.height) continue;
            PixelColor c;
            if (thisLayer) {
                c = shown.layerPixel(i, int(sx), int(sy));
            } else {
                const PixelColor s = shown.at(int(sx), int(sy), 0).color;
                c = {s.r, s.g, s.b, 255};
            }
            // Fully transparent pixels are skipped, and a repeated colour keeps the place of its
            // first find, row by row from the top left.
            if (c.a == 0 || !seen.insert(c.packed()).second) continue;
            colors.push_back(c);
        }
    if (onColorsSampled) onColorsSampled(mode, std::move(colors));
}

} // namespace ferno
