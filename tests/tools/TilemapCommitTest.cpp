#include "TilemapTestSupport.h"

#include "tools/FillTool.h"
#include "tools/PencilTool.h"

#include <functional>

namespace ferno::testing {
namespace {

TEST(TilemapCommit, PaintingBackToTheOldContentRepointsTheCellAndFreesTheCopy)
{
    TilemapFixture f;
    const std::uint32_t solid = f.addSolidTile(blue);
    f.setCell(0, 0, solid);
    f.h.defaults().foregroundColor = blue; // paints what is already there

    f.h.press(f.tool, 2, 2);
    const std::int64_t copy = f.tool.helper.claimedCells().at(0);
    EXPECT_EQ(f.cell(0, 0), std::uint32_t(copy));
    f.h.release(f.tool, 2, 2);

    EXPECT_EQ(f.cell(0, 0), solid);
    EXPECT_EQ(f.tileset().freeList, (std::vector<std::int64_t> {copy}));
    ASSERT_EQ(f.steps(), 1);
    const auto* data = f.h.history().serializablePayloads().back()->payload.get<HistoryPayload::Tilemap>();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->undo.grid, data->redo.grid);
    EXPECT_TRUE(f.tool.helper.isIdle());
}

TEST(TilemapCommit, IdenticalCopiesEndAsOneTile)
{
    TilemapFixture f;
    const std::uint32_t a = f.addSolidTile(blue);
    const std::uint32_t b = f.addMarkedTile(0, 0, blue);
    f.setCell(0, 0, a);
    f.setCell(1, 0, b);
    f.setCell(2, 1, a); // both still shown elsewhere, so the stroke frees neither
    f.setCell(3, 1, b);
    f.h.defaults().foregroundColor = green;
    f.h.defaults().inkType = InkType::copyAlpha;
    // Each cell is painted all over in one stroke, so both copies come out solid green.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) f.tool.footprint.push_back({x, y});
    f.h.stroke(f.tool, {{0, 0}});

    EXPECT_EQ(f.cell(0, 0), f.cell(1, 0));
    EXPECT_EQ(f.tile(f.cell(0, 0)).pixelColor(5, 5), green);
    EXPECT_EQ(f.tileset().freeList.size(), 1u);
    EXPECT_EQ(f.tile(a).pixelColor(0, 0), blue);
}

TEST(TilemapCommit, AResultEqualToAnotherTileNamesThatTile)
{
    TilemapFixture f;
    const std::uint32_t target = f.addMarkedTile(3, 4, red);
    f.h.defaults().foregroundColor = red;
    f.h.stroke(f.tool, {{8 + 3, 4}}); // an empty cell (1, 0) painted to equal the target
    EXPECT_EQ(f.cell(1, 0), target);
}

TEST(TilemapCommit, UndoAndRedoRestoreGridAndTilesetExactly)
{
    TilemapFixture f;
    const std::uint32_t solid = f.addSolidTile(blue);
    f.fillGrid(solid);
    f.setCell(3, 1, 0);
    const auto before = f.state();
    f.h.defaults().foregroundColor = red;

    f.h.stroke(f.tool, {{1, 1}, {12, 3}, {30, 14}});
    const auto after = f.state();
    ASSERT_NE(after, before);
    ASSERT_EQ(f.steps(), 1);
    EXPECT_EQ(f.h.history().entries().back().actionName, "Pencil Stroke (Tilemap)");
    EXPECT_EQ(f.h.history().entries().back().iconName, "pencil.line");

    f.h.undo();
    EXPECT_EQ(f.state(), before);
    f.h.redo();
    EXPECT_EQ(f.state(), after);
    f.h.undo();
    EXPECT_EQ(f.state(), before);
}

TEST(TilemapCommit, UndoChangesNothingWhenTheLayerMoved)
{
    TilemapFixture f;
    f.h.defaults().foregroundColor = red;
    f.h.stroke(f.tool, {{1, 1}});
    const auto after = f.state();
    std::swap(f.art().layers[0], f.art().layers[1]);
    f.h.undo();
    std::swap(f.art().layers[0], f.art().layers[1]);
    EXPECT_EQ(f.state(), after);
}

TEST(TilemapCommit, NothingTouchedRecordsNothing)
{
    TilemapFixture f;
    f.h.stroke(f.tool, {{-5, 2}});
    f.h.stroke(f.tool, {{33, 2}});
    EXPECT_EQ(f.steps(), 0);
    EXPECT_TRUE(f.tool.helper.isIdle());
}

TEST(TilemapCommit, WithoutAHistoryTheDocumentKeepsStrokeAndDeduplication)
{
    TilemapFixture f;
    const std::uint32_t solid = f.addSolidTile(blue);
    f.setCell(0, 0, solid);
    f.setCell(3, 1, solid); // still shown there, so the stroke keeps it
    f.h.defaults().foregroundColor = red;
    f.h.press(f.tool, 2, 2);
    ToolContext up = f.h.context();
    up.historyManager = nullptr;
    f.tool.pointerUp(std::move(up), 0, 0);

    EXPECT_EQ(f.steps(), 0);
    EXPECT_EQ(f.tile(f.cell(0, 0)).pixelColor(2, 2), red);
    // The copy was entered in the hash index: painting another cell the same way finds it.
    const std::uint32_t painted = f.cell(0, 0);
    f.setCell(1, 0, solid);
    f.h.stroke(f.tool, {{10, 2}});
    EXPECT_EQ(f.cell(1, 0), painted);
}

// The count the tileset panel shows: slots in use, tile 0 left out.
std::int64_t liveTiles(const Tileset& t)
{
    return t.tileCount() - std::int64_t(t.freeList.size()) - 1;
}

// Repainting a cell again and again in Pixel mode: the tile the last stroke
// made, which no cell names once the next stroke forks it, is freed and its
// slot reused, so the tileset does not grow. The tile other cells show keeps
// its index and pixels. Every stroke is one step; undo and redo walk back
// and forth through the exact grids and tilesets.
TEST(TilemapCommit, RepaintingACellReusesTheTileNoCellNamesAnyMore)
{
    for (const bool fill : {false, true}) {
        SCOPED_TRACE(fill ? "fill" : "pencil");
        TilemapFixture f;
        const std::uint32_t solid = f.addSolidTile(blue);
        f.fillGrid(solid);
        f.setCell(1, 0, 0);
        PencilTool pencil;
        FillTool fillTool;
        std::vector<TilemapFixture::State> states {f.state()};
        for (int i = 0; i < 10; ++i) {
            f.h.defaults().foregroundColor = {std::uint8_t(20 * i), 128, 0, 255};
            if (fill) {
                f.h.stroke(fillTool, {{9, 1}}); // the empty cell (1, 0), bounded by the placed tile
            } else {
                f.h.stroke(pencil, {{i % 8, 1}, {8 + i % 8, 1}, {8 + i % 8, 1}}); // across cells (0, 0) and (1, 0)
            }
            states.push_back(f.state());
            // Pencil: the two painted cells' tiles beside the placed one; fill: the filled cell's.
            EXPECT_EQ(liveTiles(f.tileset()), fill ? 2 : 3) << i;
            EXPECT_LE(f.tileset().tileCount(), fill ? 4 : 6) << i;
        }
        EXPECT_EQ(f.steps(), 10);
        EXPECT_TRUE(std::ranges::equal(f.tile(solid).pixels(), PixelBuffer::filled(8, 8, blue.packed()).pixels()));
        EXPECT_EQ(f.cell(2, 0), solid);
        const Tileset& t = f.tileset();
        for (const auto& [hash, indices] : t.hashToIndex)
            for (const std::int64_t index : indices) EXPECT_EQ(std::ranges::count(t.freeList, index), 0) << index;

        for (int i = 9; i >= 0; --i) {
            f.h.undo();
            EXPECT_EQ(f.state(), states[std::size_t(i)]) << "undo " << i;
        }
        for (int i = 1; i <= 10; ++i) {
            f.h.redo();
            EXPECT_EQ(f.state(), states[std::size_t(i)]) << "redo " << i;
        }
    }
}

// A tile the stroke left unnamed stays when anything else names it: another
// cell, the cell in another frame, another layer on the tileset, a tile
// zone, the stamp; and when Tile mode stamps over it. The eraser in Pixel
// mode lets it go.
TEST(TilemapCommit, APaintedTileStillNamedElsewhereStays)
{
    using Mode = TilemapProbeTool::Mode;
    struct Case {
        const char* name;
        std::function<void(TilemapFixture&, std::uint32_t painted)> setUp;
        Mode second;
        bool kept;
    };
    const auto none = [](TilemapFixture&, std::uint32_t) {};
    const Case cases[] = {
        {"nothing else", none, Mode::draw, false},
        {"eraser", none, Mode::erase, false},
        {"another cell", [](TilemapFixture& f, std::uint32_t p) { f.setCell(3, 1, p); }, Mode::draw, true},
        {"another frame",
            [](TilemapFixture& f, std::uint32_t) {
                Frame copy = f.art().frames[0];
                copy.id = Uuid::random();
                f.art().frames.push_back(copy);
            },
            Mode::draw, true},
        {"another layer",
            [](TilemapFixture& f, std::uint32_t p) {
                f.art().addTilemapLayer("Other", 8, 8, f.tileset().id);
                f.art().frames[0].traces[f.art().layers[2].id] = f.cel();
                f.art().frames[0].traces[f.art().layers[2].id].setTilemapCell(0, 0, 0);
                f.art().frames[0].traces[f.art().layers[2].id].setTilemapCell(2, 1, p | 0x20000000u);
            },
            Mode::draw, true},
        {"a zone",
            [](TilemapFixture& f, std::uint32_t p) {
                f.tileset().addCategory("Walls");
                f.tileset().categories[0].tileIndices.insert(p);
            },
            Mode::draw, true},
        {"the stamp", [](TilemapFixture& f, std::uint32_t p) { f.h.defaults().stampPackedTileID = p; }, Mode::draw,
            true},
        {"tile mode", [](TilemapFixture& f, std::uint32_t) { f.h.defaults().tilemapStampMode = true; }, Mode::stamp,
            true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TilemapFixture f;
        f.h.defaults().foregroundColor = red;
        f.h.stroke(f.tool, {{2, 2}});
        const std::uint32_t painted = f.cell(0, 0);
        ASSERT_NE(painted, 0u);
        const std::vector<std::uint8_t> bytes(f.tile(painted).pixels().begin(), f.tile(painted).pixels().end());
        c.setUp(f, painted);
        f.h.defaults().stampPackedTileID
            = c.second == Mode::stamp ? f.addSolidTile(green) : f.h.defaults().stampPackedTileID;
        f.h.defaults().foregroundColor = green;
        f.tool.mode = c.second;
        const auto before = f.state();
        f.h.stroke(f.tool, {{3, 3}});
        ASSERT_NE(f.cell(0, 0), painted);
        ASSERT_EQ(f.steps(), 2);
        EXPECT_EQ(std::ranges::count(f.tileset().freeList, std::int64_t(painted)), c.kept ? 0 : 1);
        if (c.kept) {
            EXPECT_TRUE(std::ranges::equal(f.tile(painted).pixels(), bytes));
        }
        f.h.undo();
        EXPECT_EQ(f.state(), before);
        EXPECT_EQ(f.cell(0, 0), painted);
        EXPECT_TRUE(std::ranges::equal(f.tile(painted).pixels(), bytes));
    }
}

} // namespace
} // namespace ferno::testing
