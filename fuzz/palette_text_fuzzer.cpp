// GIMP palette text and hex colour lists from untrusted bytes: the readers,
// and the writer on whatever they read.
#include "base/Json.h"
#include "model/Palette.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto p = ferno::Palette::fromGimpPaletteText(text)) {
        if (p->colors.empty() || p->colors.size() > ferno::Palette::maxColors) std::abort();
        const std::string written = p->gimpPaletteText();
        // What was written reads back to the same colours.
        auto again = ferno::Palette::fromGimpPaletteText(written);
        if (!again || again->colors != p->colors) std::abort();
        (void)p->jsonData();
    }
    if (auto p = ferno::Palette::fromHexList(text, "fuzz")) {
        if (p->colors.empty() || p->colors.size() > ferno::Palette::maxColors) std::abort();
        (void)p->jsonData();
    }
    return 0;
}
