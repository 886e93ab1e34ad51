#include "canvas/CanvasTestSupport.h"
#include "support/tools/ToolHarness.h"

#include "canvas/CanvasViewModel.h"
#include "canvas/input/CanvasInput.h"
#include "canvas/input/HoverProbe.h"
#include "canvas/input/SingleToolSource.h"
#include "canvas/input/ZoomGestureState.h"
#include "tools/PencilTool.h"
#include "tools/ToolStandIns.h"

#include <gtest/gtest.h>

namespace ferno::testing {
namespace {

// A view that records what hovering asks of it: artwork at (10, 20).
struct HoverHost final : CanvasInputHost {
    ToolHarness& h;
    CanvasViewModel& model;
    CanvasCursor cursor = CanvasCursor::arrow;
    int redraws = 0;
    std::vector<Rect> areas;
    struct Probe {
        IntPoint pixel;
        PixelColor color;
        std::vector<std::string> names;
    };
    std::vector<Probe> probes;
    bool covered = false;

    HoverHost(ToolHarness& harness, CanvasViewModel& m)
        : h(harness)
        , model(m)
    {
    }
    Rect canvasRect() const override
    {
        return {{10, 20}, {h.artwork().width * model.zoomLevel, h.artwork().height * model.zoomLevel}};
    }
    bool hasDocument() const override { return true; }
    const Artwork& documentArtwork() const override { return h.artwork(); }
    void writeDocumentArtwork(Artwork a) override { h.artwork() = std::move(a); }
    void commitStroke(Artwork a, bool) override { h.artwork() = std::move(a); }
    HistoryManager* historyManager() override { return &h.history(); }
    void layerChanged(const Artwork&, int) override { }
    void syncRenderer() override { }
    void redraw() override { ++redraws; }
    void scheduleViewportIdleRender() override { }
    void showCanvasWarning(const std::string&) override { }
    void setCursor(CanvasCursor c) override { cursor = c; }
    void warpPointer(Point) override { }
    void focus() override { }
    bool hasFocus() const override { return false; }
    void showToolQuickMenu(Point) override { }
    void showSelectionContextMenu(Point) override { }
    void redrawArea(const Rect& area) override { areas.push_back(area); }
    void cursorMoved(IntPoint pixel, PixelColor color, const std::vector<std::string>& names) override
    {
        probes.push_back({pixel, color, names});
    }
    bool isPointerCoveredByOtherView(Point) const override { return covered; }
};

struct HoverFixture {
    ToolHarness h;
    NotificationCenter center;
    ZoomGestureState gesture {h.mainQueue(), center};
    CanvasViewModel model {h.settings(), h.mainQueue(), gesture};
    HoverHost host {h, model};
    PencilTool pencil;
    StandInTool fill {"Fill", "drop", ToolCommand::fill};
    StandInTool move {"Move", "arrows", ToolCommand::move};
    StandInTool rectangleSelect {"Rectangle Select", "rectangle.dashed", ToolCommand::rectangleSelect};
    SingleToolSource tools {&pencil};
    std::unique_ptr<CanvasInput> input;

