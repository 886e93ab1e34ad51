#include "model/Tileset.h"

#include "model/DocumentLimits.h"

#include <algorithm>
#include <unordered_set>

namespace ferno {

std::int64_t tileContentHash(std::span<const std::uint8_t> bytes)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const std::uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001b3ULL;
    }
    return static_cast<std::int64_t>(h);
}

namespace {

// Every byte of the tile known to be zero without reading them: a flat
// array still to be built from tiles that all hold nothing, or one given no
// memory (it reads from the one shared region of zeros, as an empty
// picture read from a file does).
bool isUnbuiltBlank(const PixelBuffer& tile)
{
    if (!tile.hasBuiltPixels())
        return std::none_of(tile.tiles().begin(), tile.tiles().end(), [](const PixelTile& t) { return t.hasPixels(); });
    static const PixelBytes unwritten(1);
    const auto bytes = tile.pixels();
    return !bytes.empty() && bytes.data() == unwritten.data();
}

// The content hash of a tile; a blank one is hashed from its size alone,
// without building its flat array.
std::int64_t tileContentHash(const PixelBuffer& tile)
{
    if (!isUnbuiltBlank(tile)) return ferno::tileContentHash(tile.pixels());
    // A zero byte leaves the exclusive-or unchanged, so n of them multiply
    // the offset basis by the prime n times: a power, by squaring.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    std::uint64_t factor = 0x100000001b3ULL;
    for (std::uint64_t n = std::uint64_t(tile.width()) * std::uint64_t(tile.height()) * 4; n; n >>= 1) {
        if (n & 1) h *= factor;
        factor *= factor;
    }
    return static_cast<std::int64_t>(h);
}

} // namespace

Tileset Tileset::make(std::string name, int tileWidth, int tileHeight)
{
    Tileset t;
    t.name = std::move(name);
    t.tileWidth = std::max(tileWidth, 0);
    t.tileHeight = std::max(tileHeight, 0);
    t.tiles.push_back(t.blankTile());
    return t;
}

PixelBuffer Tileset::blankTile() const
{
    return PixelBuffer(std::max(tileWidth, 0), std::max(tileHeight, 0));
}

void Tileset::ensureEmptyTile()
{
    if (tiles.empty()) tiles.push_back(blankTile());
}

std::int64_t Tileset::takeSlot(PixelBuffer tile)
{
    // The free list is a public field: skip anything that is not a slot this
    // tileset can hand out, so a bad entry never writes outside the list or
    // over tile 0.
    while (!freeList.empty()) {
        const std::int64_t index = freeList.back();
        freeList.pop_back();
        if (index >= 1 && index < tileCount()) {
            tiles[static_cast<std::size_t>(index)] = std::move(tile);
            return index;
        }
    }
    tiles.push_back(std::move(tile));
    return tileCount() - 1;
}

std::int64_t Tileset::addTile(const PixelBuffer& image)
{
    ensureEmptyTile();
    const std::int64_t h = tileContentHash(image);
    if (const auto it = hashToIndex.find(h); it != hashToIndex.end()) {
        for (const std::int64_t index : it->second) {
            if (index < 1 || index >= tileCount()) continue;
            const auto stored = tiles[static_cast<std::size_t>(index)].pixels();
            const auto given = image.pixels();
            if (std::equal(stored.begin(), stored.end(), given.begin(), given.end())) return index;
        }
    }
    const std::int64_t index = takeSlot(image);
    hashToIndex[h].push_back(index);
    bumpGeneration();
    return index;
}

void Tileset::removeTile(std::int64_t index)
{
    if (index < 1 || index >= tileCount()) return;
    // Freeing a free slot again would list it twice and hand it out twice.
    if (std::find(freeList.begin(), freeList.end(), index) != freeList.end()) return;
    auto& tile = tiles[static_cast<std::size_t>(index)];
    const std::int64_t h = tileContentHash(tile);
    if (const auto it = hashToIndex.find(h); it != hashToIndex.end()) {
        std::erase(it->second, index);
        if (it->second.empty()) hashToIndex.erase(it);
    }
    tile = blankTile();
    freeList.push_back(index);
    bumpGeneration();
}

