/*
 * Holds one copied block of pixels and keeps it in step with the system pasteboard, using the
 * pasteboard's change count to tell whether there is anything new to read. Below that are the
 * helpers that turn PNG or TIFF bytes into a whole image or a cut-out part. PNG is tried first and
 * TIFF is the fallback. Sizes are read from the headers before a whole image is decoded, so an
 * oversized one is reported by its size without being unpacked.
 */
#include "documents/SelectionClipboard.h"

#include "platform/image/ImageCodingError.h"
#include "platform/image/PngCodec.h"
#include "platform/image/TiffCodec.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace ferno {

SelectionClipboard& SelectionClipboard::shared()
{
    static SelectionClipboard clipboard;
    return clipboard;
}

bool SelectionClipboard::set(std::vector<std::uint8_t> blockPixels, std::int64_t blockWidth, std::int64_t blockHeight)
{
    if (blockWidth < 0 || blockHeight < 0) return false;
    // Checked by division before the product below is formed, since signed overflow is undefined.
    // The height test avoids dividing by zero.
    if (blockHeight != 0 && blockWidth > std::numeric_limits<std::int64_t>::max() / 4 / blockHeight) return false;
    // Four bytes a pixel, so a 2 by 3 block must bring exactly 24 bytes. Nothing is stored until
    // all the checks have passed.
    if (static_cast<std::uint64_t>(blockWidth * blockHeight * 4) != blockPixels.size()) return false;
    refused_.reset();
    pixels.set(std::move(blockPixels));
    width.set(blockWidth);
    height.set(blockHeight);
    return true;
}

void SelectionClipboard::noteOwnPasteboardWrite(const SystemPasteboard& pasteboard)
{
    // Call this after the write: the next sync then sees a count it already knows and does not
    // read the program's own image back.
    lastReadPasteboardChangeCount.set(pasteboard.changeCount());
}

PasteboardSync SelectionClipboard::syncFromPasteboard(const SystemPasteboard& pasteboard)
{
    PasteboardSync result;
    const std::int64_t count = pasteboard.changeCount();
    if (count == lastReadPasteboardChangeCount.get()) {
        // The same oversized image is still on the pasteboard, so its refusal is reported again on
        // each sync.
        result.refusedSize = refused_;
        return result;
    }
    // Recorded before the read, so content that gives no image is not tried again until the count
    // changes. The block held before stays in that case.
    lastReadPasteboardChangeCount.set(count);
    refused_.reset();
    auto image = pasteboard.readImage();
    if (!image) return result;
    if (image->width > maxPasteSide || image->height > maxPasteSide) {
        // The newest copy is this image, not the block before it.
        refused_ = std::make_pair(std::int64_t(image->width), std::int64_t(image->height));
        pixels.set(std::nullopt);
        width.set(0);
        height.set(0);
        result.refusedSize = refused_;
        return result;
    }
    result.tookImage = set(std::move(image->pixels), image->width, image->height);
    return result;
}

namespace {

std::optional<std::pair<std::int64_t, std::int64_t>> pngImageSize(std::span<const std::uint8_t> bytes)
{
    static constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes reach just past the width at offset 16 and the height at offset 20, four bytes
    // each.
    if (bytes.size() < 24 || !std::equal(std::begin(signature), std::end(signature), bytes.begin())) return std::nullopt;
    const auto be32 = [&](std::size_t at) {
        // Widened before shifting so that a set top bit does not turn the value negative. The
        // bytes 0, 0, 1, 44 give 256 + 44 = 300.
        return (std::int64_t(bytes[at]) << 24) | (std::int64_t(bytes[at + 1]) << 16) | (std::int64_t(bytes[at + 2]) << 8)
            | std::int64_t(bytes[at + 3]);
    };
    return std::make_pair(be32(16), be32(20));
}

// Carries a size but no pixels, enough for syncFromPasteboard to refuse the image and name its
// size. Values past the int range are held at its maximum.
RgbaImage sizeOnly(std::pair<std::int64_t, std::int64_t> size)
{
    RgbaImage image;
    image.width = int(std::min<std::int64_t>(size.first, std::numeric_limits<int>::max()));
    image.height = int(std::min<std::int64_t>(size.second, std::numeric_limits<int>::max()));
    return image;
}

bool tooLarge(std::pair<std::int64_t, std::int64_t> size) { return size.first > maxPasteSide || size.second > maxPasteSide; }

} // namespace

