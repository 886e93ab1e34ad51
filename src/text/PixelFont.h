#pragma once

// Loaded pixel fonts: 1-bit glyphs and the built-in 5x7 font.

#include "model/FontRef.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

// One glyph bitmap, 1 bit a pixel. Pixel (c, r) is bit i = r * width + c,
// found in byte i / 8 at bit 7 - i % 8; rows are not padded, so the bitmap
// holds (width * height + 7) / 8 bytes. A set bit is ink.
struct Glyph {
    std::vector<std::uint8_t> bitmap;
    int width = 0;
    int height = 0;
    int xOffset = 0;
    int yOffset = 0;

    // Out-of-range pixels and bitmaps shorter than the size read as clear.
    bool pixel(int column, int row) const;

    friend bool operator==(const Glyph&, const Glyph&) = default;
};

// Packed glyph of width x height clear pixels. The size must be valid.
Glyph blankGlyph(int width, int height, int xOffset = 0, int yOffset = 0);
void setGlyphPixel(Glyph& glyph, int column, int row);

// A glyph from text rows: width is the first row's length, height the row
// count, and every '1' inks its pixel.
Glyph glyphFromRows(const std::vector<std::string>& rows, int xOffset = 0, int yOffset = 0);

// The readers' missing-glyph box: a solid rectangle of max(h / 2, 3) by
// max(h - 2, 3) pixels for a font of line height h.
Glyph solidMissingBox(int lineHeight);

struct PixelFont {
    FontRef ref;
    int nativeHeight = 0;
    int baseline = 0;
    std::map<char32_t, Glyph> glyphs;
    Glyph missingBox;
    int tabAdvance = 0;

    static inline const std::string builtinName = "Ferno5x7";
    static inline const std::string builtinChecksum = "builtin";
    static FontRef builtinRef() { return {builtinName, builtinChecksum}; }
    static PixelFont builtin();

    // The glyph of a character (one grapheme cluster): the entry of its
    // first scalar, else the missing box. No case folding or other fallback.
    const Glyph& glyphFor(std::string_view character) const;

    friend bool operator==(const PixelFont&, const PixelFont&) = default;
};

} // namespace ferno
