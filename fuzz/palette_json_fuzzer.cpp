// A palette file's JSON from untrusted bytes, as "Palette..." imports it:
// either a palette or the typed import error, never anything else.
#include "shell/FileTransfers.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const ferno::Palette p = ferno::paletteFromJson(text);
        if (p.colors.empty() || p.colors.size() > ferno::Palette::maxColors) std::abort();
        if (p.isCustomColor.size() != p.colors.size()) std::abort();
        // What was read writes and reads back to the same colours.
        if (ferno::paletteFromJson(p.jsonData()).colors != p.colors) std::abort();
    } catch (const ferno::PaletteImportError&) {
    }
    return 0;
}
