#pragma once

// The pixels of the active layer under the selection: copied out as one
// block of the selection's bounding box, or cleared in place. Both address
// the cel of the context's active layer in the active frame and leave the
// selection itself as it is. Neither records an undo step; their callers do.

#include <cstdint>
#include <optional>
#include <vector>

namespace ferno {

struct Artwork;
struct ToolContext;

// RGBA bytes (4 a pixel, row by row) of the selection's bounding box (its
// integer width x height); pixels outside the selection are 0. None without
// a selection or when the active layer index names no layer.
std::optional<std::vector<std::uint8_t>> copySelectedPixels(const ToolContext& context);

// The artwork with every selected pixel of the active layer made transparent
// (the cel is made when missing and a selected pixel lies on the layer), or
// none without a selection or when the layer index names no layer. Only
// pixels inside the layer are visited.
std::optional<Artwork> artworkWithSelectedPixelsCleared(const Artwork& artwork, int layerIndex);

// Clears the selected pixels and hands the artwork to the context's
// updateArtwork once; false (nothing handed over) when there is nothing to clear.
bool clearSelectedPixels(const ToolContext& context);

} // namespace ferno
