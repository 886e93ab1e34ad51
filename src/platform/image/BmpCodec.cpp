/*
 * Converts between BMP bytes and RGBA pixels whose first row is the top one. decodeBmp checks the
 * headers first, then the masks or palette, then the extent of the pixel data, and creates the
 * image after that, so its row loop can read through raw pointers without testing bounds again.
 * Channel turns each mask into a shift and a width once per image and is then applied to each 16-
 * or 32-bit pixel. encodeBmp writes one fixed layout with an explicit alpha mask, which decodeBmp
 * reads back along its bit-field path.
 */
#include "platform/image/BmpCodec.h"

#include "platform/image/ImageCodingError.h"

#include <array>
#include <bit>
#include <limits>
#include <string>

namespace ferno {

namespace {

constexpr std::uint32_t biRgb = 0;
constexpr std::uint32_t biRle8 = 1;
constexpr std::uint32_t biRle4 = 2;
constexpr std::uint32_t biBitfields = 3;
constexpr std::uint32_t biJpeg = 4;
constexpr std::uint32_t biPng = 5;
constexpr std::uint32_t biAlphaBitfields = 6;
constexpr std::size_t fileHeaderSize = 14;

// Being noreturn, this and failUnsupported can end a switch case in decodeBmp without a break. The
// two differ in the error kind, which lets a caller tell a broken file from a valid but unhandled
// one.
[[noreturn]] void failCorrupt(const std::string& what)
{
    throw ImageCodingError(ImageCodingError::Kind::corrupt, "The BMP image is damaged: " + what);
}

[[noreturn]] void failUnsupported(const std::string& what)
{
    throw ImageCodingError(ImageCodingError::Kind::unsupported, "This kind of BMP image is not supported: " + what);
}

// Does no bounds check: the caller must know that at + 1 lies inside the span. The unsigned 32-bit
// result lets le32 shift the upper half by 16 without touching a sign bit.
std::uint32_t le16(std::span<const std::uint8_t> b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8);
}

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at)
{
    return le16(b, at) | (le16(b, at + 2) << 16);
}

// One colour channel described by a bit mask.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // A zero mask gives a channel of 0 bits, which extract reads as 0. For mask 0x7c00 the shift
    // is 10, the field 0x1f and the width 5 bits.
    static Channel of(std::uint32_t mask)
    {
        Channel c;
        c.mask = mask;
        if (mask == 0) return c;
        c.shift = std::countr_zero(mask);
        const std::uint32_t field = mask >> c.shift;
        c.bits = std::popcount(field);
        // Adding 1 to an unbroken run of ones carries through all of it: 0x1f & 0x20 is 0. A field
        // with a hole keeps a bit: 5 & 6 is 4, so it is refused.
        if ((field & (field + 1)) != 0) failUnsupported("a colour mask with gaps");
        return c;
    }

    std::uint8_t extract(std::uint32_t pixel) const
    {
        if (bits == 0) return 0;
        const std::uint32_t value = (pixel & mask) >> shift;
        // Wide channels keep their top 8 bits: 1023 in 10 bits becomes 255.
        if (bits >= 8) return static_cast<std::uint8_t>(value >> (bits - 8));
        const std::uint32_t maxValue = (1u << bits) - 1;
        // Scales the full range onto 0...255, rounding to nearest, so that the largest value
        // becomes exactly 255. In 5 bits, 16 gives (4080 + 15) / 31 = 132 and 31 gives 255; a
        // plain shift would leave white at 248.
        return static_cast<std::uint8_t>((value * 255 + maxValue / 2) / maxValue);
    }
};

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

} // namespace

