#pragma once

#include "platform/image/RgbaImage.h"

#include <cstdint>
#include <span>

namespace ferno {

// The orientation tag (0x0112) of the first image directory of Exif data:
// TIFF-structured bytes ("II*\0" or "MM\0*"), optionally led by "Exif\0\0" as
// in a JPEG APP1 segment. Gives 1 when the data is absent, malformed or holds
// a value outside 1...8.
int exifOrientation(std::span<const std::uint8_t> exif);

// Turns a picture stored with the given Exif orientation upright, with the
// standard mapping of each value:
//   1 as stored, 2 mirrored left-right, 3 turned 180 degrees, 4 mirrored
//   top-bottom, 5 transposed (mirrored across the main diagonal), 6 turned
//   90 degrees clockwise, 7 transversed (mirrored across the other diagonal),
//   8 turned 90 degrees counter-clockwise.
// Values 5 to 8 swap width and height; any other value leaves the picture as
// stored.
RgbaImage applyExifOrientation(RgbaImage image, int orientation);

} // namespace ferno
