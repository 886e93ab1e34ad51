/*
 * Holds the checks that decoders run on declared sizes before they allocate, and the cancel test
 * they make along the way. checkImageSize joins two of them in a fixed order: the sides first,
 * then the byte budget, so the byte count is worked out from sides already within limits.
 */
#include "platform/image/ImageLimits.h"

#include "platform/image/ImageBudget.h"

#include "platform/image/ImageCodingError.h"
#include "platform/image/RgbaImage.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace ferno {

std::string decimalText(std::int64_t value)
{
    // The longest value, the least 64-bit number, takes 20 characters with its sign. to_chars
    // writes no terminating zero, so the length comes from result.ptr.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void checkImageSize(std::int64_t width, std::int64_t height, const ImageDecodeLimits& limits)
{
    checkImageSides(width, height, limits);
    // The caller's byte budget holds before the picture is allocated: a tiny
    // file may declare a picture far larger than its use allows.
    checkImageBytes(width, height, 0, limits);
}

void throwIfCancelled(const ImageDecodeLimits& limits)
{
    // An empty function means no cancel; calling it would throw std::bad_function_call, so it is
    // tested first.
    if (limits.cancelled && limits.cancelled())
        throw ImageCodingError(ImageCodingError::Kind::cancelled, "Decoding the image was cancelled");
}

void checkImageSides(std::int64_t width, std::int64_t height, const ImageDecodeLimits& limits)
{
    if (width < 1 || height < 1) {
        throw ImageCodingError(ImageCodingError::Kind::corrupt,
            "The image has no pixels (" + decimalText(width) + "x" + decimalText(height) + ")");
    }
    // The limit itself is allowed: by default 8192 passes and 8193 does not.
    if (width > limits.maxDimension || height > limits.maxDimension) {
        throw ImageCodingError(ImageCodingError::Kind::tooLarge,
            "Image too large (" + decimalText(width) + "x" + decimalText(height) + "). Maximum dimension is "
                + decimalText(limits.maxDimension));
    }
}

void checkImageBytes(std::int64_t width, std::int64_t height, std::uint64_t extraBytes, const ImageDecodeLimits& limits)
{
    // Negative sides count as 0, since the cast would turn them into huge numbers. For example,
    // 8192x8192 makes 256 MiB at 4 bytes a pixel.
    const std::uint64_t pixels = std::uint64_t(std::max<std::int64_t>(width, 0)) * std::uint64_t(std::max<std::int64_t>(height, 0));
    const std::uint64_t bytes = pixels * 4 + extraBytes;
    if (bytes > limits.maxTotalBytes) {
        throw ImageCodingError(ImageCodingError::Kind::tooLarge,
            "Image too large (" + decimalText(width) + "x" + decimalText(height) + "): it needs "
                + decimalText(std::int64_t(bytes >> 20)) + " MB, more than the "
                + decimalText(std::int64_t(limits.maxTotalBytes >> 20)) + " MB allowed here");
    }
}

std::optional<std::size_t> checkedRgbaByteCount(std::int64_t width, std::int64_t height)
{
    if (width < 0 || height < 0) return std::nullopt;
    constexpr auto maxBytes = std::numeric_limits<std::size_t>::max();
    const auto w = static_cast<std::uint64_t>(width);
    const auto h = static_cast<std::uint64_t>(height);
    // Dividing the maximum avoids a product that could wrap: with a 32-bit size_t and a width of
    // 65536, heights up to 16383 pass. A width of 0 skips the division and gives 0 bytes, not
    // nullopt.
    if (w != 0 && h > maxBytes / 4 / w) return std::nullopt;
    return static_cast<std::size_t>(w * h * 4);
}

} // namespace ferno
