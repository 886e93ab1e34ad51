#include "model/Tileset.h"

#include <gtest/gtest.h>

using namespace ferno;

namespace {

PixelBuffer tile(std::uint32_t color)
{
    return PixelBuffer::filled(2, 2, color);
}

} // namespace

TEST(Tileset, ContentHashIsFnv1a)
{
    EXPECT_EQ(static_cast<std::uint64_t>(tileContentHash({})), 0xcbf29ce484222325ULL);
    const std::uint8_t a[] = {'a'};
    EXPECT_EQ(static_cast<std::uint64_t>(tileContentHash(a)), 0xaf63dc4c8601ec8cULL);
}

TEST(Tileset, AddTileDeduplicates)
{
    auto t = Tileset::make("T", 2, 2);
    ASSERT_EQ(t.tileCount(), 1);
    // Tile 0 is never entered: an all-zero image gets its own slot.
    EXPECT_EQ(t.addTile(PixelBuffer(2, 2)), 1);
    EXPECT_EQ(t.addTile(PixelBuffer(2, 2)), 1);
    EXPECT_EQ(t.addTile(tile(0xFF0000FF)), 2);
    const auto generation = t.contentGeneration;
    EXPECT_EQ(t.addTile(tile(0xFF0000FF)), 2);
    EXPECT_EQ(t.contentGeneration, generation);
    EXPECT_EQ(t.tileCount(), 3);
}

TEST(Tileset, CollidingHashesKeepBothInOrder)
{
    auto t = Tileset::make("T", 2, 2);
    const auto a = t.addTile(tile(1));
    const auto h = tileContentHash(t.tiles[static_cast<std::size_t>(a)].pixels());
    // Pretend another content was entered under the same hash first.
    const auto b = t.allocateBlankTile();
    t.tiles[static_cast<std::size_t>(b)] = tile(2);
    t.hashToIndex[h].insert(t.hashToIndex[h].begin(), b);
    EXPECT_EQ(t.addTile(tile(1)), a); // byte comparison tells them apart
}

TEST(Tileset, FreedSlotsAreReusedLastFirst)
{
    auto t = Tileset::make("T", 2, 2);
    for (std::uint32_t c = 1; c <= 5; ++c) t.addTile(tile(c));
    t.removeTile(3);
    t.removeTile(5);
    EXPECT_EQ(t.freeList, (std::vector<std::int64_t> {3, 5}));
    EXPECT_EQ(t.tiles[3].pixel(0, 0), 0u);
    EXPECT_EQ(t.addTile(tile(9)), 5);
    EXPECT_EQ(t.addTile(tile(10)), 3);

    const auto before = t.contentGeneration;
    t.removeTile(0);
    t.removeTile(t.tileCount());
    t.removeTile(-4);
    EXPECT_EQ(t.contentGeneration, before);
    EXPECT_TRUE(t.freeList.empty());

    // Freeing a slot twice lists it once, so it is never handed out twice.
    t.removeTile(2);
    t.removeTile(2);
    EXPECT_EQ(t.freeList, (std::vector<std::int64_t> {2}));
    EXPECT_EQ(t.allocateBlankTile(), 2);
    const auto appended = t.allocateBlankTile();
    EXPECT_EQ(appended, t.tileCount() - 1);
}

TEST(Tileset, PrivateTilesAndDuplicates)
{
    auto t = Tileset::make("T", 2, 2);
    const auto entered = t.addTile(tile(7));
    const auto priv = t.duplicateTile(entered);
    EXPECT_EQ(t.tiles[static_cast<std::size_t>(priv)].pixel(1, 1), 7u);
    EXPECT_FALSE(t.tiles[static_cast<std::size_t>(priv)].sharesPixelsWith(t.tiles[static_cast<std::size_t>(entered)]));
    const auto index = t.hashToIndex;
    t.removeTile(priv); // not listed: the index stays as it was
    EXPECT_EQ(t.hashToIndex, index);
    EXPECT_EQ(t.freeList.back(), priv);

    // Out-of-range and negative sources copy tile 0.
    for (const std::int64_t source : {std::int64_t(99), std::int64_t(-1)}) {
        const auto copy = t.duplicateTile(source);
        EXPECT_EQ(t.tiles[static_cast<std::size_t>(copy)].width(), 2);
        EXPECT_EQ(t.tiles[static_cast<std::size_t>(copy)].pixel(0, 0), 0u);
    }

    t.indexTile(priv); // blank now, entered under the blank hash
    EXPECT_EQ(t.hashToIndex[tileContentHash(PixelBuffer(2, 2).pixels())].back(), priv);
}

TEST(Tileset, TileForCellIgnoresFlipBits)
{
    auto t = Tileset::make("T", 2, 2);
    for (std::uint32_t c = 1; c <= 3; ++c) t.addTile(tile(c));
    EXPECT_EQ(t.tileForCell(3u | (1u << 29)).pixel(0, 0), 3u);
    EXPECT_EQ(t.tileForCell(0xE0000003u).pixel(0, 0), 3u);
    EXPECT_EQ(t.tileForCell(50).pixel(0, 0), 0u);
}

