/*
 * Builds an animated PNG in one growing byte buffer out of frames that have each been coded as a
 * complete PNG. Adding a frame checks its region, splits its PNG into chunks and copies the image
 * data behind a new fcTL. The first frame also lays down the signature, IHDR and an acTL whose
 * frame count is still zero. Byte offsets remembered along the way let later calls patch what is
 * already written, so clearing applies to the latest frame and must come before the next is added.
 * Finishing fills in the count, inserts the shared palette if there is one, and hands the buffer
 * over.
 */
#include "platform/image/ApngEncoder.h"

#include "platform/image/ImageCodingError.h"
#include "platform/image/ImageLimits.h"
#include "platform/image/PngCodec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include <zlib.h>

namespace ferno {

namespace {

constexpr std::array<std::uint8_t, 8> pngSignature {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

[[noreturn]] void fail(const std::string& message)
{
    throw ImageCodingError(ImageCodingError::Kind::invalidInput, message);
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.insert(out.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.insert(out.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
}

std::uint32_t read32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// The data is a view into the PNG that was split, so that buffer must outlive the chunk.
struct Chunk {
    std::string type;
    std::span<const std::uint8_t> data;
};

// The chunks of a PNG that libpng has just written for us.
std::vector<Chunk> chunksOf(std::span<const std::uint8_t> png)
{
    if (png.size() < pngSignature.size() || !std::equal(pngSignature.begin(), pngSignature.end(), png.begin()))
        fail("The PNG encoder wrote no PNG");
    std::vector<Chunk> chunks;
    std::size_t at = pngSignature.size();
    while (at + 12 <= png.size()) {
        const std::uint32_t length = read32(png.data() + at);
        // The loop condition guarantees at least 12 bytes from here (length, type and CRC), so the
        // subtraction cannot wrap. The stored CRC is stepped over without being checked.
        if (length > png.size() - at - 12) fail("The PNG encoder wrote a damaged chunk");
        chunks.push_back({std::string(reinterpret_cast<const char*>(png.data() + at + 4), 4),
            png.subspan(at + 8, length)});
        at += 12 + std::size_t(length);
    }
    return chunks;
}

} // namespace

std::pair<std::uint16_t, std::uint16_t> apngDelayFraction(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    // Takes the finest unit whose count fits 16 bits: 0.04 s gives 40/1000, while 70 s would need
    // 70000 thousandths and so becomes 7000/100. A delay of zero ends up as 1/1000.
    for (const double unit : {1000.0, 100.0, 10.0}) {
        const double count = std::round(seconds * unit);
        if (count <= 65535) return {std::uint16_t(std::max(count, 1.0)), std::uint16_t(unit)};
    }
    return {std::uint16_t(std::min(std::round(seconds), 65535.0)), 1};
}

ApngWriter::ApngWriter(int width, int height, std::uint32_t numPlays)
    : width_(width)
    , height_(height)
    , numPlays_(numPlays)
{
    if (width < 1 || height < 1 || !checkedRgbaByteCount(width, height))
        fail("Cannot write a PNG image of size " + decimalText(width) + "x" + decimalText(height));
}

void ApngWriter::putChunk(const char type[4], std::span<const std::uint8_t> data)
{
    if (data.size() > 0x7fffffffu) fail("A PNG chunk would be too large");
    put32(out_, std::uint32_t(data.size()));
    // An index rather than a pointer, because the inserts below may reallocate the buffer. The CRC
    // covers type and data but not the length, hence the start here.
    const std::size_t typeAt = out_.size();
    out_.insert(out_.end(), type, type + 4);
    out_.insert(out_.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32_z(crc, out_.data() + typeAt, out_.size() - typeAt);
    put32(out_, std::uint32_t(crc));
}

void ApngWriter::checkRegion(const ApngRegion& region) const
{
    if (finished_) fail("The animated PNG is already finished");
    // Subtracting the region's size from the canvas avoids the overflow that x + width could
    // cause. On a canvas 100 wide, a region 40 wide may start at 60 at the latest.
    if (region.width < 1 || region.height < 1 || region.x < 0 || region.y < 0 || region.x > width_ - region.width
        || region.y > height_ - region.height)
        fail("A frame of the animated PNG lies outside its canvas");
    if (frames_ == 0 && (region.width != width_ || region.height != height_))
        fail("The first frame of an animated PNG must cover the whole canvas");
}

void ApngWriter::addFrame(std::span<const std::uint8_t> pixels, const ApngRegion& region,
    std::pair<std::uint16_t, std::uint16_t> delay)
{
    checkRegion(region);
    if (indexed_) fail("An animated PNG of palette frames takes no RGBA frame");
    addCoded(encodePng(pixels, region.width, region.height), region, delay);
}

void ApngWriter::addIndexedFrame(std::span<const std::uint8_t> indices, const ApngRegion& region,
    std::pair<std::uint16_t, std::uint16_t> delay, std::span<const std::uint32_t> palette)
{
    checkRegion(region);
    addIndexedPng(encodePngIndexed(indices, region.width, region.height, palette), region, delay, palette);
}

void ApngWriter::addIndexedPng(std::span<const std::uint8_t> png, const ApngRegion& region,
    std::pair<std::uint16_t, std::uint16_t> delay, std::span<const std::uint32_t> palette)
{
    checkRegion(region);
    if (frames_ != 0 && !indexed_) fail("An animated PNG of RGBA frames takes no palette frame");
    // The size test must come first, as std::equal reads as many entries from the new palette as
    // the old one has. Keeping the old entries as a prefix means indices in frames already written
    // still name the same colours.
    if (palette.size() > 256 || palette.size() < palette_.size()
        || !std::equal(palette_.begin(), palette_.end(), palette.begin()))
        fail("A frame's palette must extend the one before it");
    palette_.assign(palette.begin(), palette.end());
    indexed_ = true;
    addCoded(png, region, delay);
}

void ApngWriter::addCoded(std::span<const std::uint8_t> png, const ApngRegion& region,
    std::pair<std::uint16_t, std::uint16_t> delay)
{
    const std::vector<Chunk> chunks = chunksOf(png);
    // The first frame's IHDR serves the whole file, which works because checkRegion makes that
    // frame as large as the canvas.
    if (frames_ == 0) {
        out_.insert(out_.end(), pngSignature.begin(), pngSignature.end());
        if (chunks.empty() || chunks.front().type != "IHDR") fail("The PNG encoder wrote no header");
        putChunk("IHDR", chunks.front().data);
        actlOffset_ = out_.size();
        std::vector<std::uint8_t> actl;
        put32(actl, 0); // the frame count, filled in by finish()
        put32(actl, numPlays_);
        putChunk("acTL", actl);
        paletteAt_ = out_.size();
    }
    std::vector<std::uint8_t> fctl;
    // One counter numbers fcTL and fdAT chunks together, in file order: the first frame's fcTL
    // takes 0 and its IDATs none, the second frame's fcTL takes 1 and its first fdAT 2.
    put32(fctl, sequence_++);
    put32(fctl, std::uint32_t(region.width));
    put32(fctl, std::uint32_t(region.height));
    put32(fctl, std::uint32_t(region.x));
    put32(fctl, std::uint32_t(region.y));
    put16(fctl, delay.first);
    put16(fctl, delay.second == 0 ? 100 : delay.second);
    fctl.push_back(0); // dispose none, until clearPreviousFrame says otherwise
    fctl.push_back(region.blendOver ? 1 : 0);
    lastFctlOffset_ = out_.size();
    putChunk("fcTL", fctl);
    for (const Chunk& chunk : chunks) {
        // The frame's own PLTE and tRNS are dropped here; finish() writes one set for the file.
        if (chunk.type != "IDAT") continue;
        if (frames_ == 0) {
            putChunk("IDAT", chunk.data);
        } else {
            std::vector<std::uint8_t> fdat;
            fdat.reserve(chunk.data.size() + 4);
            put32(fdat, sequence_++);
            fdat.insert(fdat.end(), chunk.data.begin(), chunk.data.end());
            putChunk("fdAT", fdat);
        }
    }
    ++frames_;
}

// Rewrites the last fcTL's dispose_op and its CRC in place.
void ApngWriter::clearPreviousFrame()
{
    if (finished_ || frames_ == 0) fail("The animated PNG has no frame to clear");
    std::uint8_t* fctl = out_.data() + lastFctlOffset_;
    // The chunk's data starts after 4 bytes of length and 4 of type, and dispose_op is byte 24 of
    // its 26. The CRC must then be recomputed over type and data, 30 bytes, or readers would
    // reject the chunk.
    fctl[8 + 24] = 1; // dispose background
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), fctl + 4, 4 + 26);
    for (int i = 0; i < 4; ++i) fctl[8 + 26 + i] = std::uint8_t(crc >> (24 - 8 * i));
}

std::vector<std::uint8_t> ApngWriter::finish()
{
    if (finished_ || frames_ == 0) fail("The animated PNG has no frames");
    finished_ = true;
    // acTL: length, type, frame count, play count, CRC over type and data.
    std::uint8_t* actl = out_.data() + actlOffset_;
    for (int i = 0; i < 4; ++i) actl[8 + i] = std::uint8_t(frames_ >> (24 - 8 * i));
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), actl + 4, 12);
    for (int i = 0; i < 4; ++i) actl[16 + i] = std::uint8_t(crc >> (24 - 8 * i));
    if (indexed_) {
        // The palette is known whole only now; it goes before the image data.
        std::vector<std::uint8_t> tail(out_.begin() + std::ptrdiff_t(paletteAt_), out_.end());
        // Cutting the buffer here moves everything after acTL, so lastFctlOffset_ no longer holds;
        // finished_ already bars clearPreviousFrame from using it.
        out_.resize(paletteAt_);
        std::vector<std::uint8_t> plte, trns;
        // Packed colours hold red in the lowest byte and alpha in the highest.
        for (const std::uint32_t c : palette_) plte.insert(plte.end(), {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16)});
        std::size_t translucent = 0;
        for (std::size_t i = 0; i < palette_.size(); ++i)
            if ((palette_[i] >> 24) != 255) translucent = i + 1;
        // tRNS may stop early, since entries it lacks count as opaque. Alphas 255, 0, 255, 255
        // give translucent = 2 and a tRNS of 255, 0; a fully opaque palette gets none.
        for (std::size_t i = 0; i < translucent; ++i) trns.push_back(std::uint8_t(palette_[i] >> 24));
        putChunk("PLTE", plte);
        if (!trns.empty()) putChunk("tRNS", trns);
        out_.insert(out_.end(), tail.begin(), tail.end());
    }
    putChunk("IEND", {});
    return std::move(out_);
}

} // namespace ferno
