#include "canvas/CanvasCompositor.h"
#include "render/LayerStack.h"
#include "tools/transform/TransformTool.h"

#include "support/tools/ToolHarness.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using testing::ToolHarness;

const PixelColor red {255, 0, 0, 255};
const PixelColor blue {0, 0, 255, 255};

// 16 x 16: the lower layer (half opacity) has a red 4 x 4 block at (2, 2);
// the opaque upper layer covers the columns from 10 on. The block is
// selected and lifted by a free transform on the lower layer.
struct PieceFixture {
    ToolHarness h;
    TransformTool tool;
    CanvasCompositor canvas;

    PieceFixture()
    {
        Artwork& art = h.artwork();
        art.layers[0].opacity = 0.5;
        for (int y = 2; y < 6; ++y)
            for (int x = 2; x < 6; ++x) art.setPixel(0, x, y, red);
        art.addLayer();
        for (int y = 0; y < 16; ++y)
            for (int x = 10; x < 16; ++x) art.setPixel(1, x, y, blue);
        art.activeLayerIndex = 0;
        Selection sel;
        sel.bounds = {{2, 2}, {4, 4}};
        art.selection = sel;
        tool.beginTransform(h.context());
    }
    // What the canvas shows: the document's stack, with the tool's piece.
    void showPiece()
    {
        if (const auto piece = tool.previewPiece())
            canvas.setFloatingPiece(h.artwork().layers[0].id,
                PixelBuffer(piece->image.width, piece->image.height, std::span<const std::uint8_t>(piece->image.pixels)),
                piece->left, piece->top);
        else
            canvas.clearFloatingPiece();
    }
    PixelColor at(int x, int y) const
    {
        const auto* p = canvas.pixels().data() + (std::size_t(y) * 16 + std::size_t(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

TEST(TransformPiece, DrawsRightAfterItsLayerSoUpperLayersCoverIt)
{
    PieceFixture f;
    ASSERT_TRUE(f.tool.isActive());
    f.canvas.setLayerStack(buildLayerStack(f.h.artwork(), 0));
    f.tool.translateOffset = {6, 0}; // the block now at (8, 2)-(11, 5)
    f.showPiece();
    f.canvas.composite();
    ASSERT_EQ(f.canvas.layerStack().entries.size(), 3u);
    EXPECT_EQ(f.canvas.layerStack().entries[1].buffer.width(), 4);

    // Where the upper layer lies it covers the piece; elsewhere the piece
    // shows at its new place with its layer's opacity; its old place is empty.
    EXPECT_EQ(f.at(10, 3), blue);
    EXPECT_EQ(f.at(11, 5), blue);
    const PixelColor shown = f.at(8, 3);
    EXPECT_EQ(shown.r, 255);
    EXPECT_EQ(shown.b, 0);
    EXPECT_NEAR(shown.a, 128, 1);
    EXPECT_EQ(f.at(3, 3).a, 0);

    // A newer build of the document's stack keeps the piece after its layer.
    f.canvas.syncLayerStack(buildLayerStack(f.h.artwork(), 0));
    ASSERT_EQ(f.canvas.layerStack().entries.size(), 3u);
    EXPECT_EQ(f.canvas.layerStack().entries[0].id, f.h.artwork().layers[0].id);
    EXPECT_EQ(f.canvas.layerStack().entries[2].id, f.h.artwork().layers[1].id);
    f.canvas.composite();
    EXPECT_NEAR(f.at(9, 4).a, 128, 1);
    EXPECT_EQ(f.at(10, 4), blue);
}

TEST(TransformPiece, AChangeRecompositesOnlyTheOldAndNewBounds)
{
    PieceFixture f;
    f.canvas.setLayerStack(buildLayerStack(f.h.artwork(), 0));
    f.tool.translateOffset = {5, 0};
    f.showPiece();
    f.canvas.composite();

    f.tool.translateOffset = {5, 1}; // (7, 2)-(10, 5) to (7, 3)-(10, 6)
    f.showPiece();
    EXPECT_EQ(f.canvas.composite(), (PixelRect {7, 2, 10, 6}));
    EXPECT_EQ(f.at(7, 2).a, 0);
    EXPECT_NEAR(f.at(7, 6).a, 128, 1);

    // The same piece again marks only its own bounds; a scale reaches further.
    f.tool.scaleX = 2;
    f.showPiece();
    const PixelRect grown = f.canvas.composite();
    EXPECT_EQ(grown.minY, 3);
    EXPECT_EQ(grown.maxY, 6);
    EXPECT_LE(grown.width(), 10);
}

TEST(TransformPiece, CommitAndCancelLeaveNoExtraEntry)
{
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "cancel");
        PieceFixture f;
        f.canvas.setLayerStack(buildLayerStack(f.h.artwork(), 0));
        f.tool.translateOffset = {6, 0};
        f.showPiece();
        f.canvas.composite();
        ASSERT_TRUE(f.canvas.hasFloatingPiece());
        if (commit)
            f.tool.commitTransform(f.h.context());
        else
            f.tool.cancelTransform(f.h.context());
        EXPECT_FALSE(f.tool.previewPiece());
        f.showPiece();
        EXPECT_FALSE(f.canvas.hasFloatingPiece());
        EXPECT_EQ(f.canvas.layerStack().entries.size(), 2u);
        f.canvas.syncLayerStack(buildLayerStack(f.h.artwork(), 0));
        EXPECT_EQ(f.canvas.layerStack().entries.size(), 2u);
        f.canvas.composite();
        // The block is where the commit put it (or back where it was), once.
        EXPECT_NEAR(f.at(commit ? 8 : 2, 3).a, 128, 1);
        EXPECT_EQ(f.at(commit ? 2 : 8, 3).a, 0);
        EXPECT_EQ(f.at(10, 3), blue);
    }
}

} // namespace
} // namespace ferno
