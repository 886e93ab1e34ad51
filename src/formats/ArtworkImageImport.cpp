#include "formats/ArtworkImageImport.h"

#include "formats/FernoFileDocument.h"
#include "formats/FileLimits.h"
#include "formats/ReadingCancelled.h"

#include "platform/image/ImageCodec.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

namespace ferno {

namespace {

// The artwork both imports start from: its one layer and no frames yet.
Artwork emptyImageArtwork(int width, int height)
{
    Artwork artwork;
    artwork.width = width;
    artwork.height = height;
    artwork.backgroundColor = {0, 0, 0, 0};
    artwork.colorMode = ColorMode::rgba;
    artwork.layers.push_back(ArtworkLayer::make("Layer 1", width, height));
    artwork.activeLayerIndex = 0;
    artwork.activeFrameIndex = 0;
    artwork.symmetry.mode = SymmetryMode {0};
    artwork.symmetry.lastUsedMode = SymmetryMode {SymmetryMode::horizontal};
    artwork.symmetry.enabled = false;
    artwork.symmetry.axisX = -1.0;
    artwork.symmetry.axisY = -1.0;
    artwork.symmetry.diagonalFlipped = false;
    artwork.nextLayerNumber = static_cast<std::int64_t>(artwork.layers.size()) + 1;
    artwork.nextGroupNumber = 1;
    return artwork;
}

void appendFrame(Artwork& artwork, PixelBuffer image, std::int64_t durationMilliseconds)
{
    Trace cel;
    cel.image = std::move(image);
    Frame frame;
    frame.duration = durationMilliseconds;
    frame.traces.emplace(artwork.layers.front().id, std::move(cel));
    artwork.frames.push_back(std::move(frame));
}

// A GIF's delay field counts hundredths of a second; taken from the field,
// not from its seconds, so 2.01 s is not cut to 2009 ms by rounding noise.
std::int64_t frameDuration(const AnimatedFrame& frame)
{
    if (frame.gifDelayCentiseconds && *frame.gifDelayCentiseconds > 0) {
        return std::max<std::int64_t>(std::int64_t {*frame.gifDelayCentiseconds} * 10, 10);
    }
    return importedFrameDurationMilliseconds(frame.delaySeconds);
}

} // namespace

std::int64_t importedFrameDurationMilliseconds(double delaySeconds)
{
    if (!std::isfinite(delaySeconds)) return 100;
    const double milliseconds = std::trunc(delaySeconds * 1000.0);
    if (milliseconds <= 10) return 10;
    if (milliseconds >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<std::int64_t>(milliseconds);
}

Artwork stillImageArtwork(RgbaImage image, const std::function<bool()>& cancelled)
{
    Artwork artwork = emptyImageArtwork(image.width, image.height);
    // The cel's tiles a row of tiles at a time, so a large picture's cel is
    // no stretch the cancel goes unheard through.
    const int width = std::max(image.width, 0), height = std::max(image.height, 0);
    const std::size_t rowBytes = std::size_t(width) * 4;
    std::vector<PixelTile> tiles;
    for (int y = 0; y < height; y += PixelTile::size) {
        if (cancelled && cancelled()) throw ReadingCancelled();
        const int rows = std::min(PixelTile::size, height - y);
        const std::span<const std::uint8_t> band(
            image.pixels.data() + std::size_t(y) * rowBytes, std::size_t(rows) * rowBytes);
        std::vector<PixelTile> made = PixelBuffer::makeTiles(band, width, rows);
        tiles.insert(tiles.end(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    }
    std::vector<std::uint8_t>().swap(image.pixels);
    PixelBuffer cel = PixelBuffer::fromTiles(width, height, std::move(tiles));
    // The picture as one array is made here, where the picture is read, so
    // memory running out is told by the open, not by a later first look.
    (void)cel.pixels();
    appendFrame(artwork, std::move(cel), 100);
    return artwork;
}

std::optional<Artwork> importImageAsArtwork(std::span<const std::uint8_t> bytes)
{
    try {
        ImageDecodeLimits limits;
        limits.maxDimension = maxImportedAnimationDimension;
        // The pixels an artwork file may open with, over all the frames.
        limits.maxTotalBytes = fileLimits::pixelMemoryBudget();
        AnimatedImage animation = decodeAnimatedImage(bytes, limits);
        if (animation.frames.empty() || animation.width < 1 || animation.height < 1) return std::nullopt;
        Artwork artwork = emptyImageArtwork(animation.width, animation.height);
        artwork.frames.reserve(animation.frames.size());
        for (AnimatedFrame& frame : animation.frames) {
            // The decoders compose every frame on the canvas; anything else
            // is not a frame of this animation.
            if (frame.image.width != animation.width || frame.image.height != animation.height) continue;
            appendFrame(artwork, PixelBuffer(artwork.width, artwork.height, frame.image.pixels), frameDuration(frame));
            // Each decoded frame goes as soon as its cel holds it, so a long
            // animation is not held twice.
            std::vector<std::uint8_t>().swap(frame.image.pixels);
        }
        if (artwork.frames.empty()) return std::nullopt;
        return artwork;
    } catch (const ImageCodingError& e) {
        if (e.kind() == ImageCodingError::Kind::tooLarge) throw FileReadTooLargeError(e.what());
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return std::nullopt;
}

} // namespace ferno
