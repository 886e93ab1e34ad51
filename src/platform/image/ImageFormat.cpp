/*
 * Tells image formats apart by their leading bytes and maps each format to the way it opens and to
 * its display name. The sniffer reads a few header bytes only, so a recognised file may still fail
 * to decode.
 */
#include "platform/image/ImageFormat.h"

#include <algorithm>
#include <cstring>

namespace ferno {

namespace {

bool startsWith(std::span<const std::uint8_t> bytes, std::string_view magic, std::size_t offset = 0)
{
    // The length test comes first, so short or empty input gives false without reading past its
    // end. The cast matters where char is signed: 0x89 would otherwise compare as a negative
    // number.
    return bytes.size() >= offset + magic.size()
        && std::equal(magic.begin(), magic.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
            [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

std::uint32_t readLE32(std::span<const std::uint8_t> b, std::size_t at)
{
    // Low byte first, as BMP stores it: 28 00 00 00 reads as 40. The caller makes sure that four
    // bytes exist at the offset.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

} // namespace

ImageFormat sniffImageFormat(std::span<const std::uint8_t> bytes)
{
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) return ImageFormat::png;
    if (startsWith(bytes, "\xff\xd8\xff")) return ImageFormat::jpeg;
    if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a")) return ImageFormat::gif;
    // Bytes 4 to 7 hold the RIFF size, which varies, so they are skipped.
    if (startsWith(bytes, "RIFF") && startsWith(bytes, "WEBP", 8)) return ImageFormat::webp;
    // "BM" alone is too weak a signature: require a known header size as well.
    if (startsWith(bytes, "BM") && bytes.size() >= 18) {
        // The header size follows the 14-byte file header, hence the 18 bytes required above.
        switch (readLE32(bytes, 14)) {
        case 12:
        case 16:
        case 40:
        case 52:
        case 56:
        case 64:
        case 108:
        case 124:
            return ImageFormat::bmp;
        default:
            break;
        }
    }
    return ImageFormat::other;
}

ImageOpenRoute imageOpenRoute(ImageFormat format)
{
    switch (format) {
    case ImageFormat::jpeg:
        return ImageOpenRoute::stillImage;
    case ImageFormat::png:
    case ImageFormat::gif:
    case ImageFormat::webp:
        return ImageOpenRoute::animatedImage;
    case ImageFormat::bmp:
    case ImageFormat::other:
        break;
    }
    return ImageOpenRoute::document;
}

std::string_view imageFormatName(ImageFormat format)
{
    switch (format) {
    case ImageFormat::png:
        return "PNG";
    case ImageFormat::jpeg:
        return "JPEG";
    case ImageFormat::gif:
        return "GIF";
    case ImageFormat::webp:
        return "WebP";
    case ImageFormat::bmp:
        return "BMP";
    case ImageFormat::other:
        break;
    }
    return "other";
}

} // namespace ferno
