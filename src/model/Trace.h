#pragma once

// A cel: the picture of one layer in one frame, placed on the canvas, with
// the identities that tie it to other cels, an optional tilemap grid and an
// optional effect list of its own.

#include "base/Geometry.h"
#include "base/Json.h"
#include "base/Uuid.h"
#include "model/LayerEffect.h"
#include "model/PixelBuffer.h"
#include "model/PixelTile.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ferno {

// Cell values of a tilemap grid: the low 29 bits are the tile index (0 is the
// empty tile), the upper three bits the flip flags the tilemap stamp sets.
namespace tilemapCell {
inline constexpr std::uint32_t indexMask = 0x1FFFFFFFu;
inline constexpr std::uint32_t flipHorizontal = 1u << 29;
inline constexpr std::uint32_t flipVertical = 1u << 30;
inline constexpr std::uint32_t flipDiagonal = 1u << 31;
inline constexpr std::uint32_t tileIndex(std::uint32_t value)
{
    return value & indexMask;
}
} // namespace tilemapCell

struct Trace {
    Uuid id = Uuid::random();
    PixelBuffer image;
    Point position; // canvas position of the image's top-left pixel
    double opacity = 1.0;
    std::int64_t zIndex = 0;
    bool isShared = false;
    std::optional<Uuid> sharedSourceID;
    std::optional<Uuid> traceContentID; // cels of a layer with equal values are linked
    std::optional<std::vector<std::uint32_t>> tilemapGrid; // row-major cell values
    std::uint64_t tilemapGridGeneration = 0; // not stored
    std::optional<int> tilemapGridWidth;
    std::optional<int> tilemapGridHeight;
    std::optional<Uuid> tilesetID;
    std::optional<LayerEffectList> effects; // takes the place of the layer's effects

    // The cell value at (x, y); 0 outside the grid or without a grid.
    std::uint32_t tilemapCell(std::int64_t x, std::int64_t y) const;
    // Stores the value and raises tilemapGridGeneration by 2; nothing outside the grid.
    void setTilemapCell(std::int64_t x, std::int64_t y, std::uint32_t value);
};

// A cel image's tiles at the start of a stroke, for the colours pixels had
// before it. Taking one copies no pixels: the tiles are shared with the cel
// until the stroke writes into them.
struct StrokeSnapshot {
    std::vector<PixelTile> tiles;
    int width = 0;
    int height = 0;
    int tilesXCount = 0;

    static StrokeSnapshot of(const PixelBuffer& image);
    // Packed RGBA before the stroke; 0 outside or in an empty tile.
    std::uint32_t pixel(int x, int y) const;
};

// The content identity is written last, after the effects.
template <> struct JsonCodec<Trace> {
    static Trace read(const Json& j, const std::string& path);
    static Json write(const Trace& t);
};

struct PixelBufferTexts;
// As JsonCodec<Trace>::read, with the picture's Base64 texts set aside by the reader (see PixelBufferReading.h).
Trace readTrace(const Json& j, const std::string& path, const PixelBufferTexts& imageTexts);

} // namespace ferno
