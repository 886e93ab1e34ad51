#pragma once

// Whether a filter that rewrites the active cel's pixels (Invert Colors,
// Normal Map) has pixels to rewrite: the menus disable it with the reason,
// and the command refuses with the same words.

#include <optional>
#include <string>

namespace ferno {

struct Artwork;

// Why a group takes no painting and no filter.
inline constexpr const char* groupHasNoPixels = "A group has no pixels of its own: choose one of its layers";

// None when the layer's cel in the active frame has a picture.
std::optional<std::string> pixelFilterRefusal(const Artwork& artwork, int layerIndex);

} // namespace ferno
