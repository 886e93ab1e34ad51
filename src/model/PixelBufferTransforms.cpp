// Whole-pixel geometric transforms: every output pixel is a copy of one
// source pixel or transparent. Each builds flat bytes and lets the
// constructor build the tile mirror once.

#include "model/PixelBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace ferno {

namespace {

int checkedProduct(int a, int b)
{
    const std::int64_t p = std::int64_t(a) * std::int64_t(b);
    if (p > std::numeric_limits<int>::max()) throw std::length_error("pixel buffer is too large");
    return int(p);
}

// Copies the part of source row `sy` that lands in the destination row when
// the source is shifted right by `ox` (which may be negative).
void copyShiftedRow(const std::uint8_t* src, int srcWidth, std::uint8_t* dstRow, int dstWidth, std::int64_t ox)
{
    const std::int64_t first = std::max<std::int64_t>(0, -ox); // first source column
    const std::int64_t last = std::min<std::int64_t>(srcWidth, dstWidth - ox); // one past the last
    if (last <= first) return;
    std::memcpy(dstRow + std::size_t(first + ox) * 4, src + std::size_t(first) * 4, std::size_t(last - first) * 4);
}

} // namespace

PixelBuffer PixelBuffer::cropped(const Rect& rect) const
{
    const double minX = rect.minX();
    const double minY = rect.minY();
    const double w = std::fabs(rect.size.width);
    const double h = std::fabs(rect.size.height);
    auto fitsInt = [](double v) {
        return std::isfinite(v) && v > double(std::numeric_limits<int>::min()) - 1.0
            && v < double(std::numeric_limits<int>::max()) + 1.0;
    };
    // A rectangle that is not finite or leaves the integer range counts as under one pixel.
    if (!fitsInt(minX) || !fitsInt(minY) || !fitsInt(w) || !fitsInt(h)) return PixelBuffer(1, 1);
    const int x0 = int(minX), y0 = int(minY), cw = int(w), ch = int(h);
    if (cw < 1 || ch < 1) return PixelBuffer(1, 1);

    PixelBytes out(byteCount(cw, ch));
    const std::uint8_t* src = flat().data();
    for (int dy = 0; dy < ch; ++dy) {
        const std::int64_t sy = std::int64_t(y0) + dy;
        if (sy < 0 || sy >= height_) continue;
        copyShiftedRow(src + std::size_t(sy) * std::size_t(width_) * 4, width_,
            out.data() + std::size_t(dy) * std::size_t(cw) * 4, cw, -std::int64_t(x0));
    }
    return PixelBuffer(cw, ch, std::move(out));
}

PixelBuffer PixelBuffer::scaledUp(int factor) const
{
    if (factor < 2) return *this;
    const int ow = checkedProduct(width_, factor);
    const int oh = checkedProduct(height_, factor);
    PixelBytes out(byteCount(ow, oh));
    const std::uint8_t* src = flat().data();
    const std::size_t outRow = std::size_t(ow) * 4;
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* first = out.data() + std::size_t(y) * std::size_t(factor) * outRow;
        const std::uint8_t* s = src + std::size_t(y) * std::size_t(width_) * 4;
        std::uint8_t* d = first;
        for (int x = 0; x < width_; ++x, s += 4)
            for (int j = 0; j < factor; ++j, d += 4) std::memcpy(d, s, 4);
        for (int i = 1; i < factor; ++i) std::memcpy(first + std::size_t(i) * outRow, first, outRow);
    }
    return PixelBuffer(ow, oh, std::move(out));
}

PixelBuffer PixelBuffer::resized(int w, int h) const
{
    if (w < 1 || h < 1 || (w == width_ && h == height_)) return *this;
    PixelBytes out(byteCount(w, h));
    if (width_ > 0 && height_ > 0) {
        const std::uint8_t* src = flat().data();
        std::uint8_t* d = out.data();
        for (int dy = 0; dy < h; ++dy) {
            const std::int64_t sy = std::int64_t(dy) * height_ / h;
            const std::uint8_t* row = src + std::size_t(sy) * std::size_t(width_) * 4;
            for (int dx = 0; dx < w; ++dx, d += 4)
                std::memcpy(d, row + std::size_t(std::int64_t(dx) * width_ / w) * 4, 4);
        }
    }
    return PixelBuffer(w, h, std::move(out));
}

