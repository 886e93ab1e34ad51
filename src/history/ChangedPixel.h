#pragma once

#include "model/PixelColor.h"

namespace ferno {

// One pixel a stroke or shape changed, in the cel image's coordinates. When
// a list names a pixel twice, undo restores the earliest record's old colour
// (the pixel as it was before the whole change); the image itself holds the
// final colour.
struct ChangedPixel {
    int x = 0;
    int y = 0;
    PixelColor oldColor;
    PixelColor newColor;
};

} // namespace ferno
