/*
 * Checks how cels and frames hold their data in memory and how they survive a trip through JSON.
 * The trace tests cover bounds in the tilemap grid, the order of the written keys, and a stroke
 * snapshot that must keep old pixels while the image changes. The frame test covers the cel map,
 * which is written as a list of alternating layer ids and traces. Absent and empty values are told
 * apart throughout, because a reader must not turn one into the other.
 */
#include "model/Frame.h"
#include "model/Trace.h"

#include <gtest/gtest.h>

using namespace ferno;

namespace {

// Each cell holds 7, so a read of 0 can only mean that the access was refused. The stored height
// is passed apart from h to allow grids whose sizes are missing or disagree with the data.
Trace gridCel(int w, int h, std::optional<int> storedHeight)
{
    Trace t;
    t.tilemapGrid = std::vector<std::uint32_t>(static_cast<std::size_t>(w * h), 7);
    t.tilemapGridWidth = w;
    t.tilemapGridHeight = storedHeight;
    return t;
}

} // namespace

TEST(Trace, TilemapCellAccessStaysInsideTheGrid)
{
    auto noHeight = gridCel(2, 2, std::nullopt);
    EXPECT_EQ(noHeight.tilemapCell(0, 0), 0u);

    auto t = gridCel(3, 2, 2);
    // With three cells to a row, an unchecked x of 3 would land on the first cell of the next row.
    t.setTilemapCell(3, 0, 9); // x == width
    EXPECT_EQ(t.tilemapGridGeneration, 0u);
    t.setTilemapCell(0, 0, 7); // same value still counts
    EXPECT_EQ(t.tilemapGridGeneration, 2u);
    // The cell keeps its high bits, while tileIndex strips them and gives 5.
    t.setTilemapCell(2, 1, 0xE0000005u);
    EXPECT_EQ(t.tilemapCell(2, 1), 0xE0000005u);
    EXPECT_EQ(tilemapCell::tileIndex(t.tilemapCell(2, 1)), 5u);
    EXPECT_EQ(t.tilemapCell(-1, 0), 0u);
    EXPECT_EQ(t.tilemapCell(0, 2), 0u);

    // Stored sizes larger than the grid itself: reads past the end give 0.
    auto shortGrid = gridCel(1, 1, 4);
    shortGrid.tilemapGridWidth = 4;
    EXPECT_EQ(shortGrid.tilemapCell(3, 3), 0u);
    // Cell (3, 3) would be index 3 * 4 + 3 = 15 in a grid of one cell; the write is dropped and
    // does not grow the grid.
    shortGrid.setTilemapCell(3, 3, 1);
    EXPECT_EQ(shortGrid.tilemapGrid->size(), 1u);
}

TEST(Trace, KeyedFormOrderWithContentIdLast)
{
    Trace t;
    t.image = PixelBuffer::filled(2, 1, 0xFF0000FFu);
    t.position = Point {1.5, -2};
    t.opacity = 0.25;
    t.zIndex = 3;
    t.sharedSourceID = Uuid::random();
    t.traceContentID = Uuid::random();
    t.tilemapGrid = std::vector<std::uint32_t> {1, 0x80000002u};
    t.tilemapGridWidth = 2;
    t.tilemapGridHeight = 1;
    t.tilesetID = Uuid::random();
    t.effects = std::vector<LayerEffect> {};
    // The generation has no key in the JSON, so 41 is lost on purpose in this check and reads back
    // as 0.
    t.tilemapGridGeneration = 41;
    const Json j = writeJson(t);
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items()) keys.push_back(key);
    EXPECT_EQ(keys,
        (std::vector<std::string> {"id", "image", "position", "opacity", "zIndex", "isShared", "sharedSourceID",
            "tilemapGrid", "tilemapGridWidth", "tilemapGridHeight", "tilesetID", "effects", "traceContentID"}));
    EXPECT_EQ(dumpJson(j["effects"]), "[]");

    const auto back = readJson<Trace>(j);
    EXPECT_EQ(back.tilemapGridGeneration, 0u);
    EXPECT_EQ(back.tilemapGrid, t.tilemapGrid);
    ASSERT_TRUE(back.effects);
    EXPECT_TRUE(back.effects->empty());
    EXPECT_EQ(back.image.pixel(1, 0), 0xFF0000FFu);
    EXPECT_EQ(dumpJson(writeJson(back)), dumpJson(j));

    Trace plain;
    const Json p = writeJson(plain);
    EXPECT_FALSE(p.contains("effects"));
    EXPECT_FALSE(readJson<Trace>(p).effects);
}

TEST(Trace, StrokeSnapshotReadsTheOldTiles)
{
    PixelBuffer image(70, 3);
    image.writePixel(66, 1, PixelColor {1, 2, 3, 4});
    const auto snapshot = StrokeSnapshot::of(image);
    // Overwriting after the snapshot shows that it does not follow the live image.
    image.writePixel(66, 1, PixelColor {9, 9, 9, 9});
    EXPECT_EQ(snapshot.tilesXCount, 2);
    EXPECT_EQ(snapshot.pixel(66, 1), (PixelColor {1, 2, 3, 4}).packed());
    EXPECT_EQ(snapshot.pixel(0, 0), 0u);
    EXPECT_EQ(snapshot.pixel(70, 0), 0u);
    EXPECT_EQ(snapshot.pixel(-1, 0), 0u);
}

TEST(Frame, CelMapIsAFlatAlternatingList)
{
    Frame f;
    f.duration = 250;
    const std::string empty = dumpJson(writeJson(f));
    EXPECT_EQ(empty, R"({"id":")" + f.id.toString() + R"(","traces":[],"duration":250})");
    EXPECT_TRUE(readJson<Frame>(parseJson(empty)).traces.empty());

    // An empty name must come back as an empty string, not as an absent name.
    f.name = "";
    EXPECT_EQ(readJson<Frame>(writeJson(f)).name, std::optional<std::string>(""));

    const Uuid layer = Uuid::random();
    Trace first;
    first.zIndex = 1;
    Trace second;
    second.zIndex = 2;
    Json j = writeJson(f);
    // The same layer appears twice: the later pair wins, leaving one cel with zIndex 2.
    j["traces"] = Json::array({writeJson(layer), writeJson(first), writeJson(layer), writeJson(second)});
    j["extra"] = 1;
    const auto back = readJson<Frame>(j);
    ASSERT_EQ(back.traces.size(), 1u);
    EXPECT_EQ(back.trace(layer)->zIndex, 2);
    EXPECT_FALSE(writeJson(back).contains("extra"));
}
