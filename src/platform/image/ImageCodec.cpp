/*
 * Picks a decoder by a file's content and hands it the bytes and limits unchanged. All three entry
 * points start from sniffImageFormat; TIFF, which the sniffer reports as other, is told apart by
 * looksLikeTiff. decodeAnimatedImage falls back on decodeImage for formats without animation and
 * wraps the picture as a single frame.
 */
#include "platform/image/ImageCodec.h"

#include "platform/image/FrameDelay.h"
#include "platform/image/GifCodec.h"
#include "platform/image/JpegCodec.h"
#include "platform/image/TiffCodec.h"
#include "platform/image/WebpCodec.h"

namespace ferno {

namespace {

[[noreturn]] void failUnrecognised()
{
    throw ImageCodingError(
        ImageCodingError::Kind::unrecognised, "The file is not a PNG, JPEG, GIF, WebP, BMP or TIFF image");
}

} // namespace

RgbaImage decodeImage(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits)
{
    switch (sniffImageFormat(bytes)) {
    case ImageFormat::png:
        return decodePng(bytes, limits);
    case ImageFormat::jpeg:
        return decodeJpeg(bytes, limits);
    case ImageFormat::gif:
        // The frame limit of 1 stops the decoder after the first frame, so a long animation costs
        // no more than a still picture.
        return std::move(decodeGif(bytes, limits, 1).frames.front().image);
    case ImageFormat::webp:
        return decodeWebp(bytes, limits);
    case ImageFormat::bmp:
        return decodeBmp(bytes, limits);
    case ImageFormat::other:
        // TIFF is told by its header here rather than by the sniffer, which
        // decides how a file's content opens.
        if (looksLikeTiff(bytes)) return decodeTiff(bytes, limits);
        break;
    }
    failUnrecognised();
}

AnimatedImage decodeAnimatedImage(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits)
{
    const ImageFormat format = sniffImageFormat(bytes);
    if (format == ImageFormat::gif) return decodeGif(bytes, limits);
    if (format == ImageFormat::webp) return decodeWebpAnimation(bytes, limits);
    if (format == ImageFormat::png) return decodeApng(bytes, limits);
    // TIFF also arrives as other and must pass on to decodeImage below.
    if (format == ImageFormat::other && !looksLikeTiff(bytes)) failUnrecognised();
    AnimatedImage result;
    RgbaImage image = decodeImage(bytes, limits);
    // The size is copied before the image is moved into the frame.
    result.width = image.width;
    result.height = image.height;
    result.frames.push_back({std::move(image), defaultFrameDelaySeconds, {}});
    return result;
}

bool mayHoldAnimation(std::span<const std::uint8_t> bytes)
{
    switch (sniffImageFormat(bytes)) {
    // Answered without counting frames, so a GIF with a single picture gives true too.
    case ImageFormat::gif:
        return true;
    case ImageFormat::png:
        return isAnimatedPng(bytes);
    case ImageFormat::webp:
        return isAnimatedWebp(bytes);
    case ImageFormat::jpeg:
    case ImageFormat::bmp:
    case ImageFormat::other:
        break;
    }
    return false;
}

} // namespace ferno
