/*
 * Takes an animated PNG apart and throws at the first breach of the structure it checks. One walk
 * over the chunks gathers the frame controls and, in step with them, the compressed data of each
 * frame. Each frame is then rebuilt as a still PNG from the shared header, palette and
 * transparency, and decoded by libpng. The resulting images are the frames' own rectangles, not
 * composed onto the canvas.
 */
#include "support/ApngReader.h"

#include <png.h>

#include <stdexcept>
#include <string>

#include <zlib.h>

namespace ferno::apngtest {

namespace {

// PNG numbers are big-endian. The casts come before the shifts, as a byte of 0x80 or more shifted
// by 24 would overflow an int. Four bytes must be readable at p.
std::uint32_t be32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void need(bool ok, const std::string& what)
{
    if (!ok) throw std::runtime_error("APNG: " + what);
}

// Appends length, type, data and CRC. The length counts the data alone, while the CRC covers type
// and data, which is why the position after the length is kept. An empty IEND takes 12 bytes.
void putChunk(std::vector<std::uint8_t>& out, const char* type, std::span<const std::uint8_t> data)
{
    const std::uint32_t n = std::uint32_t(data.size());
    out.insert(out.end(), {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)});
    const std::size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(crc32(0, Z_NULL, 0), out.data() + at, uInt(out.size() - at));
    out.insert(out.end(), {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8), std::uint8_t(crc)});
}

} // namespace

ApngRecord readApng(std::span<const std::uint8_t> bytes)
{
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    need(bytes.size() >= 8 && std::equal(signature, signature + 8, bytes.begin()), "no PNG signature");
    ApngRecord record;
    std::vector<std::uint8_t> ihdr, plte, trns;
    std::vector<std::vector<std::uint8_t>> data; // image data of each frame
    // fcTL and fdAT chunks share one count: two frames may run fcTL 0, fcTL 1, fdAT 2.
    std::uint32_t expectedSequence = 0;
    bool seenActl = false, seenIend = false;
    std::size_t at = 8;
    int chunkIndex = 0;
    while (at < bytes.size()) {
        need(!seenIend, "bytes after IEND");
        need(at + 12 <= bytes.size(), "truncated chunk");
        const std::uint32_t length = be32(bytes.data() + at);
        // The check before guarantees 12 bytes, so the subtraction cannot wrap, and no sum with a
        // huge length can overflow.
        need(length <= bytes.size() - at - 12, "chunk longer than the file");
        const std::string type(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
        const std::span<const std::uint8_t> body = bytes.subspan(at + 8, length);
        const uLong crc = crc32(crc32(0, Z_NULL, 0), bytes.data() + at + 4, uInt(length + 4));
        need(crc == be32(bytes.data() + at + 8 + length), "bad CRC in " + type);
        if (chunkIndex == 0) need(type == "IHDR", "first chunk is " + type);
        if (type == "IHDR") {
            ihdr.assign(body.begin(), body.end());
        } else if (type == "PLTE" || type == "tRNS") {
            need(record.frames.empty(), type + " after the first frame's control");
            (type == "PLTE" ? plte : trns).assign(body.begin(), body.end());
        } else if (type == "acTL") {
            need(chunkIndex == 1, "acTL not right after IHDR");
            need(length == 8, "acTL length");
            record.numFrames = be32(body.data());
            record.numPlays = be32(body.data() + 4);
            seenActl = true;
        } else if (type == "fcTL") {
            // The length is settled before fields up to body[25] are read.
            need(seenActl && length == 26, "fcTL without acTL or of wrong length");
            // The count advances inside the argument, which works because need is a function and
            // its arguments are always evaluated.
            need(be32(body.data()) == expectedSequence++, "fcTL sequence number");
            ApngFrameRecord f;
            f.width = be32(body.data() + 4);
            f.height = be32(body.data() + 8);
            f.x = be32(body.data() + 12);
            f.y = be32(body.data() + 16);
            f.delayNumerator = std::uint16_t((body[20] << 8) | body[21]);
            f.delayDenominator = std::uint16_t((body[22] << 8) | body[23]);
            f.dispose = body[24];
            f.blend = body[25];
            record.frames.push_back(f);
            data.emplace_back();
        } else if (type == "IDAT") {
            // Exactly one fcTL must have come before, so a still image outside the animation is
            // refused.
            need(record.frames.size() == 1, "IDAT must belong to the first frame");
            data.back().insert(data.back().end(), body.begin(), body.end());
        } else if (type == "fdAT") {
            need(record.frames.size() >= 2 && length >= 4, "fdAT before a later frame's fcTL");
            need(be32(body.data()) == expectedSequence++, "fdAT sequence number");
            // Leaves out the four-byte sequence number; what remains is ordinary IDAT data.
            data.back().insert(data.back().end(), body.begin() + 4, body.end());
        } else if (type == "IEND") {
            seenIend = true;
        }
        // Chunk types not named above are stepped over once their CRC has passed.
        at += 12 + std::size_t(length);
        ++chunkIndex;
    }
    need(seenIend, "no IEND");
    need(seenActl, "no acTL");
    need(record.numFrames == record.frames.size(), "acTL frame count differs from the frames");
    for (std::size_t i = 0; i < record.frames.size(); ++i) {
        ApngFrameRecord& f = record.frames[i];
        need(!data[i].empty(), "frame without data");
        std::vector<std::uint8_t> png(signature, signature + 8);
        std::vector<std::uint8_t> header = ihdr;
        // Replaces the canvas size with the frame's, width in bytes 0 to 3 and height in 4 to 7,
        // and keeps the depth and colour type. A width of 300 becomes 0, 0, 1, 44.
        for (int k = 0; k < 4; ++k) {
            header[std::size_t(k)] = std::uint8_t(f.width >> (24 - 8 * k));
            header[std::size_t(4 + k)] = std::uint8_t(f.height >> (24 - 8 * k));
        }
        putChunk(png, "IHDR", header);
        // PNG requires the palette before the transparency, and both before the image data.
        if (!plte.empty()) putChunk(png, "PLTE", plte);
        if (!trns.empty()) putChunk(png, "tRNS", trns);
        putChunk(png, "IDAT", data[i]);
        putChunk(png, "IEND", {});
        // libpng's own reader, so the frames are checked by a decoder other than ours.
        png_image image {};
        image.version = PNG_IMAGE_VERSION;
        need(png_image_begin_read_from_memory(&image, png.data(), png.size()) != 0, "libpng cannot read a frame");
        // Set between begin and finish, this makes libpng convert any colour type to the four
        // bytes per pixel that the image holds.
        image.format = PNG_FORMAT_RGBA;
        f.image = RgbaImage(int(image.width), int(image.height));
        const bool read = png_image_finish_read(&image, nullptr, f.image.pixels.data(), 0, nullptr) != 0;
        // Freed before the check, which may throw; the outcome is already kept in read.
        png_image_free(&image);
        need(read, "libpng cannot decode a frame");
    }
    return record;
}

} // namespace ferno::apngtest
