#pragma once

// Glyphs cut by alpha out of a font's page picture, and the checks the
// picture-based readers share.

#include "platform/image/RgbaImage.h"
#include "text/PixelFont.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ferno {

// Page pixel (x + c, y + r) inks glyph pixel (c, r) when it lies on the page
// and its alpha is not 0; colour plays no part. The size must lie within
// 0 and fontlimits::maxGlyphSide.
Glyph cutGlyph(const RgbaImage& page, std::int64_t x, std::int64_t y, int width, int height, int xOffset, int yOffset);

// Keeps a font's glyph count and bitmap bytes within fontlimits.
class GlyphBudget {
public:
    // `prefix` starts the parse error's message ("FNT", "BDF").
    explicit GlyphBudget(std::string prefix) : prefix_(std::move(prefix)) {}
    // Throws FontImportError (parseFailed) when storing `g` under `scalar`
    // in `font` would pass a limit; call it before storing.
    void add(const PixelFont& font, char32_t scalar, const Glyph& g);

private:
    std::string prefix_;
    std::size_t bitmapBytes_ = 0;
};

// A whole font file, at most fontlimits::maxFileBytes. Throws
// FontFileReadError naming the file when it cannot be read.
std::vector<std::uint8_t> readFontFile(const std::filesystem::path& path);

} // namespace ferno

