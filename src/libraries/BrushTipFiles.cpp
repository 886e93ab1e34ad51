/*
 * Turns PNG and GIMP-brush images into brush presets. The load functions read a file up to the
 * library's size limit and pass its bytes to the matching read function, which checks them, fills
 * a coverage mask and, where there is colour, an RGBA array, and finishes in fileTip(). A file
 * that is unreadable, malformed or wholly empty of paint gives nullopt instead of an error.
 * Nothing is kept between calls.
 */
#include "libraries/BrushTipFiles.h"

#include "libraries/LibraryFolder.h"
#include "model/BrushShape.h"
#include "platform/Digest.h"
#include "platform/image/ImageCodec.h"

#include <algorithm>

namespace ferno {

namespace fs = std::filesystem;

namespace {

// Does no bounds check: the caller must make sure that at + 3 lies inside the bytes.
std::uint32_t bigEndian32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16) | (std::uint32_t(bytes[at + 2]) << 8)
        | std::uint32_t(bytes[at + 3]);
}

bool isValidUtf8(std::span<const std::uint8_t> text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const std::uint8_t lead = text[i];
        int extra = 0;
        std::uint32_t cp = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the sequence's last byte. A two-byte lead as the final byte of
        // the text gives an index equal to the size and is refused before anything is read past
        // the end.
        if (i + std::size_t(extra) >= text.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const std::uint8_t next = text[i + std::size_t(k)];
            if ((next & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        // The smallest code point that needs each length, indexed by the number of extra bytes. It
        // refuses overlong forms: C0 80 decodes to 0, below 0x80. Surrogates and values above
        // 10FFFF are refused as well.
        const std::uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < smallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += std::size_t(extra) + 1;
    }
    return true;
}

std::string trimmedName(std::string text)
{
    // NUL counts as blank because the name is cut from the header by length, so a terminator or
    // padding comes along with it. The result may be empty.
    const auto trimmed = [](char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\n'; };
    while (!text.empty() && trimmed(text.back())) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && trimmed(text[start])) ++start;
    return text.substr(start);
}

// A tip has colour when a pixel that shows has channels that are not all equal.
bool hasColour(const std::vector<std::uint8_t>& rgba)
{
    // An opaque grey pixel such as 90, 90, 90 does not count, nor does a coloured one with alpha
    // 0. An empty array has no colour.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (rgba[i + 3] != 0 && (rgba[i] != rgba[i + 1] || rgba[i + 1] != rgba[i + 2])) return true;
    return false;
}

// Normalising makes different spellings of a path agree: /a/b/../c.png becomes /a/c.png. The
// preset id is hashed from this text, so both spellings yield the same id. Symbolic links are not
// resolved.
std::string absolutePath(const fs::path& file)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(file, error);
    return (error ? file : absolute).lexically_normal().string();
}

BrushPreset fileTip(const fs::path& file, std::string name, std::int64_t width, std::int64_t height,
    std::vector<std::uint8_t> mask, std::vector<std::uint8_t> colours)
{
    const std::string path = absolutePath(file);
    BrushPreset p;
    p.id = stablePresetID(path);
    p.name = std::move(name);
    p.shape = std::string(rawValue(BrushShape::custom));
    p.customPixels = std::move(mask);
    // Grey pictures keep the mask alone, so effectiveCapabilities() reports no colour data for
    // them.
    if (hasColour(colours)) p.customColorPixels = std::move(colours);
    p.width = width;
    p.height = height;
    p.source = BrushTipSource::file(path);
    return p;
}

std::optional<std::vector<std::uint8_t>> readBytes(const fs::path& file)
{
    const auto text = library::readFile(file, library::maxImageFileBytes);
    if (!text) return std::nullopt;
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

} // namespace

// The 16 bytes of an MD5 digest fill the id exactly. The same path gives the same id at every
// load, which lets favourites find the tip again; moving or renaming the file gives a new one. The
// picture's content plays no part.
Uuid stablePresetID(const std::string& path)
{
    const auto hash = digest::md5(digest::bytesOf(path));
    Uuid::Bytes bytes {};
    std::copy(hash.begin(), hash.end(), bytes.begin());
    return Uuid(bytes);
}

std::optional<BrushPreset> readPNGTip(std::span<const std::uint8_t> bytes, const fs::path& file)
{
    RgbaImage image;
    try {
        // Decoded within the image limits before anything is scaled: a
        // picture larger than the editor opens is no tip.
        ImageDecodeLimits limits;
        // 256 MiB.
        limits.maxTotalBytes = std::uint64_t(256) << 20;
        limits.maxFrames = 1;
        image = decodeImage(bytes, limits);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (image.width < 1 || image.height < 1) return std::nullopt;
    // Each side is capped on its own, so proportions may change: with the limit of 128, a 256 x 64
    // picture becomes 128 x 64. Smaller pictures are not enlarged.
    const int w = std::min(image.width, maxFileTipSide);
    const int h = std::min(image.height, maxFileTipSide);
    // Larger pictures are squeezed to 128 in that direction by taking the
    // pixel under each target pixel's centre, which keeps pixel art crisp.
    std::vector<std::uint8_t> colours(std::size_t(w) * std::size_t(h) * 4);
    std::vector<std::uint8_t> mask(std::size_t(w) * std::size_t(h));
    bool anyShown = false;
    for (int y = 0; y < h; ++y) {
        // With 256 rows squeezed to 128, target row 0 reads source row 1 and row 127 reads row
        // 255. Without squeezing, the formula gives y itself. The result stays below the image
        // height, and the 64-bit product cannot overflow.
        const int sy = int((std::int64_t(2 * y + 1) * image.height) / (2 * std::int64_t(h)));
        for (int x = 0; x < w; ++x) {
            const int sx = int((std::int64_t(2 * x + 1) * image.width) / (2 * std::int64_t(w)));
            const std::uint8_t* src = image.pixel(sx, sy);
            const std::size_t at = std::size_t(y) * std::size_t(w) + std::size_t(x);
            const unsigned a = src[3];
            // Straight colour, as the stroke and the selection tips keep it.
            for (int c = 0; c < 3; ++c) colours[at * 4 + std::size_t(c)] = src[c];
            colours[at * 4 + 3] = std::uint8_t(a);
            mask[at] = std::uint8_t(a);
            anyShown = anyShown || a != 0;
        }
    }
    if (!anyShown) return std::nullopt;
    return fileTip(file, file.stem().string(), w, h, std::move(mask), std::move(colours));
}

std::optional<BrushPreset> readGBRTip(std::span<const std::uint8_t> bytes, const fs::path& file)
{
    // The fixed part of the header; the reads up to byte 23 below depend on this test.
    if (bytes.size() < 28) return std::nullopt;
    const std::uint32_t headerSize = bigEndian32(bytes, 0);
    const std::uint32_t version = bigEndian32(bytes, 4);
    const std::uint32_t width = bigEndian32(bytes, 8);
    const std::uint32_t height = bigEndian32(bytes, 12);
    const std::uint32_t depth = bigEndian32(bytes, 16);
    // Unlike a PNG, a larger brush is refused, not scaled. The limit also keeps the byte count
    // computed below at 65536 or less.
    if (width < 1 || width > 128 || height < 1 || height > 128) return std::nullopt;
    if (depth != 1 && depth != 4) return std::nullopt;
    // A header no longer than the file keeps the later subtraction from wrapping around.
    if (headerSize < 28 || headerSize > bytes.size()) return std::nullopt;
    if (version < 1 || version > 3) return std::nullopt;
    // Version 1 is accepted without the GIMP marker.
    if (version != 1 && !(bytes[20] == 'G' && bytes[21] == 'I' && bytes[22] == 'M' && bytes[23] == 'P'))
        return std::nullopt;

    std::string name = file.stem().string();
    // A name that is not valid UTF-8, or is blank after trimming, does not reject the brush; the
    // file's stem is used instead.
    if (version == 3 && headerSize != 28) {
        const auto text = bytes.subspan(28, headerSize - 28);
        if (isValidUtf8(text)) {
            std::string header = trimmedName(std::string(text.begin(), text.end()));
            if (!header.empty()) name = std::move(header);
        }
    }

    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    const std::size_t dataBytes = pixels * depth;
    // Too few pixel bytes refuse the file; bytes after the pixels are ignored.
    if (bytes.size() - headerSize < dataBytes) return std::nullopt;
    const auto data = bytes.subspan(headerSize, dataBytes);

    std::vector<std::uint8_t> mask(pixels);
    std::vector<std::uint8_t> colours;
    bool anyShown = false;
    if (depth == 1) {
        // Stored as ink darkness: 0 paints fully, 255 is empty.
        for (std::size_t i = 0; i < pixels; ++i) {
            // A stored 200 becomes a coverage of 55. The colour array stays empty for this depth,
            // so fileTip() adds no colour.
            mask[i] = std::uint8_t(255 - data[i]);
            anyShown = anyShown || mask[i] != 0;
        }
    } else {
        colours.assign(data.begin(), data.end());
        for (std::size_t i = 0; i < pixels; ++i) {
            // Alpha, the fourth byte of each pixel, serves as the coverage.
            mask[i] = data[i * 4 + 3];
            anyShown = anyShown || mask[i] != 0;
        }
    }
    if (!anyShown) return std::nullopt;
    return fileTip(file, std::move(name), width, height, std::move(mask), std::move(colours));
}

// The path is passed on only for the preset's name, id and source; the picture itself comes from
// the bytes already read.
std::optional<BrushPreset> loadPNGTip(const fs::path& file)
{
    const auto bytes = readBytes(file);
    return bytes ? readPNGTip(*bytes, file) : std::nullopt;
}

// The file's extension is not looked at, so the caller has to choose between this and
// loadPNGTip().
std::optional<BrushPreset> loadGBRTip(const fs::path& file)
{
    const auto bytes = readBytes(file);
    return bytes ? readGBRTip(*bytes, file) : std::nullopt;
}

} // namespace ferno
