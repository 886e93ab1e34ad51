// Sprite-sheet font reader over untrusted bytes. The input is the JSON
// manifest, a NUL byte, then the sheet's PNG bytes (no NUL: the sheet is
// empty).
//
// Seed corpus (fuzz/corpus/sprite_sheet_font_fuzzer/): a three-glyph manifest
// written by hand followed by a 4x2 RGBA PNG written with zlib by a short script.
#include "text/FontImportError.h"
#include "text/SpriteSheetFontReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t* end = data + size;
    const std::uint8_t* split = std::find(data, end, std::uint8_t {0});
    const std::span<const std::uint8_t> manifest(data, split);
    const std::vector<std::uint8_t> sheet(split == end ? end : split + 1, end);
    try {
        const ferno::PixelFont font = ferno::parseSpriteSheetFont(manifest, [&] { return sheet; }, "F", "sum");
        for (const auto& [scalar, glyph] : font.glyphs)
            if (glyph.bitmap.size() != (std::size_t(glyph.width) * glyph.height + 7) / 8) std::abort();
    } catch (const ferno::FontImportError&) {
    }
    return 0;
}
