#pragma once

// The image-coding layer: decoding of PNG, JPEG, GIF, WebP, BMP and TIFF
// files into straight-alpha RGBA, and encoding of PNG and BMP. Every decoder
// checks the sizes a file declares against ImageDecodeLimits before it
// allocates, and reports every failure as ImageCodingError.

#include "platform/image/ApngCodec.h"
#include "platform/image/BmpCodec.h"
#include "platform/image/ExifOrientation.h"
#include "platform/image/FrameDelay.h"
#include "platform/image/GifCodec.h"
#include "platform/image/ImageCodingError.h"
#include "platform/image/ImageFormat.h"
#include "platform/image/ImageLimits.h"
#include "platform/image/JpegCodec.h"
#include "platform/image/PngCodec.h"
#include "platform/image/RgbaImage.h"
#include "platform/image/WebpCodec.h"

#include <cstdint>
#include <span>

namespace ferno {

// Decodes the picture of an image file of any supported format, chosen by
// its content: upright by its Exif orientation (JPEG, and PNG and WebP with
// Exif data); the first frame of a GIF on its logical screen, the first
// frame of an animated WebP on its canvas and the first page of a TIFF.
// Throws ImageCodingError (unrecognised for other content).
RgbaImage decodeImage(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits = {});

// Decodes every frame of an animated GIF, PNG or WebP, each at the full
// canvas size with its delay; any other supported file gives one frame with
// the default delay of 0.1 s, upright. Throws ImageCodingError.
AnimatedImage decodeAnimatedImage(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits = {});

// False when the file surely holds one picture at most: a PNG without an
// acTL of two frames or more, a WebP without an animation, any other format
// but GIF. Reads headers only, so a still picture is not decoded twice.
bool mayHoldAnimation(std::span<const std::uint8_t> bytes);

} // namespace ferno
