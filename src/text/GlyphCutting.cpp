/*
 * Cuts glyph bitmaps out of a page picture, keeps a running total of their size for one font, and
 * reads font files whole. A GlyphBudget belongs to a single font, because its byte total is never
 * reset.
 */
#include "text/GlyphCutting.h"

#include "text/FontImportError.h"
#include "text/FontLimits.h"

#include <fstream>
#include <system_error>

namespace ferno {

Glyph cutGlyph(const RgbaImage& page, std::int64_t x, std::int64_t y, int width, int height, int xOffset, int yOffset)
{
    Glyph g = blankGlyph(width, height, xOffset, yOffset);
    for (int r = 0; r < height; ++r) {
        const std::int64_t py = y + r;
        if (py < 0 || py >= page.height) continue;
        for (int c = 0; c < width; ++c) {
            // The sum is 64-bit and narrowed only after the range test. With x = -1 and width 3,
            // column 0 stays blank and columns 1 and 2 come from page columns 0 and 1.
            const std::int64_t px = x + c;
            if (px < 0 || px >= page.width) continue;
            if (page.pixel(static_cast<int>(px), static_cast<int>(py))[3] != 0) setGlyphPixel(g, c, r);
        }
    }
    return g;
}

void GlyphBudget::add(const PixelFont& font, char32_t scalar, const Glyph& g)
{
    // Bytes add up even when a scalar is defined twice, while the count test below lets a full
    // font replace a scalar it already has.
    bitmapBytes_ += g.bitmap.size();
    if (bitmapBytes_ > fontlimits::maxBitmapBytes) throw FontImportError::parseFailed(prefix_ + ": glyph bitmaps too large");
    if (font.glyphs.size() >= fontlimits::maxGlyphCount && !font.glyphs.contains(scalar))
        throw FontImportError::parseFailed(prefix_ + ": too many glyphs");
}

std::vector<std::uint8_t> readFontFile(const std::filesystem::path& path)
{
    const std::string shown = path.filename().string();
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw FontFileReadError("The file \"" + shown + "\" couldn't be opened because there is no such file.");
    const auto size = std::filesystem::file_size(path, error);
    if (error) throw FontFileReadError("The file \"" + shown + "\" couldn't be read.");
    // The size is tested before the buffer is allocated. A file that shrinks after this makes the
    // read fall short and throws.
    if (size > fontlimits::maxFileBytes) throw FontFileReadError("The file \"" + shown + "\" is too large for a font.");
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        throw FontFileReadError("The file \"" + shown + "\" couldn't be read.");
    return bytes;
}

} // namespace ferno
