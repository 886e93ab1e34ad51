/*
 * Draws a tip into a square RGBA picture, starting with the optional grey backdrop. A custom shape
 * then takes its pixels from the caller's mask, with the colour bytes replacing the ink when
 * given, while the other shapes come from the same tip offsets the tools use. The vectors are only
 * pointed to, so they must outlive the calls made on this struct.
 */
#include "tools/BrushSizePreviewImage.h"

#include "tools/BrushTip.h"

#include <algorithm>

namespace ferno {

namespace {

constexpr std::uint8_t solidGrey = 50;

} // namespace

bool BrushSizePreview::drawsCustomTip() const
{
    // Checks the sides but not the mask's length; image() tests each index against the mask
    // instead.
    if (shape != BrushShape::custom || !customPixels) return false;
    return customWidth >= 1 && customHeight >= 1 && customWidth <= maxTipSide && customHeight <= maxTipSide;
}

int BrushSizePreview::dimension() const
{
    // The clamp applies to the requested side only; a drawable custom tip may still raise the
    // result, so a side of 16 with a 20 x 9 tip gives 20.
    const int n = std::clamp(previewDimension, 1, maxPreviewDimension);
    if (!drawsCustomTip()) return n;
    return std::max({n, customWidth, customHeight});
}

RgbaImage BrushSizePreview::image() const
{
    const int n = dimension();
    RgbaImage picture(n, n);
    // Light ink on the dark backdrop, black ink without it.
    const std::uint8_t ink = solidBackground ? 220 : 0;
    if (solidBackground)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                std::uint8_t* p = picture.pixel(x, y);
                p[0] = p[1] = p[2] = solidGrey;
                p[3] = 255;
            }
    // Overwrites all four bytes without blending, so a partly covered pixel replaces the backdrop
    // and keeps its own alpha. Coordinates outside the picture are ignored.
    const auto paint = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        if (x < 0 || y < 0 || x >= n || y >= n) return;
        std::uint8_t* p = picture.pixel(x, y);
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    };
    const int c = n / 2;

    if (shape == BrushShape::custom) {
        if (!drawsCustomTip()) {
            paint(c, c, ink, ink, ink, 255);
            return picture;
        }
        const std::vector<std::uint8_t>& mask = *customPixels;
        const std::vector<std::uint8_t>* colors = customColorPixels;
        const int ox = std::max((n - customWidth) / 2, 0);
        const int oy = std::max((n - customHeight) / 2, 0);
        // A mask of only 0 and 1 marks pixels on or off (the shipped dither
        // tips): its pixels are whole, not 1/255 covered.
        const bool hard = std::all_of(mask.begin(), mask.end(), [](std::uint8_t m) { return m <= 1; });
        for (int r = 0; r < customHeight; ++r)
            for (int k = 0; k < customWidth; ++k) {
                const std::size_t i = std::size_t(r) * std::size_t(customWidth) + std::size_t(k);
                if (i >= mask.size() || mask[i] == 0) continue;
                if (!colors) {
                    // In a mask with any byte above 1, the byte itself becomes the alpha, so 128
                    // gives about half coverage.
                    paint(ox + k, oy + r, ink, ink, ink, hard ? std::uint8_t(255) : mask[i]);
                    continue;
                }
                // A pixel without its four colour bytes, or a see-through
                // one, leaves the background.
                if (i * 4 + 3 >= colors->size()) continue;
                const std::uint8_t* rgba = colors->data() + i * 4;
                if (rgba[3] == 0) continue;
                paint(ox + k, oy + r, rgba[0], rgba[1], rgba[2], rgba[3]);
            }
        return picture;
    }

    // For n = 16 this is 12; with the centre at 8, a square's offsets of -6 to 5 land on pixels 2
    // to 13.
    const int d = std::max(n * 3 / 4, 1);
    // The pencil's diamond is |x| + |y| <= d / 2, which for an even d is the
    // odd diamond one wider.
    const TipOffsets offsets
        = shape == BrushShape::diamond ? shapeTipOffsets(shape, d / 2 * 2 + 1) : shapeTipOffsets(shape, d);
    for (const IntPoint& o : offsets) paint(c + o.x, c + o.y, ink, ink, ink, 255);
    return picture;
}

} // namespace ferno
