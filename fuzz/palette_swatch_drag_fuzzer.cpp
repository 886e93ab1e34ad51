// The data of a palette swatch drag from untrusted bytes, as the gradient
// stop strip takes it: colours or nothing, never anything else.
#include "model/PaletteSwatchDrag.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view payload(reinterpret_cast<const char*>(data), size);
    const auto colors = ferno::decodePaletteSwatches(payload);
    if (!colors) return 0;
    if (colors->size() > ferno::paletteSwatchDrag::maxEntries) std::abort();
    // What was read writes and reads back to the same colours.
    if (ferno::decodePaletteSwatches(ferno::encodePaletteSwatches(*colors)) != colors) std::abort();
    return 0;
}
