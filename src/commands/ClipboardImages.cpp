/*
 * Turns a picture into PNG or TIFF bytes; an empty size gives no PNG, and a TIFF coding error
 * becomes nullopt.
 */
#include "commands/ClipboardImages.h"

#include "formats/ImageExporter.h"
#include "platform/image/ImageCodingError.h"
#include "platform/image/TiffCodec.h"

namespace ferno {

std::optional<std::vector<std::uint8_t>> encodeClipboardPng(const RgbaImage& image)
{
    if (image.width < 1 || image.height < 1) return std::nullopt;
    return ImageExporter::pngData(image.pixels, image.width, image.height);
}

std::optional<std::vector<std::uint8_t>> encodeClipboardTiff(const RgbaImage& image)
{
    // Other exceptions, such as std::bad_alloc, still reach the caller.
    try {
        return encodeTiff(image);
    } catch (const ImageCodingError&) {
        return std::nullopt;
    }
}

} // namespace ferno
