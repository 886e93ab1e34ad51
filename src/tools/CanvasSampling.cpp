/*
 * Folds the layers over the background colour at one canvas pixel, converting that pixel into each
 * cel's own coordinates on the way.
 */
#include "tools/CanvasSampling.h"

#include "tools/CelOrigin.h"

#include <algorithm>

namespace ferno {

PixelColor visibleColorAt(const Artwork& artwork, std::int64_t px, std::int64_t py, const LayerPixelReader& read)
{
    const auto& bg = artwork.backgroundColor;
    PixelColor color = bg.size() >= 4 ? PixelColor {bg[0], bg[1], bg[2], bg[3]} : PixelColor {};
    for (std::size_t k = 0; k < artwork.layers.size(); ++k) {
        const ArtworkLayer& layer = artwork.layers[k];
        if (!artwork.isLayerEffectivelyVisible(int(k)) || !(layer.opacity > 0)) continue;
        const CelOrigin origin = CelOrigin::of(artwork, int(k));
        const std::int64_t lx = px - origin.x;
        const std::int64_t ly = py - origin.y;
        // Must precede the read: it rejects pixels outside the layer before the 64-bit coordinates
        // are narrowed to int.
        if (lx < 0 || ly < 0 || lx >= layer.width || ly >= layer.height) continue;
        const PixelColor s = read ? read(int(k), int(lx), int(ly)) : artwork.pixel(layer.id, int(lx), int(ly));
        // The scaled alpha is truncated: 200 at opacity 0.5 becomes 100, and anything below 1
        // skips the layer.
        const int a = int(std::clamp(double(s.a) * std::min(layer.opacity, 1.0), 0.0, 255.0));
        if (a == 0) continue;
        color = PixelColor::composited({s.r, s.g, s.b, std::uint8_t(a)}, color);
    }
    return {color.r, color.g, color.b, 255};
}

} // namespace ferno