RgbaImage decodeBmp(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits)
{
    // The 4 extra bytes cover the header size field read at offset 14.
    if (bytes.size() < fileHeaderSize + 4 || bytes[0] != 'B' || bytes[1] != 'M') failCorrupt("no bitmap header");
    const std::uint32_t pixelOffset = le32(bytes, 10);
    const std::uint32_t headerSize = le32(bytes, 14);
    // Tested before the general range check, which would otherwise report the 12- and 16-byte
    // headers as damage.
    if (headerSize == 12 || headerSize == 16 || headerSize == 64) failUnsupported("an OS/2 or old Windows header");
    // From here on at least 54 bytes exist, so the fixed header fields below can be read without
    // further checks. The subtraction cannot wrap because the size was tested above.
    if (headerSize < 40 || headerSize > bytes.size() - fileHeaderSize) failCorrupt("the header is invalid");
    const std::size_t h = fileHeaderSize; // start of the info header

    const auto width = static_cast<std::int32_t>(le32(bytes, h + 4));
    const auto rawHeight = static_cast<std::int32_t>(le32(bytes, h + 8));
    const std::uint32_t bitsPerPixel = le16(bytes, h + 14);
    const std::uint32_t compression = le32(bytes, h + 16);
    const std::uint32_t colorsUsed = le32(bytes, h + 32);

    switch (compression) {
    case biRgb:
    case biBitfields:
    case biAlphaBitfields:
        break;
    case biRle8:
    case biRle4:
        failUnsupported("run-length compression");
    case biJpeg:
    case biPng:
        failUnsupported("an embedded JPEG or PNG");
    default:
        failUnsupported("compression type " + decimalText(compression));
    }
    // This value has no positive counterpart in 32 bits; other negative heights mean top-down rows
    // and are negated in 64 bits.
    if (rawHeight == std::numeric_limits<std::int32_t>::min()) failCorrupt("the height is invalid");
    const bool topDown = rawHeight < 0;
    const std::int64_t height = topDown ? -static_cast<std::int64_t>(rawHeight) : rawHeight;
    // The arithmetic below casts width and height - 1 to unsigned, so both must be at least 1 by
    // then.
    checkImageSize(width, height, limits);

    // Masks follow a 40-byte header; longer headers hold them.
    std::size_t afterHeader = h + headerSize;
    std::uint32_t masks[4] = {0, 0, 0, 0};
    bool hasAlphaMask = false;
    if (compression == biBitfields || compression == biAlphaBitfields) {
        if (bitsPerPixel != 16 && bitsPerPixel != 32) failCorrupt("bit fields need 16 or 32 bits a pixel");
        const int maskCount = compression == biAlphaBitfields ? 4 : 3;
        // The masks start at the same offset in either layout: straight after a 40-byte header, or
        // as fields inside a longer one.
        const std::size_t at = h + 40;
        if (bytes.size() - at < static_cast<std::size_t>(maskCount) * 4) failCorrupt("the colour masks are missing");
        if (headerSize == 40) afterHeader += static_cast<std::size_t>(maskCount) * 4;
        for (int i = 0; i < maskCount; ++i) masks[i] = le32(bytes, at + 4 * i);
        // A header of 56 bytes or more has its own alpha field, so plain biBitfields can declare
        // alpha too. It is the same position that a fourth mask would have.
        if (headerSize >= 56) masks[3] = le32(bytes, h + 52);
        hasAlphaMask = masks[3] != 0 && (headerSize >= 56 || compression == biAlphaBitfields);
    } else if (bitsPerPixel == 16) {
        masks[0] = 0x7c00;
        masks[1] = 0x03e0;
        masks[2] = 0x001f;
    } else if (bitsPerPixel == 32) {
        masks[0] = 0x00ff0000;
        masks[1] = 0x0000ff00;
        masks[2] = 0x000000ff;
        masks[3] = 0xff000000; // alpha only if some pixel uses it, see below
    }

    std::array<std::array<std::uint8_t, 4>, 256> palette {};
    std::uint32_t paletteSize = 0;
    switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8: {
        if (compression != biRgb) failCorrupt("a palette bitmap with bit fields");
        const std::uint32_t maxColors = 1u << bitsPerPixel;
        // Zero means a full palette, and a larger count is cut to what an index can address: 300
        // colours at 8 bits become 256.
        paletteSize = colorsUsed == 0 || colorsUsed > maxColors ? maxColors : colorsUsed;
        if (afterHeader > bytes.size() || (bytes.size() - afterHeader) / 4 < paletteSize) {
            failCorrupt("the palette is truncated");
        }
        for (std::uint32_t i = 0; i < paletteSize; ++i) {
            const std::size_t at = afterHeader + 4 * i;
            // Entries are stored as blue, green, red and a fourth byte that is ignored, so palette
            // colours are opaque.
            palette[i] = {bytes[at + 2], bytes[at + 1], bytes[at], 255};
        }
        break;
    }
    case 16:
    case 24:
    case 32:
        break;
    default:
        failUnsupported(decimalText(bitsPerPixel) + " bits a pixel");
    }
    if (bitsPerPixel == 24 && compression != biRgb) failCorrupt("24-bit bit fields");

    // Rows are padded to 4 bytes, but the last row may lack its padding. Five 24-bit pixels take
    // 120 bits: the stride is 16 bytes, while the last row needs just 15.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
    const std::uint64_t lastRowBytes = (static_cast<std::uint64_t>(width) * bitsPerPixel + 7) / 8;
    if (pixelOffset > bytes.size()
        || stride * static_cast<std::uint64_t>(height - 1) + lastRowBytes > bytes.size() - pixelOffset) {
        failCorrupt("the pixel data is truncated");
    }

    const Channel red = Channel::of(masks[0]);
    const Channel green = Channel::of(masks[1]);
    const Channel blue = Channel::of(masks[2]);
    const Channel alpha = Channel::of(masks[3]);
    RgbaImage image(width, static_cast<int>(height));
    bool anyAlpha = false;
    for (std::int64_t row = 0; row < height; ++row) {
        throwIfCancelled(limits);
        const std::uint8_t* in = bytes.data() + pixelOffset + stride * static_cast<std::uint64_t>(row);
        // Bottom-up files store the lowest row first: with height 3, stored row 0 goes to y = 2.
        const int y = static_cast<int>(topDown ? row : height - 1 - row);
        std::uint8_t* out = image.pixel(0, y);
        for (int x = 0; x < width; ++x, out += 4) {
            switch (bitsPerPixel) {
            case 1:
            case 4:
            case 8: {
                const std::uint32_t bitPos = static_cast<std::uint32_t>(x) * bitsPerPixel;
                // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 2 starts
                // at bit 8 and takes byte 1 shifted by 4; x = 3 starts at bit 12 and takes the
                // same byte shifted by 0.
                const std::uint32_t index
                    = (in[bitPos / 8] >> (8 - bitsPerPixel - bitPos % 8)) & ((1u << bitsPerPixel) - 1);
                // An index past a shortened palette gives opaque black instead of failing the
                // image.
                const auto& c = index < paletteSize ? palette[index] : std::array<std::uint8_t, 4> {0, 0, 0, 255};
                std::copy(c.begin(), c.end(), out);
                break;
            }
            case 24: {
                const std::uint8_t* p = in + 3 * static_cast<std::size_t>(x);
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
                out[3] = 255;
                break;
            }
            default: {
                const std::uint8_t* p = in + bitsPerPixel / 8 * static_cast<std::size_t>(x);
                const std::uint32_t v = bitsPerPixel == 16 ? le16(std::span(p, 2), 0) : le32(std::span(p, 4), 0);
                out[0] = red.extract(v);
                out[1] = green.extract(v);
                out[2] = blue.extract(v);
                out[3] = alpha.bits ? alpha.extract(v) : 255;
                // Whether an undeclared fourth byte is alpha can be decided only after the last
                // row, so the loop just records that a non-zero value was seen.
                anyAlpha = anyAlpha || out[3] != 0;
                break;
            }
            }
        }
    }
    // Without a declared alpha mask an all-zero fourth byte means "unused".
    if (alpha.bits && !hasAlphaMask && !anyAlpha) {
        for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    }
    return image;
}

