/*
 * Draws the two built-in pattern pictures pixel by pixel, choosing the drawing by the name's place
 * in ditherPatternResourceNames.
 */
#include "libraries/DitherPatternResources.h"

namespace ferno {

std::optional<RgbaImage> builtInDitherPatternResource(std::string_view name)
{
    int which = -1;
    for (std::size_t i = 0; i < ditherPatternResourceNames.size(); ++i)
        if (name == ditherPatternResourceNames[i]) which = int(i);
    if (which < 0) return std::nullopt;
    constexpr int side = 16;
    RgbaImage image(side, side);
    // In row 1 the first pattern inks x = 3, 7, 11 and 15; the second inks nothing there, but x =
    // 2, 6, 10 and 14 in row 2.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Opaque black ink on opaque white paper.
            const bool ink = which == 0 ? (x + y) % 4 == 0 : (x % 4 == 0 && y % 4 == 0) || (x % 4 == 2 && y % 4 == 2);
            std::uint8_t* p = image.pixel(x, y);
            p[0] = p[1] = p[2] = ink ? 0 : 255;
            p[3] = 255;
        }
    return image;
}

} // namespace ferno
