#pragma once

// Bounds on sizes read from documents. Canvas, layer, cel, tile and grid
// sides above this are refused on reading, so a small hostile file cannot
// make conformance allocate without bound.

#include "base/Json.h"

#include <cstdint>
#include <string>

namespace ferno {

inline constexpr int maxDocumentSide = 16384;

// How far from the canvas origin a cel may lie, on either axis: the
// compositor places cels at whole-pixel offsets within this.
inline constexpr std::int64_t maxCelPosition = std::int64_t(1) << 30;

// A pixel or cell count along one side: an integer from 0 to maxDocumentSide.
inline int readDocumentSide(const Json& j, const std::string& path)
{
    const auto v = readJson<std::int64_t>(j, path);
    if (v < 0 || v > maxDocumentSide)
        throw JsonError(path, "size " + j.dump() + " is outside 0 to " + std::to_string(maxDocumentSide));
    return static_cast<int>(v);
}

} // namespace ferno