TEST(Tileset, KeyedFormAndEquality)
{
    auto t = Tileset::make("Tiles", 2, 2);
    t.addTile(tile(1));
    t.addTile(tile(2));
    Json j = writeJson(t);
    EXPECT_FALSE(j.contains("categories"));
    EXPECT_EQ(dumpJson(j["freeList"]), "[]");
    const auto id = t.addCategory("Walls");
    t.categories[0].tileIndices = {2, 1};
    j = writeJson(t);
    EXPECT_EQ(dumpJson(j["categories"]), R"([{"id":")" + id.toString() + R"(","name":"Walls","tileIndices":[1,2]}])");

    const auto back = readJson<Tileset>(j);
    EXPECT_EQ(back, t);
    EXPECT_EQ(back.contentGeneration, 0u);
    EXPECT_EQ(back.hashToIndex, t.hashToIndex);
    EXPECT_EQ(dumpJson(writeJson(back)), dumpJson(j));

    // Pixels take no part in equality.
    auto other = t;
    other.tiles[1] = tile(99);
    EXPECT_EQ(other, t);
    other.freeList = {1};
    EXPECT_NE(other, t);
}

TEST(Tileset, ReadingSanitisesTheFreeListAndAnEmptyTileList)
{
    auto t = Tileset::make("T", 2, 2);
    t.addTile(tile(1));
    t.addTile(tile(2));
    t.addTile(tile(3));
    Json j = writeJson(t);
    // A free slot whose stored tile is not blank stays out of the index.
    j["freeList"] = Json::array({2, 0, 2, 9, -1, 3});
    auto back = readJson<Tileset>(j);
    EXPECT_EQ(back.freeList, (std::vector<std::int64_t> {2, 3}));
    EXPECT_EQ(back.hashToIndex.size(), 1u);
    EXPECT_EQ(back.hashToIndex.begin()->second, (std::vector<std::int64_t> {1}));
    EXPECT_EQ(back.allocateBlankTile(), 3);
    EXPECT_EQ(back.allocateBlankTile(), 2);
    EXPECT_EQ(back.allocateBlankTile(), 4);

    // A hostile free list set in memory is skipped by the slot-taking operations.
    back.freeList = {0, 100, -3};
    EXPECT_EQ(back.addTile(tile(77)), 5);
    EXPECT_EQ(back.tiles[0].pixel(0, 0), 0u);

    j["tiles"] = Json::array();
    j["freeList"] = Json::array({1});
    auto empty = readJson<Tileset>(j);
    ASSERT_EQ(empty.tileCount(), 1);
    EXPECT_TRUE(empty.freeList.empty());
    EXPECT_EQ(empty.tileForCell(4).width(), 2);
    EXPECT_EQ(empty.addTile(tile(5)), 1);

    // Tile sizes of 0 (a tilemap layer made with a zero tile size) stay safe.
    auto zero = Tileset::make("Z", 0, -3);
    EXPECT_EQ(zero.tileHeight, 0);
    EXPECT_EQ(zero.allocateBlankTile(), 1);
    EXPECT_EQ(zero.tileForCell(1).width(), 0);
}

TEST(Tileset, BlankTilesHashAsTheirZeroBytesWithoutBeingBuilt)
{
    // Tiles read from a file as empty pictures hold no bytes of their own; a
    // tileset of 127 such tiles of 16384 x 16384 once read 127 GiB of zeros
    // to hash them (minutes), where their size alone tells their hash.
    const Json emptyForm = Json::parse(R"({"width":16384,"height":16384,"tilesV2Indices":[],"tilesV2Data":[]})");
    Json tileset = writeJson(Tileset::make("Huge", 16384, 16384));
    for (int i = 0; i < 127; ++i) tileset["tiles"].push_back(emptyForm);
    const Tileset read = readJson<Tileset>(tileset);
    ASSERT_EQ(read.tileCount(), 128);
    ASSERT_EQ(read.hashToIndex.size(), 1u);
    EXPECT_EQ(read.hashToIndex.begin()->second.size(), 127u);

    // The hash is that of the bytes, as for any other tile.
    for (const auto& [w, h] : {std::pair {1, 1}, {3, 5}, {64, 64}, {65, 130}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const std::vector<std::uint8_t> zeros(std::size_t(w) * std::size_t(h) * 4, 0);
        Json json = writeJson(Tileset::make("T", w, h));
        json["tiles"].push_back(writeJson(PixelBuffer(w, h)));
        const Tileset blank = readJson<Tileset>(json);
        ASSERT_EQ(blank.hashToIndex.size(), 1u);
        EXPECT_EQ(blank.hashToIndex.begin()->first, tileContentHash(std::span<const std::uint8_t>(zeros)));
    }
}
