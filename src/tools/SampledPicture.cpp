/*
 * Renders the active frame to bytes, with flattenFrame for the whole picture or MergedPicture for
 * chosen layers, and wraps either result in a canvas-sized PixelBuffer through one shared size
 * check.
 */
#include "tools/SampledPicture.h"

#include "render/FlattenFrame.h"
#include "render/MergedPicture.h"

#include <algorithm>
#include <span>
#include <vector>

namespace ferno {

namespace {

PixelBuffer pictureOf(const Artwork& artwork, std::vector<std::uint8_t> bytes)
{
    const std::size_t expected = std::size_t(std::max(artwork.width, 0)) * std::size_t(std::max(artwork.height, 0)) * 4;
    // Bytes of the wrong length, such as the empty vector passed when no layer index is valid,
    // give a buffer made from the size alone. A 16 x 16 canvas needs exactly 1024 bytes.
    if (bytes.size() != expected || expected == 0) return PixelBuffer(std::max(artwork.width, 0), std::max(artwork.height, 0));
    return PixelBuffer(artwork.width, artwork.height, std::span<const std::uint8_t>(bytes));
}

} // namespace

PixelBuffer shownFramePicture(const Artwork& artwork)
{
    return pictureOf(artwork, flattenFrame(artwork.activeFrameIndex, artwork));
}

PixelBuffer layersFramePicture(const Artwork& artwork, const std::set<int>& layerIndices)
{
    std::vector<Uuid> drawn;
    for (const int i : layerIndices)
        if (i >= 0 && std::size_t(i) < artwork.layers.size()) drawn.push_back(artwork.layers[std::size_t(i)].id);
    if (drawn.empty()) return pictureOf(artwork, {});
    MergedPicture merged(artwork, drawn);
    return pictureOf(artwork, merged.frame(artwork.activeFrameIndex));
}

} // namespace ferno
