/*
 * Blends RGBA pictures in place, row by row, under two source-over rules. compositeCelOver keeps
 * the scaled alpha as a fraction through the blend, while the merge functions cut it to a byte
 * first and leave partial coverage to PixelColor, so the two can differ slightly in their bytes.
 * Both work out the overlap from the stated sizes and also check the real span lengths.
 */
#include "commands/CompositeCelOver.h"

#include "model/PixelColor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace ferno {

void compositeCelOver(std::span<std::uint8_t> canvas, int canvasWidth, int canvasHeight, int layerWidth,
    int layerHeight, double opacity, std::span<const std::uint8_t> cel)
{
    const int rows = std::min(layerHeight, canvasHeight);
    const int cols = std::min(layerWidth, canvasWidth);
    if (rows <= 0 || cols <= 0) return;
    // The source alpha of each byte value, by the very expression the rule
    // names, so the table changes no result.
    std::array<double, 256> sourceAlpha {};
    // At opacity 0.5, alpha 255 gives 0.5 and alpha 0 gives 0, which the pixel loop skips.
    for (int a = 0; a < 256; ++a) sourceAlpha[std::size_t(a)] = opacity * (double(a) / 255.0);

    for (int y = 0; y < rows; ++y) {
        const std::size_t rowS = std::size_t(y) * std::size_t(layerWidth) * 4;
        const std::size_t rowD = std::size_t(y) * std::size_t(canvasWidth) * 4;
        // Pixels of this row that lie inside both arrays.
        std::size_t inside = std::size_t(cols);
        // The length test comes first because the unsigned subtraction would wrap for a row
        // starting past the end. With rowS 16 and 26 bytes, 10 remain, so two whole pixels are
        // used.
        inside = rowS + 3 < cel.size() ? std::min(inside, (cel.size() - rowS) / 4) : 0;
        inside = rowD + 3 < canvas.size() ? std::min(inside, (canvas.size() - rowD) / 4) : 0;
        const std::uint8_t* src = cel.data() + rowS;
        std::uint8_t* dst = canvas.data() + rowD;
        for (std::size_t x = 0; x < inside; ++x) {
            const std::uint8_t* p = src + x * 4;
            std::uint8_t* q = dst + x * 4;
            const double sa = sourceAlpha[p[3]];
            if (sa <= 0) continue;
            if (sa == 1.0) {
                // What the formula gives for an opaque source, without it.
                std::memcpy(q, p, 4);
                continue;
            }
            // Read before q[3] is overwritten below; the colour blend needs the old alpha.
            const double da = double(q[3]) / 255.0;
            const double oa = sa + (1.0 - sa) * da;
            if (oa <= 0) continue;
            for (int c = 0; c < 3; ++c) {
                // Colours are weighted by alpha and divided by the resulting alpha, as the bytes
                // are not premultiplied. With sa 0.5, 200 over an opaque 101 gives 150.5, stored
                // as 150.
                const double v = (sa * double(p[c]) + (1.0 - sa) * (da * double(q[c]))) / oa;
                q[c] = std::uint8_t(std::clamp(std::trunc(v), 0.0, 255.0));
            }
            q[3] = std::uint8_t(std::clamp(std::trunc(oa * 255.0), 0.0, 255.0));
        }
    }
}

void mergePictureOver(std::span<std::uint8_t> lower, int lowerWidth, int lowerHeight,
    std::span<const std::uint8_t> upper, int upperWidth, int upperHeight, double opacity)
{
    mergePictureOverAt(lower, lowerWidth, lowerHeight, upper, upperWidth, upperHeight, opacity, 0, 0);
}

void mergePictureOverAt(std::span<std::uint8_t> lower, int lowerWidth, int lowerHeight,
    std::span<const std::uint8_t> upper, int upperWidth, int upperHeight, double opacity, int offsetX, int offsetY)
{
    // The overlap in the upper picture's coordinates, in 64 bits so far
    // offsets cannot wrap.
    const std::int64_t x0 = std::max<std::int64_t>(0, -std::int64_t(offsetX));
    const std::int64_t y0 = std::max<std::int64_t>(0, -std::int64_t(offsetY));
    // With widths 10 over 8, offset -3 gives columns 3 to 9, landing on 0 to 6; offset 5 gives
    // columns 0 to 2, landing on 5 to 7.
    const std::int64_t x1 = std::min<std::int64_t>(upperWidth, std::int64_t(lowerWidth) - offsetX);
    const std::int64_t y1 = std::min<std::int64_t>(upperHeight, std::int64_t(lowerHeight) - offsetY);
    if (x0 >= x1 || y0 >= y1) return;
    const double o = std::clamp(opacity, 0.0, 1.0);
    for (std::int64_t y = y0; y < y1; ++y) {
        for (std::int64_t x = x0; x < x1; ++x) {
            const std::size_t s = (std::size_t(y) * std::size_t(upperWidth) + std::size_t(x)) * 4;
            const std::size_t d
                = (std::size_t(y + offsetY) * std::size_t(lowerWidth) + std::size_t(x + offsetX)) * 4;
            if (s + 3 >= upper.size() || d + 3 >= lower.size()) continue;
            if (upper[s + 3] == 0) continue;
            // Opacity 0.5 turns alpha 255 into 127 and alpha 1 into 0, which leaves the lower
            // pixel alone.
            const auto e = std::uint8_t(std::trunc(o * double(upper[s + 3])));
            if (e == 0) continue;
            const PixelColor source {upper[s], upper[s + 1], upper[s + 2], e};
            const PixelColor result = e == 255
                ? source
                : PixelColor::composited(source, PixelColor {lower[d], lower[d + 1], lower[d + 2], lower[d + 3]});
            lower[d] = result.r;
            lower[d + 1] = result.g;
            lower[d + 2] = result.b;
            lower[d + 3] = result.a;
        }
    }
}

} // namespace ferno
