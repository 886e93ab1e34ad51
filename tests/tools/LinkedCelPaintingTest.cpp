// Painting tools over linked, auto-linked and cel-less layers: which cels an
// edit reaches, that its undo and redo reach the same ones, and that a layer
// without a cel in the frame still takes the edit in one step.
#include "commands/CelSteps.h"
#include "commands/LayerRowCommands.h"
#include "support/tools/ToolHarness.h"
#include "tools/BrushTool.h"
#include "tools/EllipseTool.h"
#include "tools/FillTool.h"
#include "tools/GradientTool.h"
#include "tools/LineTool.h"
#include "tools/PencilTool.h"
#include "tools/RectangleTool.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace ferno::testing {
namespace {

constexpr PixelColor kRed {255, 0, 0, 255};
constexpr PixelColor kGreen {0, 255, 0, 255};
constexpr PixelColor kInk {20, 30, 200, 255};
constexpr PixelColor kClear {};

// An artwork of `frames` frames whose one layer has its own cel, filled with
// the frame's colour, in each.
Artwork framesOfColours(const std::vector<PixelColor>& colours, int side = 16)
{
    Artwork a = Artwork::make(side, side);
    for (std::size_t i = 1; i < colours.size(); ++i) a.insertFrame(int(a.frames.size()), 100);
    for (std::size_t f = 0; f < colours.size(); ++f) {
        Trace cel;
        cel.image = PixelBuffer::filled(side, side, colours[f].packed());
        a.frames[f].traces.insert_or_assign(a.layers[0].id, std::move(cel));
    }
    return a;
}

PixelColor pixelIn(const Artwork& a, int frame, int x, int y, int layer = 0)
{
    const Trace* cel = a.frames[std::size_t(frame)].trace(a.layers[std::size_t(layer)].id);
    return cel ? cel->image.pixelColor(x, y) : PixelColor {};
}

// What the layer's cel in the frame shows at (x, y) through its grid.
PixelColor shownTilePixel(const Artwork& a, int frame, int layer, int x, int y)
{
    const ArtworkLayer& l = a.layers[std::size_t(layer)];
    const Trace* cel = a.frames[std::size_t(frame)].trace(l.id);
    if (!cel) return {};
    const std::uint32_t value = cel->tilemapCell(x / *l.tileWidth, y / *l.tileHeight);
    const auto& tiles = a.tilesets.at(0).tiles;
    const std::size_t index = tilemapCell::tileIndex(value);
    if (index >= tiles.size()) return {};
    return tiles[index].pixelColor(x % *l.tileWidth, y % *l.tileHeight);
}

// The layer made linked as the row's link button makes it (every frame a
// shared copy of the active one), with the active frame moved to `active`.
void linkLayer(Artwork& a, int active = 0)
{
    a.activeFrameIndex = 0;
    a.layers[0].isLinked = true;
    layerlinks::linkAcrossFrames(a, 0);
    a.activeFrameIndex = active;
}

// "Unlink This Trace" on a shared cel: a separate cel with the same picture.
void unlinkThisTrace(Artwork& a, int frame)
{
    timelinecels::putCel(a, 0, frame, timelinecels::freshCelCopy(*timelinecels::celAt(a, 0, frame)));
}

// The rows of the issue: frame 1 red, 2 and 3 green; Auto-link at frame 2
// makes frame 3 a shared copy of frame 2 and leaves frame 1 alone. A dot in
// frame 2 shows in frames 2 and 3 only, and undo and redo move both.
TEST(LinkedCelPainting, AutoLinkedStrokeKeepsTheFramesBeforeTheLinkAndUndoesInEveryLinkedFrame)
{
    ToolHarness h(framesOfColours({kRed, kGreen, kGreen}));
    h.defaults().foregroundColor = kInk;
    h.artwork().activeFrameIndex = 1;
    h.artwork().layers[0].isAutoLink = true;
    layerlinks::autoLinkFromActiveFrame(h.artwork(), 0);
    PencilTool pencil;
    h.stroke(pencil, {{4, 4}});
    h.settle();
    EXPECT_EQ(pixelIn(h.artwork(), 0, 4, 4), kRed);
    EXPECT_EQ(pixelIn(h.artwork(), 1, 4, 4), kInk);
    EXPECT_EQ(pixelIn(h.artwork(), 2, 4, 4), kInk);

    h.undo();
    for (int f = 1; f < 3; ++f) EXPECT_EQ(pixelIn(h.artwork(), f, 4, 4), kGreen) << "frame " << f;
    EXPECT_EQ(pixelIn(h.artwork(), 0, 4, 4), kRed);
    h.redo();
    for (int f = 1; f < 3; ++f) EXPECT_EQ(pixelIn(h.artwork(), f, 4, 4), kInk) << "frame " << f;
    EXPECT_EQ(pixelIn(h.artwork(), 0, 4, 4), kRed);

    // Painting the frame before the link touches only itself.
    h.artwork().activeFrameIndex = 0;
    h.stroke(pencil, {{9, 9}});
    EXPECT_EQ(pixelIn(h.artwork(), 0, 9, 9), kInk);
    EXPECT_EQ(pixelIn(h.artwork(), 1, 9, 9), kGreen);
    EXPECT_EQ(pixelIn(h.artwork(), 2, 9, 9), kGreen);
}

// A cel taken out of a linked layer's group keeps its own picture whichever
// side is painted, while the rest of the group still moves together.
TEST(LinkedCelPainting, UnlinkedCelOfALinkedLayerIsNeverPaintedFromTheGroupNorPaintsIt)
{
    ToolHarness h(framesOfColours({kGreen, kGreen, kGreen}));
    h.defaults().foregroundColor = kInk;
    linkLayer(h.artwork());
    unlinkThisTrace(h.artwork(), 2);
    ASSERT_TRUE(h.artwork().layers[0].isLinked); // the layer flag stays set
    PencilTool pencil;

    h.stroke(pencil, {{3, 3}});
    EXPECT_EQ(pixelIn(h.artwork(), 1, 3, 3), kInk);
    EXPECT_EQ(pixelIn(h.artwork(), 2, 3, 3), kGreen);

    h.artwork().activeFrameIndex = 2;
    h.stroke(pencil, {{6, 6}});
    EXPECT_EQ(pixelIn(h.artwork(), 2, 6, 6), kInk);
    EXPECT_EQ(pixelIn(h.artwork(), 0, 6, 6), kGreen);
    EXPECT_EQ(pixelIn(h.artwork(), 1, 6, 6), kGreen);
    h.undo();
    EXPECT_EQ(pixelIn(h.artwork(), 2, 6, 6), kGreen);
    EXPECT_EQ(pixelIn(h.artwork(), 0, 3, 3), kInk); // the group's stroke stays
    EXPECT_EQ(pixelIn(h.artwork(), 1, 3, 3), kInk);

    // A shared copy that joined a link group ("Link Traces") and left it
    // again ("Unlink This Trace") is separate too.
    ToolHarness g(framesOfColours({kGreen, kGreen, kGreen}));
    g.defaults().foregroundColor = kInk;
    linkLayer(g.artwork());
    const Uuid layerId = g.artwork().layers[0].id;
    g.artwork().linkCels(layerId, {1, 2});
    g.artwork().unlinkCel(layerId, 2);
    g.stroke(pencil, {{3, 3}});
    EXPECT_EQ(pixelIn(g.artwork(), 0, 3, 3), kInk);
    EXPECT_EQ(pixelIn(g.artwork(), 2, 3, 3), kGreen);
}

// A frame inserted after a shared copy is a copy of that copy: it still shows
// the source's picture and is painted with it.
TEST(LinkedCelPainting, CopyOfASharedCopyFollowsTheSource)
{
    ToolHarness h(framesOfColours({kGreen, kGreen}));
    h.defaults().foregroundColor = kInk;
    linkLayer(h.artwork());
    h.artwork().insertFrame(2, 100); // from frame 1, itself a copy of frame 0
    PencilTool pencil;
    h.stroke(pencil, {{2, 2}});
    for (int f = 0; f < 3; ++f) EXPECT_EQ(pixelIn(h.artwork(), f, 2, 2), kInk) << "frame " << f;
    h.undo();
    for (int f = 0; f < 3; ++f) EXPECT_EQ(pixelIn(h.artwork(), f, 2, 2), kGreen) << "frame " << f;
}

// Every pixel step on a linked layer, each of the ways its undo data is kept
// (one box, tiles of a sparse stroke, tiles of a sparse shape, box of a fill,
// tiles of a sparse fill, the gradient's box): the edit, its undo and its
// redo show in all three frames.
TEST(LinkedCelPainting, UndoAndRedoOfEveryPixelStepReachEveryLinkedFrame)
{
    struct Case {
        const char* name;
        std::function<void(ToolHarness&)> edit;
        PixelPoint probe;
    };
    PencilTool pencil;
    RectangleTool rectangle;
    FillTool fill;
    FillTool globalFill;
    globalFill.contiguous = false;
    GradientTool gradient;
    const std::vector<Case> cases = {
        {"pencil dot",
            [&](ToolHarness& h) {
                h.stroke(pencil, {{5, 5}});
            },
            {5, 5}},
        {"sparse pencil line",
            [&](ToolHarness& h) {
                h.stroke(pencil, {{0, 0}, {199, 199}, {199, 199}});
            },
            {150, 150}},
        {"sparse rectangle",
            [&](ToolHarness& h) {
                h.stroke(rectangle, {{0, 0}, {199, 199}});
            },
            {0, 120}},
        {"fill",
            [&](ToolHarness& h) {
                h.stroke(fill, {{7, 7}});
            },
            {7, 7}},
        {"sparse global fill",
            [&](ToolHarness& h) {
                // Scattered marks over the whole cel, then a fill of that colour.
                for (int i = 0; i < 200; i += 50) h.artwork().setPixel(0, i, 199 - i, kRed);
                h.artwork().clearActiveCelDirtyState(0);
                h.stroke(globalFill, {{150, 49}});
            },
            {50, 149}},
        {"gradient",
            [&](ToolHarness& h) {
                h.stroke(gradient, {{0, 0}, {40, 0}});
            },
            {20, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolHarness h(framesOfColours({kGreen, kGreen, kGreen}, 200));
        h.defaults().foregroundColor = kInk;
        h.defaults().backgroundColor = kInk;
        linkLayer(h.artwork(), 1);
        c.edit(h);
        h.settle();
        const PixelColor painted = pixelIn(h.artwork(), 1, c.probe.x, c.probe.y);
        ASSERT_NE(painted, kGreen);
        ASSERT_EQ(h.history().entryCount(), 1);
        const auto everyFrame = [&](PixelColor expected, const char* when) {
            for (int f = 0; f < 3; ++f)
                EXPECT_EQ(pixelIn(h.artwork(), f, c.probe.x, c.probe.y), expected) << when << ", frame " << f;
        };
        everyFrame(painted, "after the edit");
        h.undo();
        const PixelColor original = pixelIn(h.artwork(), 1, c.probe.x, c.probe.y);
        EXPECT_NE(original, painted);
        everyFrame(original, "after undo");
        h.redo();
        everyFrame(painted, "after redo");
    }
}

// A tilemap layer drawn in a new frame, where it has no cel: every drawing
// tool gives it its tilemap cel, shows the ink, records one step that undo
// and redo walk, and adds no tile that no cell names.
TEST(LinkedCelPainting, TilemapToolsInAFrameWithoutACelGiveTheLayerItsCelInOneStep)
{
    struct Case {
        const char* name;
        std::function<void(ToolHarness&)> draw;
        PixelPoint probe;
    };
    PencilTool pencil;
    BrushTool brush;
    LineTool line;
    RectangleTool rectangle;
    EllipseTool ellipse;
    FillTool fill;
    const std::vector<Case> cases = {
        {"pencil",
            [&](ToolHarness& h) {
                h.stroke(pencil, {{3, 3}, {12, 3}, {12, 3}});
            },
            {12, 3}},
        {"brush",
            [&](ToolHarness& h) {
                h.stroke(brush, {{3, 3}, {12, 3}, {12, 3}});
            },
            {12, 3}},
        {"line",
            [&](ToolHarness& h) {
                h.stroke(line, {{1, 1}, {14, 1}});
            },
            {14, 1}},
        {"rectangle",
            [&](ToolHarness& h) {
                h.stroke(rectangle, {{1, 1}, {14, 14}});
            },
            {1, 10}},
        {"ellipse",
            [&](ToolHarness& h) {
                h.stroke(ellipse, {{0, 0}, {15, 15}});
            },
            {0, 8}},
        {"fill",
            [&](ToolHarness& h) {
                h.stroke(fill, {{5, 5}});
            },
            {5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Artwork a = Artwork::make(16, 16);
        a.addTilemapLayer("Map", 8, 8);
        a.insertFrame(1, 100);
        a.activeFrameIndex = 1;
        ASSERT_EQ(a.frames[1].trace(a.layers[1].id), nullptr);
        ToolHarness h(std::move(a));
        h.defaults().activeLayerIndex = 1;
        h.defaults().foregroundColor = kInk;
        const std::int64_t tilesBefore = h.artwork().tilesets[0].tileCount();
        c.draw(h);
        h.settle();

        const Trace* cel = h.artwork().frames[1].trace(h.artwork().layers[1].id);
        ASSERT_NE(cel, nullptr);
        ASSERT_TRUE(cel->tilemapGrid);
        EXPECT_EQ(cel->tilemapGridWidth, 2);
        EXPECT_EQ(cel->tilemapGridHeight, 2);
        EXPECT_EQ(cel->tilesetID, h.artwork().layers[1].tilesetID);
        EXPECT_EQ(shownTilePixel(h.artwork(), 1, 1, c.probe.x, c.probe.y), kInk);
        EXPECT_EQ(h.history().entryCount(), 1);
        // Every tile the stroke added is named by a cell.
        std::set<std::uint32_t> named;
        for (const std::uint32_t v : *cel->tilemapGrid) named.insert(tilemapCell::tileIndex(v));
        const auto& tileset = h.artwork().tilesets[0];
        const std::set<std::int64_t> freeTiles(tileset.freeList.begin(), tileset.freeList.end());
        for (std::int64_t t = tilesBefore; t < tileset.tileCount(); ++t)
            if (!freeTiles.contains(t)) {
                EXPECT_TRUE(named.contains(std::uint32_t(t))) << "tile " << t;
            }

        h.undo();
        EXPECT_EQ(shownTilePixel(h.artwork(), 1, 1, c.probe.x, c.probe.y), kClear);
        EXPECT_EQ(h.artwork().tilesets[0].tileCount(), tilesBefore);
        h.redo();
        EXPECT_EQ(shownTilePixel(h.artwork(), 1, 1, c.probe.x, c.probe.y), kInk);
    }
}

// A tilemap cel that has no grid (a plain cel in a tilemap layer) is given
// the layer's empty grid by the first stroke instead of collecting tiles that
// no cell could name.
TEST(LinkedCelPainting, TilemapCelWithoutAGridGetsOneAndNoStrayTiles)
{
    Artwork a = Artwork::make(16, 16);
    a.addTilemapLayer("Map", 8, 8);
    Trace plain;
    plain.image = PixelBuffer(16, 16);
    a.frames[0].traces.insert_or_assign(a.layers[1].id, std::move(plain));
    ToolHarness h(std::move(a));
    h.defaults().activeLayerIndex = 1;
    h.defaults().foregroundColor = kInk;
    const std::int64_t tilesBefore = h.artwork().tilesets[0].tileCount();
    PencilTool pencil;
    h.stroke(pencil, {{2, 2}, {13, 13}, {13, 13}});
    h.settle();
    const Trace* cel = h.artwork().frames[0].trace(h.artwork().layers[1].id);
    ASSERT_TRUE(cel && cel->tilemapGrid);
    EXPECT_EQ(shownTilePixel(h.artwork(), 0, 1, 13, 13), kInk);
    EXPECT_EQ(h.artwork().tilesets[0].tileCount(), tilesBefore + 2); // the two cells the line crosses
    EXPECT_EQ(h.history().entryCount(), 1);
}

// Linked tilemap cels show the same tiles after a stroke, and after its undo
// and redo.
TEST(LinkedCelPainting, LinkedTilemapCelsKeepShowingTheSameTiles)
{
    Artwork a = Artwork::make(16, 16);
    a.addTilemapLayer("Map", 8, 8);
    a.insertFrame(1, 100);
    a.insertFrame(2, 100);
    std::swap(a.layers[0], a.layers[1]); // the tilemap layer first, as linkLayer expects
    linkLayer(a);
    unlinkThisTrace(a, 2);
    ToolHarness h(std::move(a));
    h.defaults().activeLayerIndex = 0;
    h.defaults().foregroundColor = kInk;
    PencilTool pencil;
    h.stroke(pencil, {{3, 3}, {12, 12}, {12, 12}});
    h.settle();
    ASSERT_EQ(h.history().entryCount(), 1);
    const auto gridOf = [&](int frame) {
        return *h.artwork().frames[std::size_t(frame)].trace(h.artwork().layers[0].id)->tilemapGrid;
    };
    EXPECT_EQ(gridOf(1), gridOf(0));
    EXPECT_EQ(shownTilePixel(h.artwork(), 1, 0, 12, 12), kInk);
    EXPECT_EQ(shownTilePixel(h.artwork(), 2, 0, 12, 12), kClear); // the unlinked cel
    h.undo();
    EXPECT_EQ(shownTilePixel(h.artwork(), 0, 0, 12, 12), kClear);
    EXPECT_EQ(shownTilePixel(h.artwork(), 1, 0, 12, 12), kClear);
    h.redo();
    EXPECT_EQ(gridOf(1), gridOf(0));
    EXPECT_EQ(shownTilePixel(h.artwork(), 1, 0, 12, 12), kInk);
}

// A shape dragged on a linked tilemap layer shows its tiles only when it is
// released: a preview in the cel's own pixels showed nowhere, and reached
// the linked frames' cels, where a release that drew no tile (here outside
// the selection) left it with no step.
TEST(LinkedCelPainting, AShapeDraggedOnALinkedTilemapLeavesTheLinkedCelsAlone)
{
    Artwork a = Artwork::make(16, 16);
    a.addTilemapLayer("Map", 8, 8);
    a.insertFrame(1, 100);
    std::swap(a.layers[0], a.layers[1]);
    linkLayer(a);
    a.selection = Selection {Rect {{10, 10}, {6, 6}}};
    ToolHarness h(std::move(a));
    h.defaults().activeLayerIndex = 0;
    h.defaults().foregroundColor = kInk;
    const auto picture = [&](int frame) {
        return h.artwork().frames[std::size_t(frame)].trace(h.artwork().layers[0].id)->image.bufferId();
    };
    const auto before = picture(1);
    LineTool line;
    h.press(line, 1, 1);
    h.drag(line, 12, 12);
    EXPECT_EQ(pixelIn(h.artwork(), 1, 11, 11), kClear);
    EXPECT_EQ(pixelIn(h.artwork(), 0, 11, 11), kClear);
    h.release(line, 5, 1);
    h.settle();
    EXPECT_EQ(h.history().entryCount(), 0);
    EXPECT_EQ(picture(1), before);
    EXPECT_EQ(pixelIn(h.artwork(), 1, 11, 11), kClear);
}

// File > New with a transparent background, and a new frame: the layer has
// no cel, and the fill and the gradient still paint it as one step.
TEST(LinkedCelPainting, FillAndGradientPaintALayerWithoutACel)
{
    for (const bool newFrame : {false, true}) {
        SCOPED_TRACE(newFrame ? "new frame" : "new document");
        Artwork a = Artwork::make(16, 16);
        if (newFrame) {
            a.setPixel(0, 0, 0, kRed);
            a.insertFrame(1, 100);
            a.activeFrameIndex = 1;
        }
        ASSERT_EQ(a.frames[std::size_t(a.activeFrameIndex)].trace(a.layers[0].id), nullptr);
        const int f = a.activeFrameIndex;

        ToolHarness h(a);
        h.defaults().foregroundColor = kInk;
        FillTool fill;
        h.stroke(fill, {{5, 5}});
        h.settle();
        EXPECT_EQ(pixelIn(h.artwork(), f, 0, 0), kInk);
        EXPECT_EQ(pixelIn(h.artwork(), f, 15, 15), kInk);
        ASSERT_EQ(h.history().entryCount(), 1);
        EXPECT_EQ(h.history().entries()[0].actionName, "Fill");
        h.undo();
        EXPECT_EQ(pixelIn(h.artwork(), f, 15, 15), kClear);
        h.redo();
        EXPECT_EQ(pixelIn(h.artwork(), f, 15, 15), kInk);
        if (newFrame) {
            EXPECT_EQ(pixelIn(h.artwork(), 0, 15, 15), kClear);
        }

        ToolHarness g(a);
        g.defaults().foregroundColor = kInk;
        g.defaults().backgroundColor = kRed;
        GradientTool gradient;
        g.stroke(gradient, {{0, 0}, {15, 0}});
        g.settle();
        EXPECT_EQ(pixelIn(g.artwork(), f, 0, 8), kInk);
        EXPECT_EQ(pixelIn(g.artwork(), f, 15, 8), kRed);
        ASSERT_EQ(g.history().entryCount(), 1);
        g.undo();
        EXPECT_EQ(pixelIn(g.artwork(), f, 0, 8), kClear);
    }
}

// A layer with no cel in the frame still fills on a linked layer from the
// picture its other cels share, and the fill reaches them.
TEST(LinkedCelPainting, FillOfAMissingCelInALinkedLayerStartsFromTheSharedPicture)
{
    Artwork a = framesOfColours({kGreen, kGreen});
    linkLayer(a);
    a.insertFrame(2, 100);
    a.frames[2].traces.clear(); // a frame where the linked layer has no cel
    a.activeFrameIndex = 2;
    a.setPixel(0, 0, 0, kRed); // marks the shared picture through the new cel
    a.frames[2].traces.clear();
    ToolHarness h(a);
    h.defaults().foregroundColor = kInk;
    FillTool fill;
    h.stroke(fill, {{5, 5}}); // the green region, not the whole layer
    h.settle();
    EXPECT_EQ(pixelIn(h.artwork(), 2, 5, 5), kInk);
    EXPECT_EQ(pixelIn(h.artwork(), 2, 0, 0), kRed);
    EXPECT_EQ(pixelIn(h.artwork(), 0, 5, 5), kInk);
    EXPECT_EQ(pixelIn(h.artwork(), 0, 0, 0), kRed);
}

} // namespace
} // namespace ferno::testing