std::optional<RgbaImagePart> SystemPasteboard::readImagePart(
    const std::function<PixelRect(int width, int height)>& part) const
{
    const auto image = readImage();
    // The byte count must match the size, because cutImagePart copies rows without checking the
    // buffer. An image with a size and no pixels gives none here.
    if (!image || image->width < 1 || image->height < 1
        || image->pixels.size() != image->rowBytes() * std::size_t(image->height))
        return std::nullopt;
    return cutImagePart(*image, part(image->width, image->height));
}

RgbaImagePart cutImagePart(const RgbaImage& image, PixelRect r)
{
    RgbaImagePart out;
    out.imageWidth = image.width;
    out.imageHeight = image.height;
    r.minX = std::max(r.minX, 0);
    r.minY = std::max(r.minY, 0);
    // The maximum edges are inclusive: in an image 100 wide, a rectangle from -5 to 120 becomes 0
    // to 99.
    r.maxX = std::min(r.maxX, image.width - 1);
    r.maxY = std::min(r.maxY, image.height - 1);
    // A rectangle wholly outside still returns the full image's size, with no pixels cut.
    if (r.isEmpty()) return out;
    out.x = r.minX;
    out.y = r.minY;
    out.image = RgbaImage(r.width(), r.height());
    // Copied row by row because the rows of the part and of the image can differ in length.
    for (int y = 0; y < r.height(); ++y)
        std::memcpy(out.image.pixel(0, y), image.pixel(r.minX, r.minY + y), std::size_t(r.width()) * 4);
    return out;
}

std::optional<RgbaImagePart> imagePartFromPasteboardBytes(std::span<const std::uint8_t> png,
    std::span<const std::uint8_t> tiff, const std::function<PixelRect(int width, int height)>& part)
{
    ImageDecodeLimits limits;
    limits.maxDimension = maxPastePartSide;
    // What a part keeps of a PNG, or a whole TIFF: at most this much.
    limits.maxTotalBytes = std::uint64_t {256} << 20;
    std::optional<ImageCodingError> failure;
    if (pngImageSize(png)) {
        try {
            return decodePngPart(png, part, limits);
        } catch (const ImageCodingError& e) {
            failure = e;
        }
    }
    if (tiffImageSize(tiff)) {
        try {
            const RgbaImage image = decodeTiff(tiff, limits);
            return cutImagePart(image, part(image.width, image.height));
        } catch (const ImageCodingError& e) {
            // The PNG's error is kept when both formats fail. It is thrown only after TIFF has had
            // its turn, while bytes recognised as neither format give none.
            if (!failure) failure = e;
        }
    }
    if (failure) throw *failure;
    return std::nullopt;
}

std::optional<RgbaImage> imageFromPasteboardBytes(std::span<const std::uint8_t> png, std::span<const std::uint8_t> tiff)
{
    ImageDecodeLimits limits;
    limits.maxDimension = int(maxPasteSide);
    if (const auto size = pngImageSize(png)) {
        // Returns at once without trying the TIFF, so the caller learns of the refused size. A PNG
        // that fails to decode does fall through to it, and decoding errors end as none here
        // instead of being thrown.
        if (tooLarge(*size)) return sizeOnly(*size);
        try {
            return decodePng(png, limits);
        } catch (const ImageCodingError&) {
        }
    }
    if (const auto size = tiffImageSize(tiff)) {
        if (tooLarge(*size)) return sizeOnly(*size);
        try {
            return decodeTiff(tiff, limits);
        } catch (const ImageCodingError&) {
        }
    }
    return std::nullopt;
}

} // namespace ferno
