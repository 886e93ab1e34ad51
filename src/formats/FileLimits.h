#pragma once

// Bounds that the readers of the editor's document files hold every file to,
// so a small hostile file cannot make them allocate or work without bound.
// The writers refuse documents beyond them, so every file written opens again.

#include <cstddef>
#include <cstdint>

namespace ferno::fileLimits {

// Pixels in all pictures of one document together (cels, tiles, layers):
// 2048 x 2048 pixels in 8192 cels. A picture whose tiles are empty costs
// address space but little memory; this bounds both.
inline constexpr std::int64_t maxTotalPixelCount = std::int64_t(1) << 35;

// Frames of one document. A frame index in a file creates every frame
// before it, so the index is bounded as well.
inline constexpr std::int64_t maxFrameCount = 100000;

// Bytes of the decompressed content of one artwork file.
inline constexpr std::size_t maxArtworkStreamBytes = std::size_t(1) << 32;

} // namespace ferno::fileLimits
