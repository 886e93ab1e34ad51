// BMFont text reader with its page picture over untrusted bytes. The input
// is the ".fnt" text, a NUL byte, then the page's PNG bytes (no NUL: the
// page is empty).
//
// Seed corpus (fuzz/corpus/fnt_font_fuzzer/): a two-character font written
// by hand followed by a 4x2 RGBA PNG written with zlib by a short script.
#include "text/FntFontReader.h"
#include "text/FontImportError.h"
#include "text/FontLimits.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t* end = data + size;
    const std::uint8_t* split = std::find(data, end, std::uint8_t {0});
    const std::span<const std::uint8_t> text(data, split);
    const std::vector<std::uint8_t> page(split == end ? end : split + 1, end);
    try {
        const ferno::PixelFont font = ferno::parseFNTFont(text, [&](const std::string&) { return page; }, "F", "sum");
        for (const auto& [scalar, glyph] : font.glyphs)
            if (glyph.bitmap.size() != (std::size_t(glyph.width) * glyph.height + 7) / 8) std::abort();
    } catch (const ferno::FontImportError&) {
    } catch (const ferno::FontFileReadError&) {
    }
    return 0;
}
