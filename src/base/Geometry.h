#pragma once

#include "base/Json.h"

#include <algorithm>
#include <cstdint>

namespace ferno {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    bool isEmpty() const { return size.width == 0 || size.height == 0; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Integer point and size for pixel positions.
struct IntPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const IntPoint&, const IntPoint&) = default;
};

// Inclusive pixel bounds. Empty is min (0, 0), max (-1, -1); any rectangle
// whose maxX is below its minX counts as empty.
struct PixelRect {
    int minX = 0;
    int minY = 0;
    int maxX = -1;
    int maxY = -1;

    static constexpr PixelRect empty() { return {}; }
    bool isEmpty() const { return maxX < minX; }
    int width() const { return isEmpty() ? 0 : maxX - minX + 1; }
    int height() const { return isEmpty() ? 0 : maxY - minY + 1; }
    // Grows to include (x, y).
    void include(int x, int y)
    {
        if (isEmpty()) {
            *this = {x, y, x, y};
            return;
        }
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    void unite(const PixelRect& other)
    {
        if (other.isEmpty()) return;
        if (isEmpty()) {
            *this = other;
            return;
        }
        minX = std::min(minX, other.minX);
        minY = std::min(minY, other.minY);
        maxX = std::max(maxX, other.maxX);
        maxY = std::max(maxY, other.maxY);
    }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Keyed forms: a point is [x, y], a size [width, height], a rectangle
// [[x, y], [width, height]].
template <>
struct JsonCodec<Point> {
    static Point read(const Json& j, const std::string& path);
    static Json write(const Point& p);
};
template <>
struct JsonCodec<Size> {
    static Size read(const Json& j, const std::string& path);
    static Json write(const Size& s);
};
template <>
struct JsonCodec<Rect> {
    static Rect read(const Json& j, const std::string& path);
    static Json write(const Rect& r);
};

} // namespace ferno
