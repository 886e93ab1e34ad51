// BDF font reader over untrusted bytes: every input either reads into a font
// whose glyphs keep within the reader's limits or fails with the font error.
//
// Seed corpus (fuzz/corpus/bdf_font_fuzzer/): small BDF files written by hand
// (a two-glyph font with CR LF line ends, a block cut off by the end).
#include "text/BdfFontReader.h"
#include "text/FontImportError.h"
#include "text/FontLimits.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const ferno::PixelFont font = ferno::parseBDFFont(std::span<const std::uint8_t>(data, size), "F", "sum");
        if (font.glyphs.empty() || font.nativeHeight > ferno::fontlimits::maxGlyphSide) std::abort();
        for (const auto& [scalar, glyph] : font.glyphs)
            if (glyph.width < 0 || glyph.height < 0 || glyph.width > ferno::fontlimits::maxGlyphSide
                || glyph.height > ferno::fontlimits::maxGlyphSide)
                std::abort();
    } catch (const ferno::FontImportError&) {
    }
    return 0;
}