std::vector<std::uint8_t> encodeBmp(std::span<const std::uint8_t> pixels, int width, int height)
{
    constexpr std::uint32_t infoHeaderSize = 108; // BITMAPV4HEADER
    const auto needed = checkedRgbaByteCount(width, height);
    // The limit leaves room for the 122 header bytes, so that the file size still fits its 32-bit
    // field.
    if (width < 1 || height < 1 || !needed
        || *needed > std::numeric_limits<std::uint32_t>::max() - fileHeaderSize - infoHeaderSize) {
        throw ImageCodingError(ImageCodingError::Kind::invalidInput,
            "Cannot write a BMP image of size " + decimalText(width) + "x" + decimalText(height));
    }
    if (pixels.size() < *needed) {
        throw ImageCodingError(ImageCodingError::Kind::invalidInput,
            "Not enough pixel bytes for a " + decimalText(width) + "x" + decimalText(height) + " image");
    }
    const auto imageSize = static_cast<std::uint32_t>(*needed);
    const std::uint32_t pixelOffset = fileHeaderSize + infoHeaderSize;
    std::vector<std::uint8_t> out;
    out.reserve(pixelOffset + *needed);
    out.push_back('B');
    out.push_back('M');
    put32(out, pixelOffset + imageSize);
    put32(out, 0);
    put32(out, pixelOffset);
    put32(out, infoHeaderSize);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height)); // positive: rows bottom-up, as every reader expects
    put16(out, 1);
    put16(out, 32);
    put32(out, biBitfields);
    put32(out, imageSize);
    put32(out, 2835); // 72 dots an inch
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0x00ff0000);
    put32(out, 0x0000ff00);
    put32(out, 0x000000ff);
    // The declared alpha mask makes decodeBmp keep a fully transparent image as it is, rather than
    // turning it opaque.
    put32(out, 0xff000000);
    put32(out, 0x73524742); // colour space "sRGB"
    // These 48 bytes bring the info header to the 108 announced above; the pixels must start at
    // exactly pixelOffset.
    out.insert(out.end(), 36 + 12, 0); // end points and gammas, unused with sRGB
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* p = pixels.data() + stride * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x, p += 4) {
            // Blue, green, red, alpha is the little-endian byte order of the masks above. Rows of
            // 4-byte pixels need no padding.
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            out.push_back(p[3]);
        }
    }
    return out;
}

} // namespace ferno