    explicit HoverFixture(Artwork art = Artwork::make(16, 16))
        : h(std::move(art))
    {
        model.zoomLevel = 4;
        tools.setMoveTool(&move);
        input = std::make_unique<CanvasInput>(
            host, model, tools, CanvasInput::Environment {&h.mainQueue(), &center, &h.settings()}, Uuid::random());
    }
    // A view point inside pixel (px, py), dx/dy points from its top-left corner.
    static Point at(double px, double py, double dx = 2, double dy = 2) { return {10 + 4 * px + dx, 20 + 4 * py + dy}; }
    void hover(Point p, std::uint64_t mods = 0)
    {
        PointerEvent e;
        e.location = p;
        e.modifiers = {mods};
        input->mouseMoved(e);
    }
};

TEST(CanvasHover, TheCursorFollowsTheToolTheKeysAndTheLayer)
{
    HoverFixture f;
    // The pencil hides the pointer over the artwork (its outline stands in).
    f.hover(f.at(3, 3));
    EXPECT_EQ(f.host.cursor, CanvasCursor::hidden);
    EXPECT_TRUE(f.input->isCursorHidden());
    EXPECT_TRUE(f.input->isMouseInCanvas());
    // Option picks a colour: the eyedropper, shown.
    f.input->flagsChanged({ModifierFlags::option});
    EXPECT_EQ(f.host.cursor, CanvasCursor::eyedropper);
    EXPECT_FALSE(f.input->isCursorHidden());
    f.input->flagsChanged({});
    // Beside the artwork: the arrow, shown again.
    f.hover({5, 5});
    EXPECT_EQ(f.host.cursor, CanvasCursor::arrow);
    EXPECT_FALSE(f.input->isCursorHidden());
    // Another tool shows its own image.
    f.tools.selectTool(f.fill);
    f.hover(f.at(3, 3));
    EXPECT_EQ(f.host.cursor, CanvasCursor::fill);
    // Over a reference layer the pencil is not allowed (and the pointer stays visible).
    f.h.artwork().layers[0].isReference = true;
    f.tools.selectTool(f.pencil);
    f.hover(f.at(4, 3));
    EXPECT_EQ(f.host.cursor, CanvasCursor::notAllowed);
    EXPECT_FALSE(f.input->isCursorHidden());
    // Beside the artwork the move tool still slides the reference layer.
    f.tools.selectTool(f.move);
    f.hover({5, 5});
    EXPECT_EQ(f.host.cursor, CanvasCursor::move);
    f.tools.selectTool(f.fill);
    f.hover({5, 5});
    EXPECT_EQ(f.host.cursor, CanvasCursor::arrow);
    // Leaving the view shows the arrow and forgets the pointer.
    f.tools.selectTool(f.pencil);
    f.h.artwork().layers[0].isReference = false;
    f.hover(f.at(3, 3));
    f.input->mouseExited();
    EXPECT_EQ(f.host.cursor, CanvasCursor::arrow);
    EXPECT_FALSE(f.input->isCursorHidden());
    EXPECT_FALSE(f.input->mousePosition());
    EXPECT_FALSE(f.input->lastCanvasPixel());
}

TEST(CanvasHover, SelectionToolsShowTheMoveCursorOverTheSelection)
{
    HoverFixture f;
    f.h.artwork().selection = Selection {Rect {{2, 2}, {4, 4}}};
    f.tools.selectTool(f.rectangleSelect);
    f.hover(f.at(3, 3), ModifierFlags::shift);
    EXPECT_EQ(f.host.cursor, CanvasCursor::moveSelection);
    f.hover(f.at(8, 3), ModifierFlags::shift);
    EXPECT_EQ(f.host.cursor, CanvasCursor::crossAdd);
}

TEST(CanvasHover, AFloatingPanelOverTheCanvasTakesThePointer)
{
    HoverFixture f;
    f.host.covered = true;
    f.hover(f.at(3, 3));
    EXPECT_FALSE(f.input->isMouseInCanvas());
    EXPECT_EQ(f.host.cursor, CanvasCursor::arrow);
    EXPECT_TRUE(f.host.probes.empty());
}

TEST(CanvasHover, TheProbeReportsTheShownColourAndUpToThreePaintedLayers)
{
    canvastest::Scene s(16, 16);
    s.addFilled({0, 0, 255, 255}).name = "Bottom";
    s.addFilled({255, 0, 0, 255}).name = "A";
    // B's cel starts at x = 2: nothing of it lies over pixel 1.
    s.add(PixelBuffer::filled(14, 16, PixelColor {0, 255, 0, 255}.packed()), {2, 0}).name = "B";
    s.addFilled({10, 20, 30, 128}).name = "C";
    ArtworkLayer& group = s.add(PixelBuffer::filled(16, 16, 0));
    group.name = "Hidden group";
    group.isVisible = false;
    const Uuid groupId = group.id;
    ArtworkLayer& child = s.addFilled({1, 2, 3, 255});
    child.name = "In hidden group";
    child.parentGroupId = groupId;
    HoverFixture f(s.artwork);

    f.hover(f.at(5, 5));
    ASSERT_EQ(f.host.probes.size(), 1u);
    EXPECT_EQ(f.host.probes[0].pixel, (IntPoint {5, 5}));
    // The colour the canvas shows there: C half over B.
    EXPECT_EQ(f.host.probes[0].color, (PixelColor {5, 137, 15, 255}));
    EXPECT_EQ(f.host.probes[0].names, (std::vector<std::string> {"C", "B", "A"}));

    // The cel position counts; the next probe waits 1/30 s.
    f.h.mainQueue().advance(CanvasInput::minHitTestInterval);
    f.hover(f.at(1, 5));
    ASSERT_EQ(f.host.probes.size(), 2u);
    EXPECT_EQ(f.host.probes[1].names, (std::vector<std::string> {"C", "A", "Bottom"}));

    // Over nothing painted: transparent black and no names, still reported.
    HoverFixture empty;
    empty.hover(empty.at(2, 2));
    ASSERT_EQ(empty.host.probes.size(), 1u);
    EXPECT_EQ(empty.host.probes[0].color, (PixelColor {0, 0, 0, 0}));
    EXPECT_TRUE(empty.host.probes[0].names.empty());
}

TEST(CanvasHover, APointerMovingOverAnUnchangedDocumentBuildsItsStackOnce)
{
    // A layer inside 2000 groups, one inside another, beside a top layer
    // inside a hidden group: however deep, the moves read one stack.
    canvastest::Scene s(16, 16);
    std::vector<ArtworkLayer> groups(2000, ArtworkLayer::make("G", 16, 16));
    for (std::size_t i = 0; i < groups.size(); ++i) {
        groups[i].id = Uuid::random();
        groups[i].isGroup = true;
    }
    for (std::size_t i = 0; i + 1 < groups.size(); ++i) groups[i].parentGroupId = groups[i + 1].id;
    ArtworkLayer hidden = ArtworkLayer::make("Hidden", 16, 16);
    hidden.isGroup = true;
    hidden.isVisible = false;
    const Uuid hiddenId = hidden.id;
    // Children lie below their group in the list.
    s.addFilled({255, 0, 0, 255}).name = "Deep";
    s.artwork.layers.back().parentGroupId = groups.front().id;
    s.artwork.layers.insert(s.artwork.layers.end(), groups.begin(), groups.end());
    s.addFilled({0, 0, 255, 255}).name = "Top";
    s.artwork.layers.back().parentGroupId = hiddenId;
    s.artwork.layers.push_back(hidden);
    HoverFixture f(s.artwork);

    for (int i = 0; i < 40; ++i) {
        f.h.mainQueue().advance(1);
        f.hover(f.at(i % 16, i / 16));
    }
    ASSERT_EQ(f.host.probes.size(), 40u);
    for (const auto& probe : f.host.probes) {
        EXPECT_EQ(probe.color, (PixelColor {255, 0, 0, 255}));
        EXPECT_EQ(probe.names, (std::vector<std::string> {"Deep"}));
    }
    EXPECT_EQ(f.input->hoverProbe().stackBuilds(), 1u);

    // Taken out of the hidden group, with no flag of the list changed, the
    // top layer shows at the next move.
    const auto top = f.h.artwork().layerIndex(hiddenId);
    ASSERT_TRUE(top);
    f.h.artwork().layers[*top - 1].parentGroupId.reset();
    f.h.mainQueue().advance(1);
    f.hover(f.at(5, 5));
    EXPECT_EQ(f.host.probes.back().color, (PixelColor {0, 0, 255, 255}));
    EXPECT_EQ(f.host.probes.back().names, (std::vector<std::string> {"Top", "Deep"}));
    // A stroke's new pixels are read too.
    Artwork& art = f.h.artwork();
    art.frames[0].traces.at(art.layers[*top - 1].id).image.writePixel(6, 5, PixelColor {0, 255, 0, 255});
    f.h.mainQueue().advance(1);
    f.hover(f.at(6, 5));
    EXPECT_EQ(f.host.probes.back().color, (PixelColor {0, 255, 0, 255}));
    EXPECT_EQ(f.input->hoverProbe().stackBuilds(), 3u);
}

TEST(CanvasHover, TheProbeIsThrottledAndSkipsPressesAndMovesWithinAPixel)
{
    HoverFixture f;
    f.hover(f.at(5, 5));
    f.hover(f.at(5, 5, 3, 3)); // same pixel
    f.hover(f.at(6, 5)); // another pixel, too soon
    EXPECT_EQ(f.host.probes.size(), 1u);
    EXPECT_EQ(f.input->lastCanvasPixel(), (IntPoint {6, 5}));
    f.h.mainQueue().advance(CanvasInput::minHitTestInterval); // exactly the interval passes
    f.hover(f.at(7, 5));
    EXPECT_EQ(f.host.probes.size(), 2u);
    // Moves during a press probe nothing.
    f.h.mainQueue().advance(1);
    f.tools.selectTool(f.fill);
    PointerEvent press;
    press.location = f.at(7, 5);
    f.input->mouseDown(press);
    f.hover(f.at(9, 5));
    EXPECT_EQ(f.host.probes.size(), 2u);
}

TEST(CanvasHover, MovesWithinAPixelRedrawTheOutlineUnlessItSnapsToTheGrid)
{
    HoverFixture f;
    f.hover(f.at(5, 5));
    // The outline's square at zoom 4 for a 1-pixel tool: max(4 * 9 + 8, 24) + 4 = 48.
    ASSERT_EQ(f.host.areas.size(), 1u);
    EXPECT_EQ(f.host.areas[0], (Rect {{32 - 24, 42 - 24}, {48, 48}}));
    f.host.areas.clear();
    f.hover(f.at(5, 5, 3.2, 2)); // 0.3 pixel on
    ASSERT_EQ(f.host.areas.size(), 2u); // the new square and the previous one
    EXPECT_EQ(f.host.areas[1].origin, (Point {32 - 24, 42 - 24}));
    f.host.areas.clear();
    f.model.setCursorSnapToGrid(true);
    const int redraws = f.host.redraws;
    f.hover(f.at(5, 5, 1, 1));
    EXPECT_TRUE(f.host.areas.empty());
    EXPECT_EQ(f.host.redraws, redraws);
    // The brush's size widens the square.
    EXPECT_EQ(cursorAreaRects({0, 0}, std::nullopt, 10, 20)[0].size.width, 10 * 28 + 8 + 4);
}

TEST(CanvasHover, TheTilemapCellUnderThePointer)
{
    Artwork art = Artwork::make(80, 80);
    Tileset tiles = Tileset::make("Tiles", 16, 16);
    ArtworkLayer& layer = art.layers[0];
    layer.isTilemap = true;
    layer.tilesetID = tiles.id;
    layer.gridWidth = 4;
    layer.gridHeight = 4;
    art.tilesets.push_back(tiles);
    const struct Case {
        int x, y;
        std::optional<std::pair<int, int>> cell;
    } cases[] {{20, 40, std::pair {1, 2}}, {0, 0, std::pair {0, 0}}, {63, 63, std::pair {3, 3}},
        {70, 5, std::nullopt}, // column 4 lies outside the grid
        {5, 64, std::nullopt}, {-1, 5, std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(tilemapCellAt(art, 0, c.x, c.y), c.cell) << c.x << "," << c.y;
    EXPECT_EQ(tilemapCellAt(art, 1, 20, 40), std::nullopt); // no such layer
    Artwork unusable = art;
    unusable.tilesets[0].tileWidth = 0; // from a damaged file
    EXPECT_EQ(tilemapCellAt(unusable, 0, 20, 40), std::nullopt);
    Artwork plain = art;
    plain.layers[0].isTilemap = false;
    EXPECT_EQ(tilemapCellAt(plain, 0, 20, 40), std::nullopt);

    // The hover writes it to the tools, also when it does not change.
    HoverFixture f(art);
    f.model.zoomLevel = 1;
    f.hover(f.at(20 / 4.0, 40 / 4.0, 0.5, 0.5)); // view (30.5, 60.5): pixel (20, 40) at zoom 1
    EXPECT_EQ(f.tools.tilemapHighlightedCell, (std::pair {1, 2}));
    f.hover({10 + 70.5, 20 + 5.5});
    EXPECT_EQ(f.tools.tilemapHighlightedCell, std::nullopt);
    EXPECT_EQ(f.tools.tilemapHighlightWrites, 2);
}

TEST(CanvasHover, TheSymmetryHandleShowsAfterThePointerRestsNearAnAxis)
{
    HoverFixture f;
    SymmetryState s;
    s.enabled = true;
    s.mode.rawValue = SymmetryMode::vertical; // the axis at x = 8 pixels: view x 42
    f.tools.setSymmetryState(s);
    const Point nearAxis {44, 30}, away {80, 30};

    // Resting 0.5 s and then leaving: never shown.
    f.hover(nearAxis);
    f.h.mainQueue().advance(0.5);
    f.hover(away);
    f.h.mainQueue().advance(1);
    EXPECT_FALSE(f.input->symmetryHandleVisible());

    // Resting 0.6 s: shown and redrawn; a second move near it changes nothing.
    f.hover(nearAxis);
    f.h.mainQueue().advance(0.3);
    f.hover({43, 31});
    const int redraws = f.host.redraws;
    f.h.mainQueue().advance(0.3);
    EXPECT_TRUE(f.input->symmetryHandleVisible());
    EXPECT_EQ(f.host.redraws, redraws + 1);
    f.hover({43, 32});
    EXPECT_EQ(f.h.mainQueue().pendingCount(), 0u);
    // The first move away hides it.
    f.hover(away);
    EXPECT_FALSE(f.input->symmetryHandleVisible());

    // The input going away takes its pending timer with it.
    f.hover(nearAxis);
    f.input.reset();
    EXPECT_EQ(f.h.mainQueue().pendingCount(), 0u);
}

} // namespace
} // namespace ferno::testing
