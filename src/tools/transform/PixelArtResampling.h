#pragma once

// Resamplers that keep pixel art crisp: every colour of a result is a colour
// of the input, nothing is blended. Images are RGBA, four bytes a pixel,
// row-major from the top. All of them split their rows over the cores.

#include "platform/image/RgbaImage.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ferno {

// True for an image without pixels (a side below 1).
inline bool isEmptyImage(const RgbaImage& image)
{
    return image.width < 1 || image.height < 1;
}

// The Scale2x (EPX) doubling: w x h becomes 2w x 2h; neighbours outside the
// image repeat the edge pixel. Pixels must hold 4 * width * height bytes.
RgbaImage scale2xImage(std::span<const std::uint8_t> pixels, int width, int height);

// Rotates (radians, clockwise on screen as y grows downwards) and scales an
// image the RotSprite way: three Scale2x doublings, nearest sampling of the
// eightfold image turned about its centre, then each 8 x 8 block reduced to
// its most frequent opaque colour (on a tie the colour that first reached
// the count wins). A negative scale mirrors that axis. Empty result for an
// empty input or a result that rounds below one pixel.
//
// The rotated eightfold image is never stored: each block of the reduction
// samples it where it needs it. The eightfold source is, so inputs above
// rotSpriteMaxPixels are refused (rotSpriteFits says so) and give the empty
// result.
RgbaImage rotSpriteTransform(
    std::span<const std::uint8_t> pixels, int width, int height, double angle, double scaleX, double scaleY);

// 1024 x 1024: the eightfold copy then takes 256 MiB.
inline constexpr std::int64_t rotSpriteMaxPixels = 1024 * 1024;
inline bool rotSpriteFits(int width, int height)
{
    return width > 0 && height > 0 && std::int64_t(width) * height <= rotSpriteMaxPixels;
}

// The majority rule of one block, exposed for its tests: the most frequent
// colour among the opaque entries, the first to reach the top count on a
// tie, 0 (transparent black) when none is opaque. At most 64 distinct
// colours are counted.
std::uint32_t majorityColor(std::span<const std::uint32_t> block);

} // namespace ferno
