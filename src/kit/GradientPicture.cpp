/*
 * Both functions fill a packed RGBA buffer by calling the caller's colour function once per pixel.
 * Only r, g and b are written; alpha keeps the 255 the buffer starts with, so the pictures are
 * opaque.
 */
#include "kit/GradientPicture.h"

#include <algorithm>

namespace ferno {

PickerPicture renderStrip(int height, const std::function<RGBBytes(double t)>& colorFn)
{
    const int n = std::max(height, 1);
    PickerPicture picture {1, n, std::vector<std::uint8_t>(std::size_t(n) * 4, 255)};
    for (int i = 0; i < n; ++i) {
        const RGBBytes c = colorFn(double(i) / double(n));
        std::uint8_t* p = picture.rgba.data() + std::size_t(i) * 4;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
    return picture;
}

PickerPicture renderSquare(int width, int height, const std::function<RGBBytes(double x, double y)>& colorFn)
{
    // A 200 x 101 square gives 100 x 50 samples. The minimum of 1 also keeps the divisions below
    // from dividing by zero.
    const int w = std::max(width / 2, 1);
    const int h = std::max(height / 2, 1);
    PickerPicture picture {w, h, std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h) * 4, 255)};
    std::uint8_t* p = picture.rgba.data();
    for (int j = 0; j < h; ++j) {
        const double fy = double(j) / double(h);
        for (int i = 0; i < w; ++i, p += 4) {
            const RGBBytes c = colorFn(double(i) / double(w), fy);
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
    return picture;
}

} // namespace ferno
