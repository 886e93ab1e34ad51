#include "TilemapTestSupport.h"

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

} // namespace
} // namespace ferno::testing
