#include "formats/ImageImporter.h"

#include "formats/FernoFileDocument.h"
#include "formats/FileFormatError.h"
#include "formats/FileLimits.h"
#include "formats/ReadingCancelled.h"
#include "model/PixelBuffer.h"

#include "platform/image/ImageCodec.h"

#include <algorithm>
#include <limits>
#include <new>

namespace ferno {

namespace {

// A picture opened as a document is held to the pixels an artwork file may
// open with, whatever its kind or number of frames.
ImageDecodeLimits openingLimits(const std::function<bool()>& cancelled)
{
    ImageDecodeLimits limits;
    limits.maxTotalBytes = fileLimits::pixelMemoryBudget();
    limits.cancelled = cancelled;
    return limits;
}

} // namespace

RgbaImage ImageImporter::decodeImageForOpening(
    std::span<const std::uint8_t> bytes, std::ostream& log, const std::function<bool()>& cancelled)
{
    try {
        return ferno::decodeImage(bytes, openingLimits(cancelled));
    } catch (const ImageCodingError& e) {
        switch (e.kind()) {
        case ImageCodingError::Kind::cancelled:
            throw ReadingCancelled();
        case ImageCodingError::Kind::unrecognised:
            log << "ImageIO: Failed to create image source from data\n";
            break;
        case ImageCodingError::Kind::tooLarge:
            log << "ImageIO: " << e.what() << '\n';
            throw FileReadTooLargeError("The picture is too large to open: " + std::string(e.what()) + ".");
        case ImageCodingError::Kind::unsupported:
            // A valid picture of a kind the decoder does not read: its
            // reason says more than the file being in the wrong format.
            log << "ImageIO: Failed to create CGImage from source\n";
            throw FileReadUnreadableKindError(e.what());
        case ImageCodingError::Kind::corrupt:
        case ImageCodingError::Kind::invalidInput:
            log << "ImageIO: Failed to create CGImage from source\n";
            break;
        }
    } catch (const std::bad_alloc&) {
        log << "ImageIO: Failed to extract pixel data\n";
        throw notEnoughMemoryToOpen();
    }
    throw FileReadCorruptFileError();
}

std::optional<RgbaImage> ImageImporter::decodeImage(std::span<const std::uint8_t> bytes, std::ostream& log)
{
    try {
        return decodeImageForOpening(bytes, log);
    } catch (const FileReadCorruptFileError&) {
        return std::nullopt;
    }
}

void ImageImporter::checkCelMemory(int width, int height, std::uint64_t frames, std::uint64_t budget)
{
    const std::uint64_t perCel = PixelBuffer::fullPictureBytes(width, height);
    if (perCel == 0 || frames <= budget / perCel) return;
    const std::uint64_t needed = frames > std::numeric_limits<std::uint64_t>::max() / perCel
        ? std::numeric_limits<std::uint64_t>::max()
        : frames * perCel;
    throw FileReadTooLargeError(FileFormatError::tooLargeForMemory(needed, budget).what());
}

std::optional<ImportedAnimation> ImageImporter::decodeAnimatedFrames(
    std::span<const std::uint8_t> bytes, const std::function<bool()>& cancelled)
{
    // A still picture is decoded once, by the still route.
    if (!mayHoldAnimation(bytes)) return std::nullopt;
    try {
        AnimatedImage animation = decodeAnimatedImage(bytes, openingLimits(cancelled));
        if (animation.frames.size() < 2 || animation.width < 1 || animation.height < 1) return std::nullopt;
        checkCelMemory(animation.width, animation.height, animation.frames.size(), fileLimits::pixelMemoryBudget());
        ImportedAnimation result;
        result.width = animation.width;
        result.height = animation.height;
        result.frames.reserve(animation.frames.size());
        for (auto& frame : animation.frames) {
            result.frames.push_back({std::move(frame.image.pixels), frame.durationMilliseconds()});
        }
        return result;
    } catch (const ImageCodingError& e) {
        // Too many frames or too many pixels: refused with the reason, never
        // opened as its first frame alone.
        if (e.kind() == ImageCodingError::Kind::tooLarge) throw FileReadTooLargeError(e.what());
        if (e.kind() == ImageCodingError::Kind::cancelled) throw ReadingCancelled();
    } catch (const std::bad_alloc&) {
        // Never opened as its first frame alone.
        throw notEnoughMemoryToOpen();
    }
    return std::nullopt;
}

} // namespace ferno
