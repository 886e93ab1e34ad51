#pragma once

#include "model/PixelColor.h"

namespace ferno {

// One entry of a pixel batch, in cel coordinates.
struct PixelWrite {
    int x = 0;
    int y = 0;
    PixelColor color;
    friend bool operator==(const PixelWrite&, const PixelWrite&) = default;
};

} // namespace ferno
