#pragma once

// A strict reader of animated PNG files for tests: it checks every chunk's
// CRC, the chunk order (IHDR, acTL, then fcTL before each frame's data),
// the sequence numbers (0, 1, 2... over fcTL and fdAT) and that acTL's
// frame count matches, and decodes each frame by rebuilding a plain PNG of
// its data (with the file's palette, if any) for libpng's own reader. Throws std::runtime_error on any breach.

#include "platform/image/RgbaImage.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ferno::apngtest {

struct ApngFrameRecord {
    RgbaImage image;
    std::uint32_t width = 0, height = 0, x = 0, y = 0;
    std::uint16_t delayNumerator = 0, delayDenominator = 0;
    std::uint8_t dispose = 0, blend = 0;
};

struct ApngRecord {
    std::uint32_t numFrames = 0;
    std::uint32_t numPlays = 0;
    std::vector<ApngFrameRecord> frames;
};

ApngRecord readApng(std::span<const std::uint8_t> bytes);

} // namespace ferno::apngtest
