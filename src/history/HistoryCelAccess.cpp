/*
 * Looks up, creates and stores cels in the frames of an artwork. A whole-content replacement takes
 * a copy of the active cel, changes that copy and stores it back, and the storing step is what
 * carries the new picture to linked cels. Changing the copy alone leaves the artwork as it was.
 */
#include "history/HistoryCelAccess.h"

namespace ferno::historycel {

namespace {

bool inRange(std::int64_t index, std::size_t count)
{
    return index >= 0 && static_cast<std::uint64_t>(index) < count;
}

} // namespace

Trace* celAt(Artwork& artwork, std::int64_t layerIndex, std::int64_t frameIndex)
{
    if (!inRange(layerIndex, artwork.layers.size()) || !inRange(frameIndex, artwork.frames.size())) return nullptr;
    return artwork.frames[static_cast<std::size_t>(frameIndex)].trace(
        artwork.layers[static_cast<std::size_t>(layerIndex)].id);
}

Trace activeCel(Artwork& artwork, const Uuid& layerId)
{
    const auto layerIndex = artwork.layerIndex(layerId);
    if (!layerIndex || !inRange(artwork.activeFrameIndex, artwork.frames.size())) {
        // Also the answer when the active frame is out of range: a canvas-sized cel that belongs
        // to no frame.
        Trace cel;
        cel.image = PixelBuffer(artwork.width, artwork.height);
        return cel;
    }
    Frame& frame = artwork.frames[static_cast<std::size_t>(artwork.activeFrameIndex)];
    // Returned by value, so a caller's edits reach the frame only through setActiveCel.
    if (const Trace* existing = frame.trace(layerId)) return *existing;
    const ArtworkLayer& layer = artwork.layers[*layerIndex];
    Trace cel;
    cel.image = PixelBuffer(layer.width, layer.height);
    frame.traces[layerId] = cel;
    return cel;
}

void setActiveCel(Artwork& artwork, const Trace& cel, const Uuid& layerId)
{
    if (!inRange(artwork.activeFrameIndex, artwork.frames.size())) return;
    artwork.frames[static_cast<std::size_t>(artwork.activeFrameIndex)].traces[layerId] = cel;
    const auto layerIndex = artwork.layerIndex(layerId);
    if (!layerIndex || !artwork.layers[*layerIndex].isLinked || !cel.traceContentID) return;
    for (std::size_t f = 0; f < artwork.frames.size(); ++f) {
        if (static_cast<std::int64_t>(f) == artwork.activeFrameIndex) continue;
        Trace* other = artwork.frames[f].trace(layerId);
        if (!other || other->traceContentID != cel.traceContentID) continue;
        // The assignment below overwrites the whole record, id included, so the cel's own id is
        // set aside first.
        const Uuid keep = other->id;
        *other = cel;
        other->id = keep;
    }
}

void replaceActiveCelPixels(Artwork& artwork, std::int64_t layerIndex, std::span<const std::uint8_t> pixels)
{
    if (!inRange(layerIndex, artwork.layers.size())) return;
    const ArtworkLayer& layer = artwork.layers[static_cast<std::size_t>(layerIndex)];
    const Uuid layerId = layer.id;
    Trace cel = activeCel(artwork, layerId);
    std::size_t layerBytes = 0;
    try {
        layerBytes = PixelBuffer::byteCount(layer.width, layer.height);
    } catch (const std::length_error&) {
        layerBytes = 0;
    }
    const bool layerSized = cel.image.width() == layer.width && cel.image.height() == layer.height;
    // Content of exactly the layer's size gives a cel of another size the layer's size: for a 4 x
    // 4 layer, 64 bytes turn a 2 x 2 cel into a 4 x 4 one. Other content is copied into the cel at
    // its present size, and what does not fit is cut.
    if (pixels.size() == layerBytes && !layerSized) {
        cel.image = PixelBuffer(layer.width, layer.height, pixels);
    } else {
        auto target = cel.image.mutablePixels();
        const std::size_t n = std::min(target.size(), pixels.size());
        std::copy_n(pixels.begin(), n, target.begin());
        // Bytes the new content does not cover are cleared, not left over.
        std::fill(target.begin() + static_cast<std::ptrdiff_t>(n), target.end(), std::uint8_t(0));
        cel.image.remakeTilesFromPixels();
    }
    // Corners are inclusive, so this marks the whole image as changed.
    cel.image.includeInDirtyRect(PixelRect {0, 0, cel.image.width() - 1, cel.image.height() - 1});
    cel.image.advanceGeneration();
    setActiveCel(artwork, cel, layerId);
}

} // namespace ferno::historycel
