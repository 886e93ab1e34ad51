#pragma once

// The caller's byte budget, checked by every decoder before it allocates
// (checkImageSize calls it for the picture's own bytes): a tiny file may
// declare a picture far larger than the caller's use allows.

#include "platform/image/ImageLimits.h"

#include <cstdint>

namespace ferno {

// Throws ImageCodingError (tooLarge) when width x height RGBA pixels and
// `extraBytes` (a decoder's own working memory) together pass maxTotalBytes.
void checkImageBytes(std::int64_t width, std::int64_t height, std::uint64_t extraBytes, const ImageDecodeLimits& limits);

} // namespace ferno
