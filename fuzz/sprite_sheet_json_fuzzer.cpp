// A sprite sheet's JSON description from untrusted text: a layout or
// nothing, and a layout is a grid whose cells lie inside the sheet.
#include "export/ExportedSheetJson.h"
#include "export/SpriteSheetImportModel.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    // The first two bytes choose the sheet's size the text must match.
    const std::int64_t width = 1 + data[0] * 4, height = 1 + data[1] * 4;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    const auto guess = ferno::sheetJsonLayout(text, width, height);
    if (!guess) return 0;
    const ferno::SpriteSheetGrid grid {width, height, guess->frameWidth, guess->frameHeight, guess->paddingX,
        guess->paddingY, guess->offsetX, guess->offsetY};
    if (guess->frameWidth < 1 || guess->frameHeight < 1 || guess->offsetX < 0 || guess->offsetY < 0
        || grid.cellCount() < 1 || grid.overLimit() || guess->sourceScale < 1)
        std::abort();
    return 0;
}
