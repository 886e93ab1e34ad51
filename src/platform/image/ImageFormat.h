#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ferno {

enum class ImageFormat { png, jpeg, gif, webp, bmp, other };

// Recognises an image file by its first bytes, whatever its name says.
ImageFormat sniffImageFormat(std::span<const std::uint8_t> bytes);

// How opening a file treats its content: JPEG opens as a still picture; GIF,
// PNG and WebP as an animation (one that holds a single picture opens as a
// still one); everything else (BMP included) is read as a document file.
enum class ImageOpenRoute { stillImage, animatedImage, document };
ImageOpenRoute imageOpenRoute(ImageFormat format);

// "PNG", "JPEG", "GIF", "WebP", "BMP" or "other".
std::string_view imageFormatName(ImageFormat format);

} // namespace ferno
