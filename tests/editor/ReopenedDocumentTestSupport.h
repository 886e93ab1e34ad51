#pragma once

// The small painted document and the stored form that the tests of saved
// and reopened histories compare.

#include "formats/ArtworkFileCodec.h"
#include "history/ArtworkDiff.h"
#include "model/Artwork.h"

#include <string>

namespace ferno::editortest {

// 16 x 12, two layers, the lower painted in a block, the upper with a dot.
inline Artwork paintedArtwork()
{
    Artwork artwork = Artwork::make(16, 12);
    artwork.addLayer();
    for (int y = 2; y < 6; ++y)
        for (int x = 3; x < 9; ++x) artwork.setPixel(0, x, y, {200, 40, 10, 255});
    artwork.setPixel(1, 5, 5, {0, 0, 255, 255});
    artwork.activeLayerIndex = 1;
    return artwork;
}

// The document as stored, but for its id, which each opening gives anew,
// and with each picture as what it holds: a step's undo may give back the
// same pixels held otherwise (an emptied cel as a flat block of zeros).
inline std::string stored(const Artwork& artwork)
{
    Json j = JsonCodec<Artwork>::write(artwork);
    j.erase("id");
    for (Json& frame : j.at("frames"))
        for (Json& cel : frame.at("traces"))
            if (cel.is_object() && cel.contains("image"))
                cel["image"] = artworkdiff::pictureDigest(JsonCodec<PixelBuffer>::read(cel["image"], "image"));
    return dumpJson(j);
}

} // namespace ferno::editortest
