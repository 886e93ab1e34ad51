/*
 * Reads and writes cels as JSON, gives bounds-checked access to their tilemap grid and looks up
 * pixels in a stroke's tile snapshot. The shorter read functions all end in the last readTrace,
 * which can take the grid's numbers from a list handed in instead of from the JSON value. Reading
 * and writing a cell share one index check, so a cell that reads as outside cannot be written
 * either. Changes made through the grid functions raise a generation counter, which is not written
 * out and starts at 0 after a read.
 */
#include "model/Trace.h"
#include "model/TilemapGridCopy.h"

#include "model/DocumentLimits.h"
#include "model/PixelBufferReading.h"

namespace ferno {

namespace {

// Index of (x, y) in a grid of the given width and height, when inside.
std::optional<std::size_t> cellIndex(const Trace& t, std::int64_t x, std::int64_t y)
{
    if (!t.tilemapGrid || !t.tilemapGridWidth) return std::nullopt;
    const std::int64_t w = *t.tilemapGridWidth;
    if (x < 0 || x >= w || y < 0 || !t.tilemapGridHeight || y >= *t.tilemapGridHeight) return std::nullopt;
    // Both sides are at most a document side, so this cannot overflow.
    const auto index = static_cast<std::uint64_t>(y) * static_cast<std::uint64_t>(w) + static_cast<std::uint64_t>(x);
    // The sides and the list are read independently, so the list may be shorter than width times
    // height. With sides of 4 and ten values, (1, 2) gives index 9 and is found, while (2, 2)
    // gives 10 and counts as outside.
    if (index >= t.tilemapGrid->size()) return std::nullopt;
    return static_cast<std::size_t>(index);
}

std::optional<int> readOptionalSide(const JsonObjectReader& r, std::string_view key)
{
    const Json* v = r.find(key);
    if (!v) return std::nullopt;
    return readDocumentSide(*v, r.pathFor(key));
}

} // namespace

std::uint32_t Trace::tilemapCell(std::int64_t x, std::int64_t y) const
{
    const auto index = cellIndex(*this, x, y);
    return index ? (*tilemapGrid)[*index] : 0;
}

void Trace::setTilemapCell(std::int64_t x, std::int64_t y, std::uint32_t value)
{
    const auto index = cellIndex(*this, x, y);
    if (!index) return;
    (*tilemapGrid)[*index] = value;
    // The counter rises even when the cell already held this value.
    tilemapGridGeneration += 2;
}

// Optionals are copied as they are, so a source without a grid clears the target's. The target's
// counter goes on from its own value; taking over the source's could land on a number a renderer
// already holds and hide the change.
void copyTilemapGrid(const Trace& from, Trace& to)
{
    to.tilemapGrid = from.tilemapGrid;
    to.tilemapGridWidth = from.tilemapGridWidth;
    to.tilemapGridHeight = from.tilemapGridHeight;
    to.tilesetID = from.tilesetID;
    // A renderer that knew the cel's grid sees a new one.
    to.tilemapGridGeneration += 1;
}

StrokeSnapshot StrokeSnapshot::of(const PixelBuffer& image)
{
    return StrokeSnapshot {image.tiles(), image.width(), image.height(), PixelBuffer::tilesAcross(image.width())};
}

std::uint32_t StrokeSnapshot::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    // Tiles lie row by row: with 3 tiles across, a pixel in tile column 2 of tile row 1 is in tile
    // 1 * 3 + 2 = 5.
    const std::size_t t
        = std::size_t(y / PixelTile::size) * std::size_t(tilesXCount) + std::size_t(x / PixelTile::size);
    if (t >= tiles.size()) return 0;
    return PixelBuffer::pixelOfTile(tiles[t], x, y);
}

Trace JsonCodec<Trace>::read(const Json& j, const std::string& path)
{
    return readTrace(j, path, PixelBufferTexts {});
}

Trace readTrace(const Json& j, const std::string& path, const PixelBufferTexts& imageTexts)
{
    return readTrace(j, path, imageTexts, nullptr);
}

Trace readTrace(
    const Json& j, const std::string& path, const PixelBufferTexts& imageTexts, const jsonText::NumberList* tilemapGrid)
{
    JsonObjectReader r(j, path);
    Trace t;
    t.id = r.required<Uuid>("id");
    t.image = readPixelBuffer(r.requiredValue("image"), r.pathFor("image"), imageTexts);
    t.position = r.required<Point>("position");
    t.opacity = r.required<double>("opacity");
    t.zIndex = r.value<std::int64_t>("zIndex", 0);
    t.isShared = r.value<bool>("isShared", false);
    t.sharedSourceID = r.optional<Uuid>("sharedSourceID");
    // The list counts only when the key is present too; without the key it is ignored.
    if (const Json* grid = r.find("tilemapGrid"); grid && tilemapGrid) {
        // The numbers come from the list, so the JSON value's own type has to be checked here.
        if (!grid->is_array()) throwJsonType(r.pathFor("tilemapGrid"), "an array", *grid);
        t.tilemapGrid = jsonText::readNumberVector<std::uint32_t>(*tilemapGrid, r.pathFor("tilemapGrid"));
    } else {
        t.tilemapGrid = r.optional<std::vector<std::uint32_t>>("tilemapGrid");
    }
    t.tilemapGridWidth = readOptionalSide(r, "tilemapGridWidth");
    t.tilemapGridHeight = readOptionalSide(r, "tilemapGridHeight");
    t.tilesetID = r.optional<Uuid>("tilesetID");
    t.effects = r.optional<LayerEffectList>("effects");
    t.traceContentID = r.optional<Uuid>("traceContentID");
    t.tilemapGridGeneration = 0;
    return t;
}

Json JsonCodec<Trace>::write(const Trace& t)
{
    JsonObjectWriter w;
    w.set("id", t.id)
        .set("image", t.image)
        .set("position", t.position)
        .set("opacity", t.opacity)
        .set("zIndex", t.zIndex)
        .set("isShared", t.isShared)
        .setOptional("sharedSourceID", t.sharedSourceID)
        .setOptional("tilemapGrid", t.tilemapGrid)
        .setOptional("tilemapGridWidth", t.tilemapGridWidth)
        .setOptional("tilemapGridHeight", t.tilemapGridHeight)
        .setOptional("tilesetID", t.tilesetID)
        .setOptional("effects", t.effects)
        .setOptional("traceContentID", t.traceContentID);
    return w.take();
}

} // namespace ferno
