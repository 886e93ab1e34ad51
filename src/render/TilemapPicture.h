#pragma once

// A tilemap cel drawn as one picture from its grid and its tileset's tiles,
// for what works on pixels (the layer's effects). The same grid over the
// same tiles gives the same picture, so that caches keyed on a picture's
// identity keep their bakes while the tilemap is unchanged.

#include "model/Artwork.h"

#include <optional>

namespace ferno {

// The picture of `layer`'s cel: its grid's cells of the layer's tile size,
// drawn from the tileset the layer names; none for a cel without a grid or
// a layer without a tileset or a tile size.
std::optional<PixelBuffer> tilemapPicture(const Artwork& artwork, const ArtworkLayer& layer, const Trace& cel);

} // namespace ferno
