/*
 * Chooses the pencil's tip offsets and applies one stamp at a time, sent to the tilemap helper or
 * to the layer's pixels depending on the active layer.
 */
#include "tools/PencilTool.h"

namespace ferno {

TipOffsets PencilTool::tipAtSize(int s) const
{
    if (shape != BrushShape::custom) return shapeTipOffsets(shape, s);
    // Without a mask a custom tip is the full square.
    if (!customPixels || customWidth < 1 || customHeight < 1) return canvasAlignedSquare(std::max(s, 1));
    TipOffsets tip = customStampOffsets(*customPixels, customWidth, customHeight, s);
    // An empty stamp falls back to the single centre offset, so the dab still has a pixel to
    // paint.
    if (tip.empty()) tip = {{0, 0}};
    return tip;
}

TipOffsets PencilTool::scaledStampOffsets(int s) const
{
    if (s <= 1) return {{0, 0}};
    return tipAtSize(shape == BrushShape::custom ? size : s);
}

void PencilTool::stampDab(std::int64_t x, std::int64_t y, Artwork& artwork, const ToolContext& context, int copy)
{
    const int layerIndex = context.activeLayerIndex;
    if (layerIndex < 0) return;
    if (const ArtworkLayer* layer = context.activeLayer(); layer && layer->isTilemap) {
        tilemapHelper_.drawPixels(x, y, stampOffsets(), artwork, context);
        return;
    }
    if (!hasLayer(artwork, layerIndex)) return;
    // Corner removal runs before the new dab is written, and only at size 1, the one-pixel stroke
    // it is meant for.
    if (pixelPerfectMode && size == 1) removeLiveCorner(x, y, copy, artwork, layerIndex);
    writeTipDab(x, y, artwork, context, copy);
}

} // namespace ferno