std::int64_t Tileset::allocateBlankTile()
{
    ensureEmptyTile();
    bumpGeneration();
    return takeSlot(blankTile());
}

std::int64_t Tileset::duplicateTile(std::int64_t index)
{
    ensureEmptyTile();
    const PixelBuffer& source
        = tiles[index >= 0 && index < tileCount() ? static_cast<std::size_t>(index) : std::size_t(0)];
    PixelBuffer copy(source.width(), source.height(), source.pixels());
    bumpGeneration();
    return takeSlot(std::move(copy));
}

void Tileset::indexTile(std::int64_t index)
{
    if (index < 1 || index >= tileCount()) return;
    hashToIndex[tileContentHash(tiles[static_cast<std::size_t>(index)])].push_back(index);
}

PixelBuffer Tileset::tileForCell(std::uint32_t cellValue) const
{
    const std::int64_t index = cellValue & 0x1FFFFFFFu;
    if (index < tileCount()) return tiles[static_cast<std::size_t>(index)];
    if (!tiles.empty()) return tiles.front();
    return blankTile();
}

void Tileset::rebuildHashIndex()
{
    hashToIndex.clear();
    const std::unordered_set<std::int64_t> freed(freeList.begin(), freeList.end());
    for (std::int64_t i = 1; i < tileCount(); ++i)
        if (!freed.contains(i)) hashToIndex[tileContentHash(tiles[static_cast<std::size_t>(i)])].push_back(i);
}

Uuid Tileset::addCategory(std::string categoryName)
{
    TileCategory c;
    c.name = std::move(categoryName);
    categories.push_back(c);
    return c.id;
}

bool operator==(const Tileset& a, const Tileset& b)
{
    return a.id == b.id && a.name == b.name && a.tileWidth == b.tileWidth && a.tileHeight == b.tileHeight
        && a.tiles.size() == b.tiles.size() && a.freeList == b.freeList && a.categories == b.categories;
}

TileCategory JsonCodec<TileCategory>::read(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    TileCategory c;
    c.id = r.required<Uuid>("id");
    c.name = r.required<std::string>("name");
    c.tileIndices = r.required<std::set<std::int64_t>>("tileIndices");
    return c;
}

Json JsonCodec<TileCategory>::write(const TileCategory& c)
{
    return JsonObjectWriter().set("id", c.id).set("name", c.name).set("tileIndices", c.tileIndices).take();
}

Tileset JsonCodec<Tileset>::read(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    Tileset t;
    t.id = r.required<Uuid>("id");
    t.name = r.required<std::string>("name");
    t.tileWidth = readDocumentSide(r.requiredValue("tileWidth"), r.pathFor("tileWidth"));
    t.tileHeight = readDocumentSide(r.requiredValue("tileHeight"), r.pathFor("tileHeight"));
    t.tiles = r.required<std::vector<PixelBuffer>>("tiles");
    const auto stored = r.value<std::vector<std::int64_t>>("freeList", {});
    t.categories = r.value<std::vector<TileCategory>>("categories", {});

    // A stored free list may name 0, a slot past the end or a slot twice;
    // handing those out would overwrite tile 0, write outside the list or
    // give two cells one slot. Keep each usable slot once, in order.
    t.ensureEmptyTile();
    std::unordered_set<std::int64_t> seen;
    for (const std::int64_t index : stored)
        if (index >= 1 && index < t.tileCount() && seen.insert(index).second) t.freeList.push_back(index);

    t.contentGeneration = 0;
    t.rebuildHashIndex();
    return t;
}

Json JsonCodec<Tileset>::write(const Tileset& t)
{
    JsonObjectWriter w;
    w.set("id", t.id)
        .set("name", t.name)
        .set("tileWidth", t.tileWidth)
        .set("tileHeight", t.tileHeight)
        .set("tiles", t.tiles)
        .set("freeList", t.freeList);
    if (!t.categories.empty()) w.set("categories", t.categories);
    return w.take();
}

} // namespace ferno

std::size_t std::hash<ferno::TileCategory>::operator()(const ferno::TileCategory& c) const noexcept
{
    std::size_t h = std::hash<ferno::Uuid> {}(c.id);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<std::string> {}(c.name));
    for (const auto i : c.tileIndices) mix(std::hash<std::int64_t> {}(i));
    return h;
}
