#pragma once

// The tile images that tilemap layers paint with, stored once per content:
// a tile is found again by the 64-bit FNV-1a hash of its RGBA bytes followed
// by a byte comparison. Freed slots stay in the list as blank tiles and are
// handed out again last-freed-first, so tile indices never shift.

#include "base/Json.h"
#include "base/Uuid.h"
#include "model/PixelBuffer.h"

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace ferno {

// A tile zone of the tileset panel.
struct TileCategory {
    Uuid id = Uuid::random();
    std::string name;
    std::set<std::int64_t> tileIndices;
    friend bool operator==(const TileCategory&, const TileCategory&) = default;
};

// 64-bit FNV-1a over the bytes, as a signed value (the hash index's key).
std::int64_t tileContentHash(std::span<const std::uint8_t> bytes);

struct Tileset {
    Uuid id = Uuid::random();
    std::string name;
    int tileWidth = 0;
    int tileHeight = 0;
    std::vector<PixelBuffer> tiles; // index 0 is the empty tile
    std::map<std::int64_t, std::vector<std::int64_t>> hashToIndex; // content hash to entered indices
    std::vector<std::int64_t> freeList; // reused from the end
    std::uint64_t contentGeneration = 0; // not stored
    std::vector<TileCategory> categories;

    // A new tileset holding only the empty tile 0. Sizes below 0 count as 0.
    static Tileset make(std::string name, int tileWidth, int tileHeight);

    // Stores the image once: the index of an entered tile with the same
    // bytes, else a free or new slot entered under its hash.
    std::int64_t addTile(const PixelBuffer& image);
    // Frees the tile: blank, off the hash index, onto the free list. Indices
    // below 1, past the end or already free change nothing.
    void removeTile(std::int64_t index);
    // A blank slot, not entered in the hash index.
    std::int64_t allocateBlankTile();
    // A slot holding a fresh copy of the tile (tile 0 when the index is out
    // of range), not entered in the hash index.
    std::int64_t duplicateTile(std::int64_t index);
    // Enters the tile under the hash of its current bytes.
    void indexTile(std::int64_t index);
    // A copy of the tile a cell value shows (flip bits ignored); tile 0 when
    // the index is out of range.
    PixelBuffer tileForCell(std::uint32_t cellValue) const;
    void rebuildHashIndex();
    Uuid addCategory(std::string name);

    std::int64_t tileCount() const { return static_cast<std::int64_t>(tiles.size()); }

    // Equality leaves out tile pixels, the hash index and the generation.
    friend bool operator==(const Tileset& a, const Tileset& b);

    // A blank tileWidth x tileHeight buffer.
    PixelBuffer blankTile() const;
    // Gives a tileset without tiles (read from a damaged file) its empty tile 0.
    void ensureEmptyTile();

private:
    // Takes the most recently freed usable slot, or appends, and stores the tile there.
    std::int64_t takeSlot(PixelBuffer tile);
    void bumpGeneration() { ++contentGeneration; }
};

template <> struct JsonCodec<TileCategory> {
    static TileCategory read(const Json& j, const std::string& path);
    static Json write(const TileCategory& c);
};

// Reading drops free-list entries that could not be handed out safely (0,
// out of range, repeated), gives a tileset without tiles its empty tile 0,
// then rebuilds the hash index.
template <> struct JsonCodec<Tileset> {
    static Tileset read(const Json& j, const std::string& path);
    static Json write(const Tileset& t);
};

} // namespace ferno

template <> struct std::hash<ferno::TileCategory> {
    std::size_t operator()(const ferno::TileCategory& c) const noexcept;
};
