#pragma once

// What a merge puts into the layer that takes the merged layers: in each
// frame, the chosen layers drawn alone, exactly as the canvas draws them
// (cel position, opacity, blend mode, mask, effects baked, text drawn), over
// nothing, at the canvas size. A layer showing that picture at full opacity
// in normal mode looks as the merged layers did over the layers below them
// (for normal and other modes that compose over what is opaque).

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
    MergedPicture(const Artwork& artwork, const std::vector<Uuid>& drawn);

    // Whether a drawn layer has anything in the frame: a cel, or its text.
    bool hasContent(int frameIndex) const;
    // The frame's picture: width x height x 4 straight-alpha RGBA bytes,
    // rows from the top; empty for a canvas without pixels.
    std::vector<std::uint8_t> frame(int frameIndex);

    // Whether the drawn layers paint the frame's pixel i (row-major): its
    // alpha in frame() is above 0. Made once per frame asked.
    std::vector<bool> painted(int frameIndex);

private:
    Artwork shown_; // the artwork with the drawn layers shown, at the top level
    std::unordered_set<Uuid> drawn_;
    EffectBakeCache bakes_;
};

// The layers below `layerIndex` as the canvas draws them in the frame (the
// ones it shows, with their masks, effects and modes), over nothing: what a
// layer at that index is drawn on.
std::vector<std::uint8_t> pictureBelow(const Artwork& artwork, int layerIndex, int frameIndex);

// Of layers to be merged (indices, bottom first; masks and groups are
// passed over), the first whose blend mode would draw otherwise merged:
// one other than Normal that paints, in some frame, where the layers
// before it in the list leave a pixel short of opaque and something below
// the lowest of them shows. Merged over nothing it would blend with less
// than it does on the canvas. None when every one of them draws merged as
// it does now, the lowest one included.
std::optional<int> layerBlendingPastMerge(const Artwork& artwork, const std::vector<int>& layers);

} // namespace ferno
