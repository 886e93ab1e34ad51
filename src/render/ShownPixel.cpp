/*
 * Builds the active frame's layer stack once and answers pixel queries from it. The two free
 * functions check the canvas bounds, then make a ShownPixels for a single reading; a caller with
 * many pixels to read keeps one instead and pays for the stack once.
 */
#include "render/ShownPixel.h"

namespace ferno {

namespace {

PixelColor colorOf(const std::array<std::uint8_t, 4>& p)
{
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

ShownPixels::ShownPixels(const Artwork& artwork, EffectBakeCache* bakes)
    : stack_(buildLayerStack(artwork, artwork.activeFrameIndex, bakes))
    , options_ {.drawReferenceLayers = true}
{
    const auto& bg = artwork.backgroundColor;
    // With fewer than four components, the options keep their default background.
    if (bg.size() >= 4) options_.background = {bg[0], bg[1], bg[2], bg[3]};
    layerIds_.reserve(artwork.layers.size());
    // Ids in the artwork's list order let layerPixel() turn a layer index into a stack entry
    // without the artwork.
    for (const ArtworkLayer& layer : artwork.layers) layerIds_.push_back(layer.id);
}

ShownPixel ShownPixels::at(int x, int y, std::size_t maxLayers) const
{
    ShownPixel out;
    if (x < 0 || y < 0 || x >= stack_.width || y >= stack_.height) return out;
    out.color = colorOf(compositePixel(stack_, x, y, options_));
    for (const LayerStackEntry* e : entriesPaintingAt(stack_, x, y, maxLayers, options_)) out.layerIds.push_back(e->id);
    return out;
}

PixelColor ShownPixels::layerPixel(int layerIndex, int x, int y) const
{
    if (layerIndex < 0 || std::size_t(layerIndex) >= layerIds_.size()) return {};
    if (x < 0 || y < 0 || x >= stack_.width || y >= stack_.height) return {};
    const LayerStackEntry* e = stack_.entry(layerIds_[std::size_t(layerIndex)]);
    // A layer with no entry in the stack reads as transparent.
    return e ? colorOf(entryPixel(stack_, *e, x, y)) : PixelColor {};
}

ShownPixel shownPixelAt(const Artwork& artwork, int x, int y, EffectBakeCache* bakes, std::size_t maxLayers)
{
    // Checked before the stack is built, so a point off the canvas costs nothing.
    if (x < 0 || y < 0 || x >= artwork.width || y >= artwork.height) return {};
    return ShownPixels(artwork, bakes).at(x, y, maxLayers);
}

PixelColor layerPixelAt(const Artwork& artwork, int layerIndex, int x, int y, EffectBakeCache* bakes)
{
    if (x < 0 || y < 0 || x >= artwork.width || y >= artwork.height) return {};
    return ShownPixels(artwork, bakes).layerPixel(layerIndex, x, y);
}

} // namespace ferno
