#pragma once

// What a merge puts into the layer that takes the merged layers: in each
// frame, the chosen layers drawn alone, exactly as the canvas draws them
// (cel position, opacity, blend mode, mask, effects baked, text drawn), over
// nothing, at the canvas size. A layer showing that picture at full opacity
// in normal mode looks as the merged layers did over the layers below them
// (for normal and other modes that compose over what is opaque).
//
// With a plain base, the layer the others merge into is drawn as its own
// picture instead (normal mode, full opacity; position, mask and effects
// still as the canvas draws them): the picture for a merged layer that
// keeps the base's blend mode and opacity.

#include "model/Artwork.h"
#include "render/EffectBakeCache.h"

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

namespace ferno {

class MergedPicture {
public:
    // `drawn`: the layers to draw, each whether it is shown or not (and
    // whatever its groups); mask layers named by them still mask them.
    MergedPicture(const Artwork& artwork, const std::vector<Uuid>& drawn, std::optional<Uuid> plainBase = std::nullopt);

    // Whether a drawn layer has anything in the frame: a cel, or its text.
    bool hasContent(int frameIndex) const;
    // The frame's picture: width x height x 4 straight-alpha RGBA bytes,
    // rows from the top; empty for a canvas without pixels.
    std::vector<std::uint8_t> frame(int frameIndex);

private:
    Artwork shown_; // the artwork with the drawn layers shown, at the top level
    std::unordered_set<Uuid> drawn_;
    EffectBakeCache bakes_;
};

} // namespace ferno
