#pragma once

// A named, coloured rectangle of the canvas with an optional nine-slice
// centre and pivot, all in canvas coordinates.

#include "base/Geometry.h"
#include "base/Json.h"
#include "base/Uuid.h"
#include "model/PixelColor.h"

#include <functional>
#include <optional>
#include <string>

namespace ferno {

struct Slice {
    Uuid id = Uuid::random();
    std::string name;
    PixelColor color;
    Rect bounds;
    std::optional<Rect> center;
    std::optional<Point> pivot;

    // Rectangles compare geometrically: a rectangle equals its standardized
    // form (negative sizes turned positive, origin moved accordingly).
    friend bool operator==(const Slice& a, const Slice& b);
};

// The rectangle with non-negative width and height covering the same area.
Rect standardized(const Rect& r);

template <> struct JsonCodec<Slice> {
    static Slice read(const Json& j, const std::string& path);
    static Json write(const Slice& s);
};

} // namespace ferno

template <> struct std::hash<ferno::Slice> {
    std::size_t operator()(const ferno::Slice& s) const noexcept;
};
