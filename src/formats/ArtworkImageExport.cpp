/*
 * Draws one frame into a pixel array and passes it with the canvas size to the chosen encoder,
 * checking the size before any memory is taken.
 */
#include "formats/ArtworkImageExport.h"

#include "render/FlattenFrame.h"
#include "formats/ImageExporter.h"

#include <new>
#include <stdexcept>

namespace ferno {

std::optional<std::vector<std::uint8_t>> exportFrameImage(const Artwork& artwork, int frameIndex, StillImageType type)
{
    if (artwork.width < 1 || artwork.height < 1) return std::nullopt;
    std::vector<std::uint8_t> pixels;
    try {
        // Running out of memory, or a length no vector can have, ends as an empty result.
        pixels = flattenFrame(frameIndex, artwork);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
    switch (type) {
    case StillImageType::png:
        return ImageExporter::pngData(pixels, artwork.width, artwork.height);
    case StillImageType::bmp:
        return ImageExporter::bmpData(pixels, artwork.width, artwork.height);
    }
    return std::nullopt;
}

} // namespace ferno
