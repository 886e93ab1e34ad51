#include "tools/transform/TransformTool.h"

#include "support/tools/ToolHarness.h"
#include "tools/KeyCode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

namespace ferno {
namespace {

using testing::ToolHarness;

const PixelColor red {255, 0, 0, 255};
const PixelColor blue {0, 0, 255, 255};
const PixelColor green {0, 200, 0, 255};

std::vector<std::uint8_t> celBytes(ToolHarness& h, int layer = 0)
{
    const auto img = h.artwork().activeCelImage(layer);
    return img ? std::vector<std::uint8_t>(img->pixels().begin(), img->pixels().end()) : std::vector<std::uint8_t> {};
}

PixelColor celPixel(ToolHarness& h, int x, int y, int layer = 0)
{
    const auto img = h.artwork().activeCelImage(layer);
    if (!img || x < 0 || y < 0 || x >= img->width() || y >= img->height()) return {0, 0, 0, 0};
    const auto* p = img->pixels().data() + (std::size_t(y) * img->width() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

int opaqueCount(ToolHarness& h, int layer = 0)
{
    int n = 0;
    const auto px = celBytes(h, layer);
    for (std::size_t i = 3; i < px.size(); i += 4) n += px[i] != 0;
    return n;
}

// An 8 x 6 sprite at (4, 4) on a 16 x 16 canvas: red left half, blue right
// half, a green dot at (5, 6). Its box is (4, 4)-(12, 10), pivot (8, 7).
void paintSprite(ToolHarness& h)
{
    for (int y = 4; y < 10; ++y)
        for (int x = 4; x < 12; ++x) h.artwork().setPixel(0, x, y, x < 8 ? red : blue);
    h.artwork().setPixel(0, 5, 6, green);
}

struct TransformFixture {
    ToolHarness h;
    TransformTool tool;
    std::vector<std::string> refusals;
    TransformFixture()
    {
        tool.onEmptyLayer = [this] { refusals.push_back("empty"); };
        tool.onTilemapLayer = [this] { refusals.push_back("tilemap"); };
        h.defaults().zoomLevel = 2; // handles reach 2 pixels
    }
    void begin() { tool.beginTransform(h.context()); }
    void commit() { tool.commitTransform(h.context()); }
    void drag(BoundingHandle handle, int fromX, int fromY, int toX, int toY)
    {
        (void)handle;
        h.press(tool, fromX, fromY);
        ASSERT_EQ(tool.activeHandle, handle);
        h.drag(tool, toX, toY);
        h.release(tool, toX, toY);
    }
};

TEST(TransformTool, LiftsTheSelectedOpaquePixelsAndEscapeRestoresThem)
{
    TransformFixture f;
    paintSprite(f.h);
    f.h.artwork().setPixel(0, 1, 1, red); // outside the selection
    const auto before = celBytes(f.h);
    Selection sel;
    sel.bounds = {{4, 4}, {4, 6}}; // the red half and the green dot
    f.h.artwork().selection = sel;
    f.begin();
    ASSERT_TRUE(f.tool.isActive());
    EXPECT_EQ(f.tool.source.width, 4);
    EXPECT_EQ(f.tool.source.height, 6);
    EXPECT_EQ(celPixel(f.h, 4, 4).a, 0); // lifted
    EXPECT_EQ(celPixel(f.h, 8, 4), blue); // not selected: stays
    EXPECT_EQ(celPixel(f.h, 1, 1), red);

    // Escape: the cel comes back byte for byte and nothing is recorded.
    EXPECT_TRUE(f.tool.handleKeyDown(keyCode::escape, {}, f.h.context()));
    EXPECT_FALSE(f.tool.isActive());
    EXPECT_EQ(celBytes(f.h), before);
    EXPECT_TRUE(f.h.history().entries().empty());
    EXPECT_TRUE(f.h.artwork().selection.has_value());
    // Escape without a transform is still consumed; other keys are not.
    EXPECT_TRUE(f.tool.handleKeyDown(keyCode::escape, {}, f.h.context()));
    EXPECT_FALSE(f.tool.handleKeyDown(keyCode::a, {}, f.h.context()));
}

// A cel smaller than the canvas and away from its corner (a pasted
// layer): the floating piece the canvas draws is the whole lifted picture,
// in the cel's own coordinates, clipped to the canvas, not to the cel.
TEST(TransformTool, APieceOfASmallCelAwayFromTheCornerIsShown)
{
    TransformFixture f;
    Trace cel;
    cel.image = PixelBuffer::filled(4, 4, red.packed());
    cel.position = {6, 6};
    f.h.artwork().frames[0].traces.insert_or_assign(f.h.artwork().layers[0].id, std::move(cel));
    f.begin();
    ASSERT_TRUE(f.tool.isActive());
    auto piece = f.tool.previewPiece();
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->left, 0);
    EXPECT_EQ(piece->top, 0);
    EXPECT_EQ(piece->image.width, 4);
    EXPECT_EQ(piece->image.height, 4);
    // Scaled to twice its size it still shows whole: the canvas has room.
    f.tool.scaleX = f.tool.scaleY = 2;
    piece = f.tool.previewPiece();
    ASSERT_TRUE(piece);
    EXPECT_GE(piece->image.width, 8);
    EXPECT_GE(piece->image.height, 8);
}

TEST(TransformTool, RefusesEmptyAndTilemapLayers)
{
    TransformFixture f;
    f.begin();
    EXPECT_FALSE(f.tool.isActive());
    f.h.artwork().addTilemapLayer("Tiles", 8, 8);
    f.h.defaults().activeLayerIndex = 1;
    f.begin();
    EXPECT_FALSE(f.tool.isActive());
    EXPECT_EQ(f.refusals, (std::vector<std::string> {"empty", "tilemap"}));
}

TEST(TransformTool, SnapScaleTable)
{
    const struct {
        double in, out;
    } cases[] = {{1.4, 1.5}, {0.625, 0.5}, {0.01, 0.0625}, {100, 64}, {2.4, 2}, {5, 4}};
    for (const auto& c : cases) EXPECT_EQ(TransformTool::nearestSnapScale(c.in), c.out) << c.in;

    // A snapped handle drag gives only snap values.
    TransformFixture f;
    paintSprite(f.h);
    f.tool.proportionalScale = false;
    f.tool.scaleSnapEnabled = true;
    f.begin();
    // The right edge (12, 7) dragged 2 pixels: 10/8 = 1.25 ties 1 and 1.5 and takes 1.
    f.drag(BoundingHandle::right, 12, 7, 14, 7);
    EXPECT_EQ(f.tool.scaleX, 1);
    EXPECT_EQ(f.tool.scaleY, 1);
    // 6 pixels: 14/8 = 1.75 ties 1.5 and 2 and takes 1.5.
    f.drag(BoundingHandle::right, 12, 7, 18, 7);
    EXPECT_EQ(f.tool.scaleX, 1.5);
}

TEST(TransformTool, HandleHitTestReach)
{
    TransformFixture f;
    paintSprite(f.h);
    f.begin();
    const struct {
        double x, y, zoom;
        std::optional<BoundingHandle> expected;
    } cases[] = {
        {4, 4, 1, BoundingHandle::topLeft},
        {8, 7, 1, BoundingHandle::pivot},
        {14.5, 10, 1, BoundingHandle::bottomRight}, // 2.5 away: within 3 at zoom 1
        {14.5, 10, 2, BoundingHandle::rotateBottomRight}, // but only 2 at zoom 2: the ring
        {4, 4 - 4.5, 2, BoundingHandle::rotateTopLeft},
        {4, 4 - 5.5, 2, std::nullopt},
        {22, 4, 1, std::nullopt}, // 10 from the corner: past the ring's 6 + 3
        {6, 6, 4, BoundingHandle::interior},
        {8, 10.5, 4, BoundingHandle::bottom},
    };
    for (const auto& c : cases) EXPECT_EQ(f.tool.hitTestHandle(c.x, c.y, c.zoom), c.expected) << c.x << "," << c.y;

    // Under the pointer (unrounded), the pivot also needs the pointer on
    // its drawn mark, 6 view points: zoomed out that is the reach above;
    // zoomed in, the piece around the mark moves.
    const struct {
        double x, y, zoom;
        BoundingHandle expected;
    } pointer[] = {
        {9.5, 7.5, 2, BoundingHandle::pivot},
        {8.3, 7.3, 13, BoundingHandle::pivot},
        {7.7, 6.8, 13, BoundingHandle::pivot},
        {8.6, 7.6, 13, BoundingHandle::interior},
        {7.5, 6.5, 13, BoundingHandle::interior},
        {4.2, 4.2, 13, BoundingHandle::topLeft},
    };
    for (const auto& c : pointer)
        EXPECT_EQ(f.tool.handleUnderPointer(c.x, c.y, c.zoom), c.expected) << c.x << "," << c.y << " at " << c.zoom;
}

// Zoomed in, a drag that starts next to the pivot moves the piece; one on
// the pivot's mark moves the pivot.
TEST(TransformTool, ZoomedInADragBesideThePivotMovesThePiece)
{
    TransformFixture f;
    paintSprite(f.h);
    f.h.defaults().zoomLevel = 13;
    f.begin();
    f.drag(BoundingHandle::interior, 7, 6, 9, 9); // the pixel up and left of the pivot (8, 7)
    EXPECT_EQ(f.tool.translateOffset, (Point {2, 3}));
    const Point pivot = f.tool.pivotPoint;
    const Point onMark = f.h.viewPoint(std::int64_t(pivot.x), std::int64_t(pivot.y));
    f.tool.pointerDown(f.h.context(), onMark.x - 6.5 + 2, onMark.y - 6.5 + 2); // 2 view points from it
    EXPECT_EQ(f.tool.activeHandle, BoundingHandle::pivot);
}

TEST(TransformTool, MovingPastTheLeftEdgeGrowsTheLayerAndUndoRedoAreExact)
{
    TransformFixture f;
    paintSprite(f.h);
    f.h.artwork().setPixel(0, 15, 15, red); // outside the selection: untouched
    Selection sel;
    sel.bounds = {{4, 4}, {8, 6}};
    f.h.artwork().selection = sel;
    const auto before = celBytes(f.h);
    f.begin();
    f.drag(BoundingHandle::interior, 6, 6, -8, 6); // 14 left: the piece's left edge at -10
    f.commit();
    ASSERT_EQ(f.h.history().entries().size(), 1u);
    EXPECT_EQ(f.h.history().entries()[0].actionName, "Transform");
    const Artwork& a = f.h.artwork();
    EXPECT_EQ(a.layers[0].width, 26);
    EXPECT_EQ(a.activeCelPosition(0).x, -10);
    // Canvas pixel (x, y) is cel pixel (x + 10, y).
    EXPECT_EQ(celPixel(f.h, 15 + 10, 15), red);
    EXPECT_EQ(celPixel(f.h, -10 + 10, 4), red);
    EXPECT_EQ(celPixel(f.h, -9 + 10, 6), green);
    EXPECT_EQ(celPixel(f.h, -3 + 10, 9), blue);
    EXPECT_EQ(celPixel(f.h, 11 + 10, 4).a, 0); // the old place is empty
    const auto after = celBytes(f.h);

    f.h.undo();
    EXPECT_EQ(celBytes(f.h), before);
    EXPECT_EQ(f.h.artwork().layers[0].width, 16);
    EXPECT_EQ(f.h.artwork().activeCelPosition(0).x, 0);
    f.h.redo();
    EXPECT_EQ(celBytes(f.h), after);
    EXPECT_EQ(f.h.artwork().activeCelPosition(0).x, -10);
}

TEST(TransformTool, ClippingCutsThePieceAtTheEdge)
{
    TransformFixture f;
    paintSprite(f.h);
    f.tool.clipAtCanvasBounds = true;
    f.begin();
    f.drag(BoundingHandle::interior, 6, 6, 0, 6); // left edge at -2
    f.commit();
    EXPECT_EQ(f.h.artwork().layers[0].width, 16);
    EXPECT_EQ(celPixel(f.h, 0, 4), red);
    EXPECT_EQ(opaqueCount(f.h), 36);
}

TEST(TransformTool, UndoBringsTheSelectionBack)
{
    TransformFixture f;
    paintSprite(f.h);
    Selection sel;
    sel.bounds = {{4, 4}, {8, 6}};
    f.h.artwork().selection = sel;
    f.begin();
    f.drag(BoundingHandle::interior, 6, 6, 7, 8);
    f.commit();
    EXPECT_FALSE(f.h.artwork().selection.has_value());
    f.h.undo();
    ASSERT_TRUE(f.h.artwork().selection.has_value());
    EXPECT_EQ(f.h.artwork().selection->bounds, sel.bounds);
    f.h.redo();
    EXPECT_FALSE(f.h.artwork().selection.has_value());
}

TEST(TransformTool, Scale2xAtTwoGivesTheEpxImage)
{
    TransformFixture f;
    paintSprite(f.h);
    f.tool.scalingAlgorithm = ScalingAlgorithm::scale2x;
    f.begin();
    const RgbaImage piece = f.tool.source;
    f.tool.setScaleXPercent(200);
    f.tool.setScaleYPercent(200);
    f.commit();
    const RgbaImage epx = scale2xImage(piece.pixels, piece.width, piece.height);
    // The box grew about its centre: (4, 4) 8 x 6 became (0, 1) 16 x 12.
    EXPECT_EQ(f.h.artwork().layers[0].width, 16);
    for (int y = 0; y < epx.height; ++y)
        for (int x = 0; x < epx.width; ++x) {
            const std::uint8_t* e = epx.pixels.data() + (std::size_t(y) * epx.width + x) * 4;
            EXPECT_EQ(celPixel(f.h, x, 1 + y), (PixelColor {e[0], e[1], e[2], e[3]})) << x << "," << y;
        }
}

TEST(TransformTool, AMirroredPieceLosesNothing)
{
    for (const ScalingAlgorithm algorithm : {ScalingAlgorithm::nearestNeighbor, ScalingAlgorithm::scale2x}) {
        TransformFixture f;
        paintSprite(f.h);
        f.tool.proportionalScale = false;
        f.tool.scalingAlgorithm = algorithm;
        f.begin();
        // The right edge dragged past the left edge: scaleX -1, the left
        // edge (x = 4) fixed, the piece mirrored onto x = -4 ... 3.
        f.drag(BoundingHandle::right, 12, 7, -4, 7);
        EXPECT_EQ(f.tool.scaleX, -1);
        EXPECT_EQ(f.tool.shownBox().origin.x, -4);
        f.commit();
        EXPECT_EQ(opaqueCount(f.h), 48);
        ASSERT_EQ(f.h.artwork().activeCelPosition(0).x, -4);
        // Canvas x is cel x - 4: blue now at -4 ... -1, red at 0 ... 3, green at (2, 6).
        EXPECT_EQ(celPixel(f.h, 0, 4), blue);
        EXPECT_EQ(celPixel(f.h, 7, 4), red);
        EXPECT_EQ(celPixel(f.h, 6, 6), green);
    }
}

TEST(TransformTool, RotSpriteCommitThatGrowsTheLayerEqualsItsPreview)
{
    TransformFixture f;
    paintSprite(f.h);
    f.tool.rotationAlgorithm = RotationAlgorithm::rotSprite;
    f.begin();
    f.drag(BoundingHandle::interior, 6, 6, 0, 6); // box at x = -2, centre x = 2
    f.tool.rotation = std::numbers::pi / 2;
    f.tool.updatePreview();
    ASSERT_TRUE(f.tool.rasterizedOverlay.has_value());
    const RgbaImage preview = *f.tool.rasterizedOverlay;
    const Rect at = f.tool.rasterizedOverlayRect;
    EXPECT_EQ(preview.width, 6);
    EXPECT_EQ(preview.height, 8);
    ASSERT_LT(at.origin.x, 0); // hangs over the left edge
    f.commit();
    const double celX = f.h.artwork().activeCelPosition(0).x;
    EXPECT_EQ(celX, at.origin.x);
    for (int y = 0; y < preview.height; ++y)
        for (int x = 0; x < preview.width; ++x) {
            const std::uint8_t* e = preview.pixels.data() + (std::size_t(y) * preview.width + x) * 4;
            EXPECT_EQ(celPixel(f.h, int(at.origin.x - celX) + x, int(at.origin.y) + y),
                (PixelColor {e[0], e[1], e[2], e[3]}));
        }
}

TEST(TransformTool, WorksOnACelSmallerThanAndOffsetFromItsLayer)
{
    TransformFixture f;
    {
        Artwork& a = f.h.artwork();
        Trace cel = a.activeCel(a.layers[0].id);
        cel.image = PixelBuffer(5, 4);
        cel.position = {6, 3};
        a.setActiveCel(cel, a.layers[0].id);
        a.setPixel(0, 1, 1, red); // canvas (7, 4)
        a.setPixel(0, 4, 3, blue); // canvas (10, 6)
        Selection sel;
        sel.bounds = {{0, 0}, {16, 16}};
        a.selection = sel;
    }
    f.begin();
    ASSERT_TRUE(f.tool.isActive());
    EXPECT_EQ(f.tool.canvasWidth, 5);
    f.tool.setScaleXPercent(300);
    f.tool.rotation = 0.4;
    f.commit();
    EXPECT_EQ(f.h.history().entries().size(), 1u);
    f.h.undo();
    EXPECT_EQ(celPixel(f.h, 1, 1), red);
    EXPECT_EQ(f.h.artwork().activeCelImage(0)->width(), 5);
}

TEST(TransformTool, ThePreviewThrottleKeepsATrailingRefresh)
{
    TransformFixture f;
    paintSprite(f.h);
    f.tool.scheduler = &f.h.mainQueue();
    f.tool.rotationAlgorithm = RotationAlgorithm::rotSprite;
    int changes = 0;
    f.tool.onTransformChanged = [&] { ++changes; };
    f.begin();
    f.tool.rotation = 0.5;
    f.tool.updatePreview();
    ASSERT_TRUE(f.tool.rasterizedOverlay.has_value());
    const RgbaImage first = *f.tool.rasterizedOverlay;
    f.h.mainQueue().advance(0.01);
    f.tool.rotation = std::numbers::pi / 2;
    f.tool.updatePreview(); // too soon: not yet
    EXPECT_EQ(f.tool.rasterizedOverlay->pixels, first.pixels);
    const int before = changes;
    f.h.mainQueue().advance(0.05);
    EXPECT_EQ(f.tool.rasterizedOverlay->width, 6); // the trailing refresh showed the quarter turn
    EXPECT_GT(changes, before);
}

} // namespace
} // namespace ferno
