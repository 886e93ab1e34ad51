#pragma once

#include <cstdint>
#include <vector>

namespace ferno {

// One rectangle of one cel image, before (undo side) or after (redo side) a
// pixel change. `pixels` holds boundsWidth x boundsHeight RGBA pixels, rows
// from the top without padding; a delta whose byte count does not match is
// never written back.
struct BoundingBoxDelta {
    std::int64_t boundsX = 0;
    std::int64_t boundsY = 0;
    std::int64_t boundsWidth = 0;
    std::int64_t boundsHeight = 0;
    std::vector<std::uint8_t> pixels;
    std::int64_t layerIndex = 0;
    std::int64_t frameIndex = 0;

    // Whether pixels holds exactly width x height x 4 bytes (checked arithmetic).
    bool hasConsistentPixelCount() const;

    friend bool operator==(const BoundingBoxDelta&, const BoundingBoxDelta&) = default;
};

} // namespace ferno
