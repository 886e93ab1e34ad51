#pragma once

// A named region of the canvas with an optional pivot and free text metadata.

#include "base/Geometry.h"
#include "base/Json.h"
#include "base/Uuid.h"

#include <map>
#include <optional>
#include <string>

namespace ferno {

struct Cutout {
    Uuid id = Uuid::random();
    std::string name;
    Rect bounds;
    std::optional<Point> pivot;
    std::map<std::string, std::string> metadata;
};

// Unlike a slice, a cutout writes its rectangle and pivot as objects of named
// numbers, and a missing number inside them reads as 0.
template <> struct JsonCodec<Cutout> {
    static Cutout read(const Json& j, const std::string& path);
    static Json write(const Cutout& c);
};

} // namespace ferno
