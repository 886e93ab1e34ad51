#pragma once

// What a font file may make a reader build. Pixel fonts are small; these
// bounds are far above any real one and keep a hostile file from asking for
// huge or negative allocations or from placing glyphs absurdly far away.

#include "platform/image/ImageLimits.h"

#include <cstddef>

namespace ferno::fontlimits {

// Width and height of one glyph and the line height of a font, in font pixels.
inline constexpr int maxGlyphSide = 256;
// Offsets, baselines and other positions, in font pixels either way.
inline constexpr int maxCoordinate = 4096;
// Glyphs one font may define (Unicode's planes hold fewer assigned scalars).
inline constexpr std::size_t maxGlyphCount = 1u << 17;
// Packed bitmap bytes of all glyphs together: every scalar of the planes in
// use at 16 x 16 takes some 4 MB.
inline constexpr std::size_t maxBitmapBytes = std::size_t(16) << 20;
// Font files and manifests read whole.
inline constexpr std::size_t maxFileBytes = std::size_t(64) << 20;

// A font's page or sheet picture: large enough for any real font.
inline ImageDecodeLimits pageDecodeLimits()
{
    ImageDecodeLimits limits;
    limits.maxDimension = 4096;
    limits.maxTotalBytes = std::uint64_t(64) << 20;
    limits.maxFrames = 1;
    return limits;
}

} // namespace ferno::fontlimits
