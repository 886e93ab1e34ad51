/*
 * Reads or clears the active layer's pixels under the selection. The selection is in canvas
 * coordinates and pixels are addressed in cel coordinates, so both paths intersect the selection's
 * box with the cel's rectangle, test each pixel with contains, and subtract the cel origin.
 * Clearing works on a copy of the artwork, which clearSelectedPixels then hands to updateArtwork.
 */
#include "tools/SelectionPixels.h"

#include "model/Artwork.h"
#include "model/DocumentLimits.h"
#include "model/PixelWrite.h"
#include "tools/CelOrigin.h"
#include "tools/ToolContext.h"

#include <algorithm>

namespace ferno {

namespace {

const ArtworkLayer* layerAt(const Artwork& artwork, int index)
{
    if (index < 0 || std::size_t(index) >= artwork.layers.size()) return nullptr;
    return &artwork.layers[std::size_t(index)];
}

} // namespace

std::optional<std::vector<std::uint8_t>> copySelectedPixels(const ToolContext& context)
{
    const Artwork& artwork = context.artwork;
    const ArtworkLayer* layer = layerAt(artwork, context.activeLayerIndex);
    if (!artwork.selection || !layer) return std::nullopt;
    const Selection& selection = *artwork.selection;
    // A negative size counts as 0 and leads to an empty block, not to none.
    const std::int64_t w = std::max<std::int64_t>(selection.integerWidth(), 0);
    const std::int64_t h = std::max<std::int64_t>(selection.integerHeight(), 0);
    // A selection read from a file may claim any size; no block larger than
    // a document can hold is made.
    if (w > maxDocumentSide || h > maxDocumentSide) return std::nullopt;
    // Starts fully transparent, so the pixels skipped below, outside the cel or the selection,
    // need no write.
    std::vector<std::uint8_t> block(std::size_t(w) * std::size_t(h) * 4, 0);
    const std::int64_t left = selection.left();
    const std::int64_t top = selection.top();
    // The cel lies at its position on the canvas; outside the layer every
    // pixel reads transparent, so only its part is visited.
    const CelOrigin cel = CelOrigin::of(artwork, context.activeLayerIndex);
    // The end is exclusive. A selection from x 2 with width 10 over a cel at x 5 with width 4
    // gives x0 = 5 and x1 = 9, so columns 5 to 8 are visited. Without an overlap x1 is not above
    // x0 and the loops don't run.
    const std::int64_t x0 = std::max<std::int64_t>(left, cel.x), x1 = std::min<std::int64_t>(left + w, cel.x + layer->width);
    const std::int64_t y0 = std::max<std::int64_t>(top, cel.y), y1 = std::min<std::int64_t>(top + h, cel.y + layer->height);
    for (std::int64_t y = y0; y < y1; ++y)
        for (std::int64_t x = x0; x < x1; ++x) {
            if (!selection.contains(x, y)) continue;
            const PixelColor c = artwork.pixel(layer->id, int(x - cel.x), int(y - cel.y));
            // The block is addressed from the selection's corner, not the cel's. With left 2, top
            // 0 and w 10, canvas pixel (5, 1) goes to byte (1 * 10 + 3) * 4 = 52.
            std::uint8_t* p = block.data() + (std::size_t(y - top) * std::size_t(w) + std::size_t(x - left)) * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    return block;
}

std::optional<Artwork> artworkWithSelectedPixelsCleared(const Artwork& artwork, int layerIndex)
{
    const ArtworkLayer* layer = layerAt(artwork, layerIndex);
    if (!artwork.selection || !layer) return std::nullopt;
    const Selection& selection = *artwork.selection;
    // Canvas pixels, written at their place in the cel.
    const CelOrigin cel = CelOrigin::of(artwork, layerIndex);
    // The same exclusive-end overlap as in copySelectedPixels, which keeps the batch's cel
    // coordinates inside the layer.
    const std::int64_t x0 = std::max<std::int64_t>(selection.left(), cel.x);
    const std::int64_t y0 = std::max<std::int64_t>(selection.top(), cel.y);
    const std::int64_t x1 = std::min<std::int64_t>(selection.left() + selection.integerWidth(), cel.x + layer->width);
    const std::int64_t y1 = std::min<std::int64_t>(selection.top() + selection.integerHeight(), cel.y + layer->height);
    std::vector<PixelWrite> batch;
    for (std::int64_t y = y0; y < y1; ++y)
        for (std::int64_t x = x0; x < x1; ++x)
            if (selection.contains(x, y))
                batch.push_back({int(x - cel.x), int(y - cel.y), PixelColor {0, 0, 0, 0}});
    Artwork result = artwork;
    // One write for the whole batch: linked cels take the result once.
    if (!batch.empty()) result.setPixels(layerIndex, batch);
    // A selection that touches no pixel of the layer still gives a copy, unchanged; none is kept
    // for a missing selection or layer.
    return result;
}

bool clearSelectedPixels(const ToolContext& context)
{
    auto cleared = artworkWithSelectedPixelsCleared(context.artwork, context.activeLayerIndex);
    // A context without updateArtwork also gives false, and the cleared copy is dropped.
    if (!cleared || !context.updateArtwork) return false;
    context.updateArtwork(std::move(*cleared));
    return true;
}

} // namespace ferno
