#include "platform/image/ApngCodec.h"

#include "platform/image/FrameDelay.h"
#include "platform/image/ImageBudget.h"
#include "platform/image/ImageCodingError.h"
#include "platform/image/PngChunks.h"
#include "platform/image/PngCodec.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace ferno {

namespace {

std::uint16_t be16(const std::uint8_t* p)
{
    return std::uint16_t((p[0] << 8) | p[1]);
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.insert(out.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
}

enum class Dispose : std::uint8_t { none = 0, background = 1, previous = 2 };

struct FrameControl {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint16_t delayNumerator = 0;
    std::uint16_t delayDenominator = 0;
    Dispose dispose = Dispose::none;
    bool blendOver = false;
    // The compressed image data: IDAT payloads for a frame that is the
    // default image, fdAT payloads after their sequence number otherwise.
    std::vector<std::span<const std::uint8_t>> data;
};

struct ApngOutline {
    std::span<const std::uint8_t> header; // IHDR's 13 bytes
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The one PLTE (of a palette image) and the one tRNS that count, as they
    // stand in the file: every frame decodes with them, and nothing else of
    // what precedes the image data.
    std::vector<std::span<const std::uint8_t>> paletteChunks;
    std::vector<FrameControl> frames;
};

// The animation of a PNG file, or nothing when it has none or the animation
// is in error.
std::optional<ApngOutline> outlineApng(std::span<const std::uint8_t> bytes)
{
    PngChunkReader reader(bytes);
    ApngOutline outline;
    bool first = true;
    bool seenActl = false;
    bool seenIdat = false;
    bool idatRunOver = false;
    bool defaultIsFrame = false;
    std::uint32_t declaredFrames = 0;
    std::uint32_t sequence = 0;
    constexpr std::uint8_t paletteColorType = 3;
    std::uint8_t colorType = 0;
    bool seenPlte = false;
    bool seenTrns = false;
    std::size_t paletteEntries = 0;
    // A tRNS chunk's size by colour type: a grey sample, an RGB triple, an
    // alpha for up to every palette entry; none with an alpha channel.
    const auto transparencyFits = [&](std::size_t size) {
        switch (colorType) {
        case 0:
            return size == 2;
        case 2:
            return size == 6;
        case paletteColorType:
            return seenPlte && size >= 1 && size <= paletteEntries;
        default:
            return false;
        }
    };
    while (const std::optional<PngChunk> chunk = reader.next()) {
        const std::string_view type = chunk->type;
        if (first) {
            if (type != "IHDR" || chunk->data.size() != 13) return std::nullopt;
            outline.header = chunk->data;
            outline.width = pngBe32(chunk->data.data());
            outline.height = pngBe32(chunk->data.data() + 4);
            colorType = chunk->data[9];
            first = false;
            continue;
        }
        if (type == "IEND") break;
        if (type == "IDAT") {
            if (idatRunOver) return std::nullopt;
            seenIdat = true;
            if (defaultIsFrame) outline.frames.front().data.push_back(chunk->data);
            continue;
        }
        if (seenIdat) idatRunOver = true;
        if (type == "acTL") {
            if (seenActl || seenIdat || chunk->data.size() != 8 || !chunk->crcHolds()) return std::nullopt;
            seenActl = true;
            declaredFrames = pngBe32(chunk->data.data());
        } else if (type == "fcTL") {
            if (!seenActl) continue; // not an animated PNG: the chunk means nothing
            if (chunk->data.size() != 26 || !chunk->crcHolds() || pngBe32(chunk->data.data()) != sequence++)
                return std::nullopt;
            if (!outline.frames.empty() && outline.frames.back().data.empty()) return std::nullopt;
            const std::uint8_t* d = chunk->data.data();
            FrameControl frame;
            frame.width = pngBe32(d + 4);
            frame.height = pngBe32(d + 8);
            frame.x = pngBe32(d + 12);
            frame.y = pngBe32(d + 16);
            frame.delayNumerator = be16(d + 20);
            frame.delayDenominator = be16(d + 22);
            if (d[24] > 2 || d[25] > 1) return std::nullopt;
            frame.dispose = Dispose(d[24]);
            frame.blendOver = d[25] == 1;
            if (frame.width < 1 || frame.height < 1 || std::uint64_t(frame.x) + frame.width > outline.width
                || std::uint64_t(frame.y) + frame.height > outline.height)
                return std::nullopt;
            if (!seenIdat) {
                // An fcTL before the image data makes the default image the
                // first frame; it must cover the canvas.
                if (!outline.frames.empty() || frame.x != 0 || frame.y != 0 || frame.width != outline.width
                    || frame.height != outline.height)
                    return std::nullopt;
                defaultIsFrame = true;
            }
            outline.frames.push_back(std::move(frame));
        } else if (type == "fdAT") {
            if (!seenActl) continue;
            if (chunk->data.size() < 4 || !chunk->crcHolds() || pngBe32(chunk->data.data()) != sequence++)
                return std::nullopt;
            if (outline.frames.empty() || (defaultIsFrame && outline.frames.size() == 1)) return std::nullopt;
            outline.frames.back().data.push_back(chunk->data.subspan(4));
        } else if (type == "PLTE" && !seenIdat && colorType == paletteColorType) {
            // A second palette, or one not of 1 to 256 colours, is an error
            // of the file: the default image's decoder tells it. (Other
            // colour types decode without their suggested palette.)
            const std::size_t size = chunk->data.size();
            if (seenPlte || size == 0 || size > 3 * 256 || size % 3 != 0) return std::nullopt;
            seenPlte = true;
            paletteEntries = size / 3;
            outline.paletteChunks.push_back(chunk->whole);
        } else if (type == "tRNS" && !seenIdat && !seenTrns && transparencyFits(chunk->data.size())
            && chunk->crcHolds()) {
            // Only the first that fits the colour type counts, as a decoder
            // reads the file; repeats and misfits are passed over unread.
            seenTrns = true;
            outline.paletteChunks.push_back(chunk->whole);
        }
    }
    if (reader.damaged() || !seenActl || !seenIdat) return std::nullopt;
    if (outline.frames.empty() || outline.frames.size() != declaredFrames || outline.frames.back().data.empty())
        return std::nullopt;
    return outline;
}

void putChunk(std::vector<std::uint8_t>& out, const char* type, std::span<const std::uint8_t> data)
{
    put32(out, std::uint32_t(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32_z(crc32(0L, Z_NULL, 0), out.data() + typeAt, out.size() - typeAt);
    put32(out, std::uint32_t(crc));
}

// One frame as a PNG of its own: the file's header at the frame's size, its
// palette, the frame's image data.
std::vector<std::uint8_t> framePng(const ApngOutline& outline, const FrameControl& frame)
{
    std::vector<std::uint8_t> png(pngSignature.begin(), pngSignature.end());
    std::array<std::uint8_t, 13> header;
    std::copy(outline.header.begin(), outline.header.end(), header.begin());
    for (int i = 0; i < 4; ++i) {
        header[std::size_t(i)] = std::uint8_t(frame.width >> (24 - 8 * i));
        header[std::size_t(4 + i)] = std::uint8_t(frame.height >> (24 - 8 * i));
    }
    putChunk(png, "IHDR", header);
    for (const auto whole : outline.paletteChunks) png.insert(png.end(), whole.begin(), whole.end());
    for (const auto data : frame.data) putChunk(png, "IDAT", data);
    putChunk(png, "IEND", {});
    return png;
}

// Straight-alpha "over" of one pixel, as the PNG format composites: the
// colours weighted by their alphas, rounded to the nearest.
void blendOver(const std::uint8_t* src, std::uint8_t* dst)
{
    const std::uint32_t sa = src[3];
    if (sa == 255) {
        std::memcpy(dst, src, 4);
        return;
    }
    if (sa == 0) return;
    const std::uint32_t below = std::uint32_t(dst[3]) * (255 - sa); // in 255ths of 255ths
    const std::uint32_t total = sa * 255 + below;
    for (int c = 0; c < 3; ++c) dst[c] = std::uint8_t((src[c] * sa * 255 + dst[c] * below + total / 2) / total);
    dst[3] = std::uint8_t((total + 127) / 255);
}

void draw(RgbaImage& canvas, const RgbaImage& picture, const FrameControl& frame)
{
    for (std::uint32_t row = 0; row < frame.height; ++row) {
        const std::uint8_t* from = picture.pixel(0, int(row));
        std::uint8_t* to = canvas.pixel(int(frame.x), int(frame.y + row));
        if (!frame.blendOver) {
            std::memcpy(to, from, std::size_t(frame.width) * 4);
            continue;
        }
        for (std::uint32_t i = 0; i < frame.width; ++i) blendOver(from + i * 4, to + i * 4);
    }
}

// The frame's rectangle of the canvas, row after row.
std::vector<std::uint8_t> copyRegion(const RgbaImage& canvas, const FrameControl& frame)
{
    std::vector<std::uint8_t> region;
    region.reserve(std::size_t(frame.width) * frame.height * 4);
    for (std::uint32_t row = 0; row < frame.height; ++row) {
        const std::uint8_t* from = canvas.pixel(int(frame.x), int(frame.y + row));
        region.insert(region.end(), from, from + std::size_t(frame.width) * 4);
    }
    return region;
}

void restoreRegion(RgbaImage& canvas, const FrameControl& frame, const std::vector<std::uint8_t>* saved)
{
    const std::size_t rowBytes = std::size_t(frame.width) * 4;
    for (std::uint32_t row = 0; row < frame.height; ++row) {
        std::uint8_t* to = canvas.pixel(int(frame.x), int(frame.y + row));
        if (saved)
            std::memcpy(to, saved->data() + row * rowBytes, rowBytes);
        else
            std::memset(to, 0, rowBytes);
    }
}

AnimatedImage defaultImageOnly(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits, int maxFrames)
{
    AnimatedImage result;
    RgbaImage image = decodePng(bytes, limits);
    result.width = image.width;
    result.height = image.height;
    if (maxFrames >= 1) result.frames.push_back({std::move(image), defaultFrameDelaySeconds, {}});
    return result;
}

} // namespace

bool isAnimatedPng(std::span<const std::uint8_t> bytes)
{
    PngChunkReader reader(bytes);
    while (const std::optional<PngChunk> chunk = reader.next()) {
        if (chunk->type == "IDAT" || chunk->type == "IEND") return false;
        if (chunk->type == "acTL") return chunk->data.size() == 8 && pngBe32(chunk->data.data()) >= 2;
    }
    return false;
}

AnimatedImage decodeApng(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits, int maxFrames)
{
    const std::optional<ApngOutline> outline = outlineApng(bytes);
    if (!outline) return defaultImageOnly(bytes, limits, maxFrames);
    checkImageSize(outline->width, outline->height, limits);
    if (outline->frames.size() > std::size_t(std::max(limits.maxFrames, 0))) {
        throw ImageCodingError(ImageCodingError::Kind::tooLarge,
            "The animated PNG has more than " + decimalText(limits.maxFrames) + " frames");
    }
    const std::size_t kept = std::min(outline->frames.size(), std::size_t(std::max(maxFrames, 0)));
    // The frames kept, the canvas, the copy kept for "previous" disposal and
    // one frame being decoded, checked before any frame is decoded.
    const std::uint64_t canvasBytes = std::uint64_t(outline->width) * outline->height * 4;
    if (canvasBytes != 0 && std::uint64_t(kept) + 3 > limits.maxTotalBytes / canvasBytes) {
        throw ImageCodingError(ImageCodingError::Kind::tooLarge,
            "The animated PNG is too large to open (" + decimalText(std::int64_t(outline->frames.size()))
                + " frames of " + decimalText(outline->width) + "x" + decimalText(outline->height) + ")");
    }

    AnimatedImage result;
    result.width = int(outline->width);
    result.height = int(outline->height);
    result.frames.reserve(kept);
    RgbaImage canvas(result.width, result.height);
    try {
        for (std::size_t i = 0; i < kept; ++i) {
            throwIfCancelled(limits);
            const FrameControl& frame = outline->frames[i];
            const RgbaImage picture = decodePng(framePng(*outline, frame), limits);
            if (picture.width != int(frame.width) || picture.height != int(frame.height)) {
                throw ImageCodingError(ImageCodingError::Kind::corrupt, "A frame of the animated PNG has another size");
            }
            // The first frame's "previous" is the empty canvas: background.
            const bool restore = frame.dispose == Dispose::previous && i > 0;
            std::optional<std::vector<std::uint8_t>> saved;
            if (restore) saved = copyRegion(canvas, frame);
            draw(canvas, picture, frame);
            AnimatedFrame shown;
            shown.image = canvas;
            const double denominator = frame.delayDenominator == 0 ? 100.0 : double(frame.delayDenominator);
            shown.delaySeconds = frameDelaySeconds(double(frame.delayNumerator) / denominator, std::nullopt);
            result.frames.push_back(std::move(shown));
            if (frame.dispose == Dispose::background || (frame.dispose == Dispose::previous && !restore))
                restoreRegion(canvas, frame, nullptr);
            else if (restore)
                restoreRegion(canvas, frame, &*saved);
        }
    } catch (const ImageCodingError& e) {
        // Damaged frame data is an error of the animation: the default image
        // stands in for it. Limits and a cancel are not.
        if (e.kind() == ImageCodingError::Kind::tooLarge || e.kind() == ImageCodingError::Kind::cancelled) throw;
        return defaultImageOnly(bytes, limits, maxFrames);
    }
    return result;
}

} // namespace ferno
