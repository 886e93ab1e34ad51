/*
 * Encodes raw RGBA pixels as PNG or BMP through the platform codec, giving nothing when the codec
 * refuses or memory runs out.
 */
#include "formats/ImageExporter.h"

#include "platform/image/ImageCodec.h"

#include <new>

namespace ferno {

namespace {

template <typename Encode> std::optional<std::vector<std::uint8_t>> encodeOrNothing(Encode encode)
{
    // An exception of any other type still reaches the caller.
    try {
        return encode();
    } catch (const ImageCodingError&) {
    } catch (const std::bad_alloc&) {
    }
    // Reached only through the empty handlers above, since success returns inside the try.
    return std::nullopt;
}

} // namespace

std::optional<std::vector<std::uint8_t>> ImageExporter::pngData(
    std::span<const std::uint8_t> pixels, int width, int height)
{
    return encodeOrNothing([&] { return encodePng(pixels, width, height); });
}

std::optional<std::vector<std::uint8_t>> ImageExporter::bmpData(
    std::span<const std::uint8_t> pixels, int width, int height)
{
    return encodeOrNothing([&] { return encodeBmp(pixels, width, height); });
}

} // namespace ferno
