#include "tools/EyedropperTool.h"

#include "effects/EffectsPipeline.h"
#include "settings/AppSettings.h"
#include "tools/CanvasSampling.h"
#include "tools/CelOrigin.h"
#include "tools/TilemapDrawHelper.h"

namespace ferno {

void EyedropperTool::pointerDown(ToolContext context, double x, double y)
{
    effectCache_.clear();
    inGesture_ = true;
    sampleColor(context, x, y);
}

void EyedropperTool::pointerDragged(ToolContext context, double x, double y)
{
    sampleColor(context, x, y);
}

void EyedropperTool::pointerUp(ToolContext context, double x, double y)
{
    sampleColor(context, x, y);
    reset();
}

void EyedropperTool::reset()
{
    // The cache shares the cels' pixels; holding it past the gesture would
    // make the next stroke copy them.
    effectCache_.clear();
    inGesture_ = false;
}

PixelColor EyedropperTool::effectPixel(const Artwork& artwork, int k, int lx, int ly)
{
    const ArtworkLayer& layer = artwork.layers[std::size_t(k)];
    const auto effects = artwork.resolvedEffects(k, artwork.activeFrameIndex);
    const auto image = artwork.activeCelImage(k);
    if (effects.empty() || !image) return artwork.pixel(layer.id, lx, ly);
    const Point position = artwork.activeCelPosition(k);
    if (inGesture_) {
        const auto it = effectCache_.find(layer.id);
        if (it != effectCache_.end() && it->second.source.sharesPixelsWith(*image)
            && it->second.source.generation() == image->generation() && it->second.effects == effects
            && it->second.position == position)
            return it->second.result.pixelColor(lx, ly);
    }
    ++effectRenderCount_;
    PixelBuffer result = applyLayerEffects(artwork, k, artwork.activeFrameIndex, *image, position);
    const PixelColor color = result.pixelColor(lx, ly);
    if (inGesture_) effectCache_[layer.id] = {*image, effects, position, std::move(result)};
    return color;
}

void EyedropperTool::sampleColor(const ToolContext& context, double x, double y)
{
    const Artwork& artwork = context.artwork;
    const PixelPoint p = context.pixelPoint(x, y);
    if (p.x < 0 || p.y < 0 || p.x >= artwork.width || p.y >= artwork.height) return;
    const int i = context.activeLayerIndex;
    const bool inRange = i >= 0 && std::size_t(i) < artwork.layers.size();
    if (i < 0 && !sampleAllLayers) return;

    if (inRange && artwork.layers[std::size_t(i)].isTilemap) {
        const ArtworkLayer& layer = artwork.layers[std::size_t(i)];
        const auto cell = context.activeLayerTileCell(p);
        const Trace* cel = activeCelOf(artwork, layer.id);
        if (cell && cel && layer.tilesetID) {
            if (onTilePicked) onTilePicked(cel->tilemapCell(cell->first, cell->second), *layer.tilesetID);
            return;
        }
    }

    PixelColor color;
    if (sampleAllLayers) {
        color = visibleColorAt(
            artwork, p.x, p.y, [&](int k, int lx, int ly) { return effectPixel(artwork, k, lx, ly); });
    } else {
        if (!inRange) return;
        // The cel's own pixel under the canvas pixel: its position is taken off.
        const CelOrigin origin = CelOrigin::of(artwork, i);
        const std::int64_t lx = p.x - origin.x;
        const std::int64_t ly = p.y - origin.y;
        const auto fits = [](std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
        color = fits(lx) && fits(ly) ? artwork.pixel(artwork.layers[std::size_t(i)].id, int(lx), int(ly)) : PixelColor {};
    }

    const AppSettings& prefs = settings ? *settings : AppSettings::shared();
    if (!prefs.eyedropperSampleAlpha()) color.a = 255;
    if (context.modifierFlags.hasControl()) {
        if (onBackgroundColorPicked) onBackgroundColorPicked(color);
    } else if (onColorPicked) {
        onColorPicked(color);
    }
}

} // namespace ferno