PixelBuffer PixelBuffer::scale2x() const
{
    const int ow = checkedProduct(width_, 2);
    const int oh = checkedProduct(height_, 2);
    PixelBytes out(byteCount(ow, oh));
    const std::uint8_t* src = flat().data();
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, width_ - 1);
        y = std::clamp(y, 0, height_ - 1);
        std::uint32_t v;
        std::memcpy(&v, src + (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4, 4);
        return v;
    };
    auto put = [&](int x, int y, std::uint32_t v) {
        std::memcpy(out.data() + (std::size_t(y) * std::size_t(ow) + std::size_t(x)) * 4, &v, 4);
    };
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const std::uint32_t p = at(x, y);
            const std::uint32_t a = at(x, y - 1); // above
            const std::uint32_t b = at(x + 1, y); // right
            const std::uint32_t c = at(x - 1, y); // left
            const std::uint32_t d = at(x, y + 1); // below
            put(2 * x, 2 * y, (c == a && c != d && a != b) ? a : p);
            put(2 * x + 1, 2 * y, (a == b && a != c && b != d) ? b : p);
            put(2 * x, 2 * y + 1, (d == c && d != b && c != a) ? c : p);
            put(2 * x + 1, 2 * y + 1, (b == d && b != a && d != c) ? d : p);
        }
    return PixelBuffer(ow, oh, std::move(out));
}

namespace {

// Builds an ow x oh buffer in which source pixel (x, y) goes to map(x, y).
template <class Map> PixelBytes remapped(const std::uint8_t* src, int w, int h, int ow, int oh, Map map)
{
    PixelBytes out(PixelBuffer::byteCount(ow, oh));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto [ox, oy] = map(x, y);
            std::memcpy(out.data() + (std::size_t(oy) * std::size_t(ow) + std::size_t(ox)) * 4,
                src + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4, 4);
        }
    return out;
}

} // namespace

PixelBuffer PixelBuffer::rotatedClockwise() const
{
    const int w = width_, h = height_;
    return PixelBuffer(
        h, w, remapped(flat().data(), w, h, h, w, [&](int x, int y) { return std::pair(h - 1 - y, x); }));
}

PixelBuffer PixelBuffer::rotatedCounterClockwise() const
{
    const int w = width_, h = height_;
    return PixelBuffer(
        h, w, remapped(flat().data(), w, h, h, w, [&](int x, int y) { return std::pair(y, w - 1 - x); }));
}

PixelBuffer PixelBuffer::rotated180() const
{
    const int w = width_, h = height_;
    return PixelBuffer(
        w, h, remapped(flat().data(), w, h, w, h, [&](int x, int y) { return std::pair(w - 1 - x, h - 1 - y); }));
}

PixelBuffer PixelBuffer::flippedHorizontally() const
{
    const int w = width_, h = height_;
    return PixelBuffer(
        w, h, remapped(flat().data(), w, h, w, h, [&](int x, int y) { return std::pair(w - 1 - x, y); }));
}

PixelBuffer PixelBuffer::flippedVertically() const
{
    PixelBytes out(flat().size());
    const std::size_t row = std::size_t(width_) * 4;
    for (int y = 0; y < height_; ++y)
        std::memcpy(out.data() + std::size_t(height_ - 1 - y) * row, flat().data() + std::size_t(y) * row, row);
    return PixelBuffer(width_, height_, std::move(out));
}

PixelBuffer PixelBuffer::placedOnCanvas(int w, int h, const Point& offset) const
{
    if (w < 1 || h < 1) return *this;
    if (w == width_ && h == height_ && offset.x == 0 && offset.y == 0) return *this;
    const std::int64_t ox = saturatingInt(offset.x);
    const std::int64_t oy = saturatingInt(offset.y);
    PixelBytes out(byteCount(w, h));
    for (int sy = 0; sy < height_; ++sy) {
        const std::int64_t dy = sy + oy;
        if (dy < 0 || dy >= h) continue;
        copyShiftedRow(flat().data() + std::size_t(sy) * std::size_t(width_) * 4, width_,
            out.data() + std::size_t(dy) * std::size_t(w) * 4, w, ox);
    }
    return PixelBuffer(w, h, std::move(out));
}

} // namespace ferno
