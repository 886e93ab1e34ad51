/*
 * Finds the orientation tag in Exif data and applies it to a decoded picture. exifOrientation
 * settles the byte order, follows the offset to the first directory and scans its entries through
 * TiffReader, falling back to 1 whenever the data does not hold up. applyExifOrientation then
 * builds a new image by asking, for each upright pixel, which stored pixel belongs there.
 */
#include "platform/image/ExifOrientation.h"

#include <cstring>

namespace ferno {

namespace {

struct TiffReader {
    std::span<const std::uint8_t> data;
    bool bigEndian = false;

    // Compares by subtraction, so a huge offset from the file cannot wrap round and pass. u16 and
    // u32 do not check bounds themselves; call this first.
    bool has(std::size_t offset, std::size_t length) const
    {
        return offset <= data.size() && length <= data.size() - offset;
    }
    std::uint32_t u16(std::size_t at) const
    {
        return bigEndian ? (data[at] << 8) | data[at + 1] : data[at] | (data[at + 1] << 8);
    }
    std::uint32_t u32(std::size_t at) const
    {
        return bigEndian ? (u16(at) << 16) | u16(at + 2) : u16(at) | (u16(at + 2) << 16);
    }
};

} // namespace

int exifOrientation(std::span<const std::uint8_t> exif)
{
    static constexpr std::uint8_t exifPrefix[] = {'E', 'x', 'i', 'f', 0, 0};
    if (exif.size() >= sizeof exifPrefix && std::memcmp(exif.data(), exifPrefix, sizeof exifPrefix) == 0) {
        exif = exif.subspan(sizeof exifPrefix);
    }
    // Built after the prefix is cut off, because the offsets in the data count from the byte-order
    // mark.
    TiffReader tiff {exif};
    if (!tiff.has(0, 8)) return 1;
    if (exif[0] == 'I' && exif[1] == 'I') {
        tiff.bigEndian = false;
    } else if (exif[0] == 'M' && exif[1] == 'M') {
        tiff.bigEndian = true;
    } else {
        return 1;
    }
    if (tiff.u16(2) != 42) return 1;
    const std::size_t ifd = tiff.u32(4);
    if (!tiff.has(ifd, 2)) return 1;
    const std::size_t count = tiff.u16(ifd);
    for (std::size_t i = 0; i < count; ++i) {
        // Entries of 12 bytes follow the 2-byte count: with the directory at 8, entry 2 starts at
        // 34. Each holds the tag at 0, type at 2, count at 4 and value at 8.
        const std::size_t entry = ifd + 2 + i * 12;
        // Also bounds the loop when the count claims more entries than the data holds.
        if (!tiff.has(entry, 12)) return 1;
        if (tiff.u16(entry) != 0x0112) continue;
        const std::uint32_t type = tiff.u16(entry + 2);
        if (tiff.u32(entry + 4) < 1) return 1;
        // The tag is meant to be a SHORT, but cameras write it in other integer
        // types too (a signed LONG is common); the value sits at the start of
        // the value field in the width of its type.
        std::int64_t value = 0;
        switch (type) {
        case 1: // BYTE
            value = exif[entry + 8];
            break;
        case 6: // SBYTE
            value = static_cast<std::int8_t>(exif[entry + 8]);
            break;
        case 3: // SHORT
            // Must be read as 16 bits: a big-endian 6 is stored as 00 06 00 00, which would read
            // as 393216 in 32 bits.
            value = tiff.u16(entry + 8);
            break;
        case 8: // SSHORT
            value = static_cast<std::int16_t>(tiff.u16(entry + 8));
            break;
        case 4: // LONG
            value = tiff.u32(entry + 8);
            break;
        case 9: // SLONG
            value = static_cast<std::int32_t>(tiff.u32(entry + 8));
            break;
        default:
            return 1;
        }
        // The first matching entry decides, and later duplicates are not looked at. The 64-bit
        // value keeps both a large LONG and a negative SLONG out of range.
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

RgbaImage applyExifOrientation(RgbaImage image, int orientation)
{
    if (orientation < 2 || orientation > 8) return image;
    const int w = image.width;
    const int h = image.height;
    const bool swaps = orientation >= 5;
    // A separate image is needed, since writing in place would overwrite pixels that are still to
    // be read.
    RgbaImage out(swaps ? h : w, swaps ? w : h);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // The stored pixel that shows at (x, y) of the upright picture.
            int sx = x;
            int sy = y;
            switch (orientation) {
            case 2:
                sx = w - 1 - x;
                break;
            case 3:
                sx = w - 1 - x;
                sy = h - 1 - y;
                break;
            case 4:
                sy = h - 1 - y;
                break;
            case 5:
                sx = y;
                sy = x;
                break;
            // For a stored 3x2 picture the result is 2x3, and its top-left pixel comes from (0,
            // 1), the stored bottom-left corner.
            case 6:
                sx = y;
                sy = h - 1 - x;
                break;
            case 7:
                sx = w - 1 - y;
                sy = h - 1 - x;
                break;
            case 8:
                sx = w - 1 - y;
                sy = x;
                break;
            default:
                break;
            }
            std::memcpy(out.pixel(x, y), image.pixel(sx, sy), 4);
        }
    }
    return out;
}

} // namespace ferno
