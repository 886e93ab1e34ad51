#pragma once

// Animated PNG from straight RGBA frames, each coded as FrameChanges finds
// it: the rectangle that changed, the frame before cleared first and the
// new one drawn over where that is exact and smaller. An animation of at
// most 256 colours (transparent black among them) is written with one
// palette for all its frames, a byte a pixel. Until finish() the frames
// are kept coded (the file's palette is complete only then); past 256
// colours those kept so far are coded again as RGBA.

#include "export/FrameChanges.h"
#include "platform/image/ApngEncoder.h"

#include <cstdint>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ferno {

class ApngAnimationEncoder {
public:
    // numPlays as ApngWriter takes it. Throws ImageCodingError for a size
    // below 1.
    ApngAnimationEncoder(int width, int height, std::uint32_t numPlays);

    // width x height straight RGBA pixels; fully transparent pixels all show
    // alike, and are written as transparent black. Throws ImageCodingError.
    void addFrame(std::span<const std::uint8_t> rgba, std::pair<std::uint16_t, std::uint16_t> delay);
    std::vector<std::uint8_t> finish();

private:
    struct Pending {
        ApngRegion region;
        std::pair<std::uint16_t, std::uint16_t> delay;
        bool clearBefore; // the frame before is cleared first
        std::vector<std::uint8_t> png; // coded with the palette's first paletteSize colours
        std::size_t paletteSize;
    };
    void put(const std::vector<std::uint32_t>& pixels, const ApngRegion& region,
        std::pair<std::uint16_t, std::uint16_t> delay, bool clearBefore);

    ApngWriter writer_;
    FrameChanges changes_;
    // While the colours fit one palette: it, each colour's index, and the
    // frames so far as indices.
    bool indexing_ = true;
    std::vector<std::uint32_t> palette_;
    std::unordered_map<std::uint32_t, std::uint8_t> paletteIndex_;
    std::vector<Pending> pending_;
};

} // namespace ferno
