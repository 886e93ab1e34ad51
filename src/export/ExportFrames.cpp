/*
 * Turns an artwork into the pictures an encoder reads, one flattened and enlarged frame per call.
 * The constructor settles the scale and throws before any pixels are made if a side, a frame or
 * the whole animation is too large. Frames are then built on request and not kept, so asking for
 * the same index twice repeats the work.
 */
#include "export/ExportFrames.h"

#include "export/ExportError.h"
#include "render/FlattenFrame.h"

#include <cstring>
#include <string>

namespace ferno {

namespace {

std::string decimal(std::int64_t v)
{
    return std::to_string(v); // integers only: no locale reaches these digits
}

} // namespace

int effectiveExportScale(int scale)
{
    return scale >= 2 ? scale : 1;
}

// The caller must supply at least width × height × 4 bytes; the length is not checked here.
std::vector<std::uint8_t> scaledUpRgba(std::span<const std::uint8_t> pixels, int width, int height, int factor)
{
    if (factor < 2 || width < 1 || height < 1) return {pixels.begin(), pixels.end()};
    const std::size_t outWidth = std::size_t(width) * std::size_t(factor);
    const std::size_t outRow = outWidth * 4;
    std::vector<std::uint8_t> out(outRow * std::size_t(height) * std::size_t(factor));
    for (int y = 0; y < height; ++y) {
        // Only the first row of each block is widened pixel by pixel; the loop below copies it
        // downwards. A 2 × 1 picture at factor 3 has 24-byte output rows, pixel 1 filling bytes 12
        // to 23, then two copies follow.
        std::uint8_t* row = out.data() + std::size_t(y) * std::size_t(factor) * outRow;
        const std::uint8_t* src = pixels.data() + std::size_t(y) * std::size_t(width) * 4;
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < factor; ++k)
                std::memcpy(row + (std::size_t(x) * std::size_t(factor) + std::size_t(k)) * 4, src + std::size_t(x) * 4, 4);
        for (int k = 1; k < factor; ++k) std::memcpy(row + std::size_t(k) * outRow, row, outRow);
    }
    return out;
}

// Both limits are inclusive: 16384 × 16384 is exactly 268435456 pixels and passes. A zero side
// skips the area test.
void checkExportSize(std::int64_t width, std::int64_t height, std::int64_t maxSide, const char* formatName)
{
    const std::string size = decimal(width) + " × " + decimal(height);
    if (width > maxSide || height > maxSide)
        throw ExportError("The exported picture would be " + size + " pixels; " + formatName + " allows at most "
            + decimal(maxSide) + " pixels a side.");
    // Both sides are at most a few million here, so the product fits.
    if (width > 0 && height > 0 && width * height > maxExportFrameBytes / 4)
        throw ExportError("The exported picture would be " + size + " pixels, more than an export can hold ("
            + decimal(maxExportFrameBytes / 4 / 1000000) + " million pixels).");
}

ExportFrames::ExportFrames(Artwork artwork, int scale, std::int64_t maxSide, const char* formatName)
    : artwork_(std::move(artwork))
    , scale_(effectiveExportScale(scale))
{
    // Sides are checked one at a time first, so no product below overflows.
    const std::int64_t w = std::int64_t(artwork_.width) * scale_;
    const std::int64_t h = std::int64_t(artwork_.height) * scale_;
    checkExportSize(w, h, maxSide, formatName);
    const std::int64_t frameBytes = w * h * 4;
    // Dividing the budget avoids a large product, and the first test avoids dividing by zero. At
    // 1920 × 1080 a frame takes 8294400 bytes, so 4142 frames fit.
    if (frameBytes > 0 && std::int64_t(artwork_.frames.size()) > maxExportAnimationBytes / frameBytes)
        throw ExportError("The animation would hold " + decimal(std::int64_t(artwork_.frames.size()))
            + " frames of " + decimal(w) + " × " + decimal(h) + " pixels, more than an export can hold.");
    width_ = int(w);
    height_ = int(h);
}

std::vector<std::uint8_t> ExportFrames::frame(int index) const
{
    std::vector<std::uint8_t> flat = flattenFrame(index, artwork_);
    if (scale_ < 2) return flat;
    return scaledUpRgba(flat, artwork_.width, artwork_.height, scale_);
}

} // namespace ferno
