#pragma once

// The whole-pixel position of a layer's active cel: its stored position
// truncated toward zero. A position from a damaged file can be huge or not a
// number; it is clamped so that the pixel arithmetic of the tools stays
// defined (such a cel lies far off the canvas either way).

#include "model/Artwork.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ferno {

struct CelOrigin {
    std::int64_t x = 0;
    std::int64_t y = 0;

    static std::int64_t truncated(double v)
    {
        constexpr double limit = double(std::int64_t(1) << 30);
        if (!std::isfinite(v)) return 0;
        return std::int64_t(std::clamp(v, -limit, limit));
    }
    static CelOrigin of(const Artwork& artwork, int layerIndex)
    {
        const Point p = artwork.activeCelPosition(layerIndex);
        return {truncated(p.x), truncated(p.y)};
    }
};

} // namespace ferno
