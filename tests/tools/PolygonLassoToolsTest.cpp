#include "model/SelectionMasks.h"
#include "support/tools/ToolHarness.h"
#include "tools/KeyCode.h"
#include "tools/LassoTool.h"
#include "tools/PolygonalSelectTool.h"

#include <gtest/gtest.h>

namespace ferno::testing {
namespace {

constexpr std::uint64_t shift = ModifierFlags::shift;
constexpr std::uint64_t option = ModifierFlags::option;

std::vector<std::string> stepNames(ToolHarness& h)
{
    std::vector<std::string> names;
    for (const HistoryEntry& e : h.history().entries()) names.push_back(e.actionName);
    return names;
}

// Gestures at view points (zoom 1, no offset: view points are canvas points).
void click(ToolHarness& h, Tool& tool, double x, double y, std::uint64_t keys = 0)
{
    h.defaults().modifierFlags = {keys};
    tool.pointerDown(h.context(), x, y);
    tool.pointerUp(h.context(), x, y);
    h.defaults().modifierFlags = {};
}

bool key(ToolHarness& h, Tool& tool, std::uint16_t code, std::uint64_t keys = 0)
{
    return tool.handleKeyDown(code, {keys}, h.context());
}

Selection rect(double x, double y, double w, double h)
{
    return {Rect {{x, y}, {w, h}}, SelectionType::rectangle, std::nullopt};
}

TEST(PolygonalSelectTool, ThreeClicksAndReturnSelectTheTriangle)
{
    ToolHarness h(Artwork::make(16, 16));
    PolygonalSelectTool tool;
    click(h, tool, 0.4, 0.4); // rounds to the corner (0, 0)
    click(h, tool, 8.2, 0);
    click(h, tool, 0, 8);
    EXPECT_TRUE(tool.isActive);
    const std::vector<Point> triangle {{0, 0}, {8, 0}, {0, 8}};
    EXPECT_EQ(tool.vertices, triangle);
    // The live preview is the polygon's mask.
    EXPECT_EQ(h.artwork().selection->alphaMap, selectionFromPolygon(triangle).alphaMap);
    EXPECT_TRUE(key(h, tool, keyCode::returnKey));
    EXPECT_TRUE(tool.isFinalized);
    EXPECT_FALSE(tool.isActive);
    EXPECT_EQ(stepNames(h), (std::vector<std::string> {"Add Selection Vertex", "Add Selection Vertex",
                                "Add Selection Vertex", "Polygonal Selection"}));
    EXPECT_TRUE(h.artwork().selection->contains(1, 1));
    EXPECT_FALSE(h.artwork().selection->contains(7, 7));

    // Closed, a press inside drags the selection by whole pixels.
    tool.pointerDown(h.context(), 1.5, 1.5);
    tool.pointerDragged(h.context(), 3.5, 2.5);
    tool.pointerUp(h.context(), 3.5, 2.5);
    EXPECT_EQ(h.artwork().selection->bounds.origin, (Point {2, 1}));
    EXPECT_EQ(stepNames(h).back(), "Move Selection");
    // A press outside starts a new polygon.
    click(h, tool, 15, 15);
    EXPECT_TRUE(tool.isActive);
    EXPECT_EQ(tool.vertices.size(), 1u);
}

TEST(PolygonalSelectTool, ReturnNeedsThreeVerticesAndPixels)
{
    ToolHarness h(Artwork::make(32, 32));
    std::vector<Point> warned;
    PolygonalSelectTool tool;
    tool.onEmptySelection = [&](Point p) { warned.push_back(p); };
    click(h, tool, 0, 0);
    click(h, tool, 10, 0);
    EXPECT_TRUE(key(h, tool, keyCode::returnKey)); // consumed, nothing closes
    EXPECT_TRUE(tool.isActive);
    // A sliver no row centre crosses stays open and warns.
    click(h, tool, 20, 0);
    EXPECT_TRUE(key(h, tool, keyCode::keypadEnter));
    EXPECT_TRUE(tool.isActive);
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0], (Point {10, 0}));
    EXPECT_TRUE(h.warnings.empty());
    // Without the window's callback the canvas shows the warning itself.
    tool.onEmptySelection = nullptr;
    key(h, tool, keyCode::returnKey);
    EXPECT_EQ(h.warnings, std::vector<std::string> {"No pixels selected."});
    EXPECT_FALSE(key(h, tool, keyCode::a));
}

TEST(PolygonalSelectTool, VertexRadiusFollowsTheZoom)
{
    struct Row {
        double zoom, radius;
    };
    for (const Row row : {Row {1, 5}, Row {2, 4}, Row {4, 2}, Row {0.5, 5}, Row {16, 2}})
        EXPECT_DOUBLE_EQ(PolygonalSelectTool::vertexRadius(row.zoom), row.radius) << row.zoom;
}

TEST(PolygonalSelectTool, VerticesAreEditedAndCancelled)
{
    ToolHarness h(Artwork::make(32, 32));
    h.artwork().selection = rect(20, 20, 2, 2);
    PolygonalSelectTool tool;
    click(h, tool, 0, 0);
    click(h, tool, 10, 0);
    click(h, tool, 10, 10, shift); // already on 45 degrees from (10, 0): straight down
    click(h, tool, 17, 4, shift); // snapped to 45 degrees from (10, 10)
    EXPECT_EQ(tool.vertices.back(), (Point {17, 3}));
    // Option-click on a vertex removes it; near an edge inserts one that the drag moves.
    click(h, tool, 17, 3, option);
    EXPECT_EQ(tool.vertices.size(), 3u);
    h.defaults().modifierFlags = {option};
    tool.pointerDown(h.context(), 5, 0.5);
    h.defaults().modifierFlags = {};
    tool.pointerDragged(h.context(), 5, -2);
    tool.pointerUp(h.context(), 5, -2);
    EXPECT_EQ(tool.vertices, (std::vector<Point> {{0, 0}, {5, -2}, {10, 0}, {10, 10}}));
    // A right-click does the same as Option: here it removes the vertex again.
    h.defaults().isRightClick = true;
    click(h, tool, 5, -2);
    h.defaults().isRightClick = false;
    EXPECT_EQ(tool.vertices.size(), 3u);

    // Escape brings back the selection from before the polygon.
    EXPECT_TRUE(key(h, tool, keyCode::escape));
    EXPECT_FALSE(tool.isActive);
    EXPECT_EQ(h.artwork().selection->bounds, (Rect {{20, 20}, {2, 2}}));
    EXPECT_EQ(stepNames(h).back(), "Cancel Polygon Select");
    EXPECT_FALSE(key(h, tool, keyCode::escape)); // idle: not consumed

    // Command-Z takes the only vertex back, restoring the selection.
    click(h, tool, 3, 3);
    EXPECT_TRUE(key(h, tool, keyCode::z, ModifierFlags::command));
    EXPECT_FALSE(tool.isActive);
    EXPECT_EQ(stepNames(h).back(), "Remove Selection Vertex");
    EXPECT_EQ(h.artwork().selection->bounds, (Rect {{20, 20}, {2, 2}}));
}

TEST(PolygonalSelectTool, InverseAppliesOnlyWhenClosing)
{
    ToolHarness h(Artwork::make(16, 16));
    h.defaults().inverseSelection = true;
    PolygonalSelectTool tool;
    click(h, tool, 0, 0);
    click(h, tool, 8, 0);
    click(h, tool, 8, 8);
    EXPECT_TRUE(h.artwork().selection->contains(3, 0)); // preview not inverted
    key(h, tool, keyCode::returnKey);
    EXPECT_FALSE(h.artwork().selection->contains(3, 0));
    EXPECT_TRUE(h.artwork().selection->contains(0, 15));
}

TEST(LassoTool, ContourDragSelectsTheOutlineAndRecordsOnce)
{
    ToolHarness h(Artwork::make(16, 16));
    LassoTool tool;
    tool.pointerDown(h.context(), 0, 0);
    tool.pointerDragged(h.context(), 4, 0);
    tool.pointerDragged(h.context(), 4.3, 0.2); // the same corner: dropped
    tool.pointerDragged(h.context(), 4, 4);
    EXPECT_EQ(tool.points.size(), 3u);
    EXPECT_TRUE(h.artwork().selection); // follows live
    tool.pointerDragged(h.context(), 0, 4);
    tool.pointerUp(h.context(), 0, 4);
    const std::vector<Point> square {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    EXPECT_EQ(h.artwork().selection->alphaMap, selectionFromPolygon(square).alphaMap);
    EXPECT_EQ(stepNames(h), std::vector<std::string> {"Lasso Selection"});
    EXPECT_TRUE(tool.points.empty());

    // Fewer than three points: the selection stays, nothing is recorded.
    h.artwork().selection = rect(10, 10, 2, 2);
    tool.pointerDown(h.context(), 1, 1);
    tool.pointerDragged(h.context(), 2, 1);
    tool.pointerUp(h.context(), 2, 1);
    EXPECT_EQ(h.artwork().selection->bounds, (Rect {{10, 10}, {2, 2}}));
    EXPECT_EQ(stepNames(h).size(), 1u);
}

TEST(LassoTool, KeysCombineEvenWithoutASelection)
{
    auto outline = [](ToolHarness& h, LassoTool& tool, std::uint64_t keys) {
        h.defaults().modifierFlags = {keys};
        tool.pointerDown(h.context(), 0, 0);
        for (Point p : {Point {6, 0}, Point {6, 6}, Point {0, 6}}) tool.pointerDragged(h.context(), p.x, p.y);
        tool.pointerUp(h.context(), 0, 6);
        h.defaults().modifierFlags = {};
    };
    ToolHarness h(Artwork::make(16, 16));
    LassoTool tool;
    outline(h, tool, option); // nothing to subtract from
    EXPECT_FALSE(h.artwork().selection);
    outline(h, tool, shift | option);
    EXPECT_FALSE(h.artwork().selection);

    h.artwork().selection = rect(4, 4, 4, 4);
    outline(h, tool, shift | option);
    EXPECT_EQ(h.artwork().selection->bounds, (Rect {{4, 4}, {2, 2}}));
    h.artwork().selection = rect(4, 4, 4, 4);
    outline(h, tool, shift); // a press inside with Shift adds, not moves
    EXPECT_EQ(h.artwork().selection->bounds, (Rect {{0, 0}, {8, 8}}));
    h.artwork().selection = rect(1, 1, 2, 2);
    outline(h, tool, option);
    EXPECT_FALSE(h.artwork().selection); // all removed
}

TEST(LassoTool, FreePathClosesOnItsLastPointOrStart)
{
    ToolHarness h(Artwork::make(16, 16));
    LassoTool tool;
    tool.lassoMode = "free";
    click(h, tool, 0, 0);
    click(h, tool, 8, 0);
    EXPECT_TRUE(tool.isFreePathPending);
    EXPECT_FALSE(key(h, tool, keyCode::returnKey)); // two points: not consumed
    click(h, tool, 8, 1); // within 2 of the last, but only two points: added
    EXPECT_EQ(tool.points.size(), 3u);
    click(h, tool, 0, 8);
    EXPECT_FALSE(h.artwork().selection); // nothing until it closes
    click(h, tool, 0.6, 8.4); // on the last point: closes
    EXPECT_FALSE(tool.isFreePathPending);
    ASSERT_TRUE(h.artwork().selection);
    EXPECT_TRUE(h.artwork().selection->contains(1, 1));
    EXPECT_EQ(stepNames(h), std::vector<std::string> {"Lasso Selection"});

    // A freehand drag of 16 points back near its start closes by itself.
    h.artwork().selection.reset();
    tool.pointerDown(h.context(), 2, 2);
    for (int i = 1; i <= 5; ++i) tool.pointerDragged(h.context(), 2 + 2 * i, 2);
    for (int i = 1; i <= 5; ++i) tool.pointerDragged(h.context(), 12, 2 + 2 * i);
    for (int i = 1; i <= 4; ++i) tool.pointerDragged(h.context(), 12 - 2 * i, 12);
    EXPECT_TRUE(tool.isFreePathPending);
    tool.pointerDragged(h.context(), 3, 7); // the 16th point, within 6 of (2, 2)
    EXPECT_FALSE(tool.isFreePathPending);
    EXPECT_TRUE(h.artwork().selection);

    // Escape drops an open path and keeps the selection of its start.
    h.artwork().selection = rect(1, 1, 1, 1);
    click(h, tool, 5, 5);
    EXPECT_TRUE(key(h, tool, keyCode::escape));
    EXPECT_EQ(h.artwork().selection->bounds, (Rect {{1, 1}, {1, 1}}));
    EXPECT_FALSE(key(h, tool, keyCode::escape));
}

TEST(LassoTool, PressInsideMovesTheSelection)
{
    ToolHarness h(Artwork::make(16, 16));
    h.artwork().selection = selectionFromPixelSet(std::vector<IntPoint> {{4, 4}, {5, 5}}, SelectionType::freeform);
    LassoTool tool;
    tool.pointerDown(h.context(), 4.5, 4.5);
    tool.pointerDragged(h.context(), 6.5, 3.5);
    tool.pointerUp(h.context(), 6.5, 3.5);
    EXPECT_EQ(h.artwork().selection->bounds, (Rect {{6, 3}, {2, 2}}));
    EXPECT_EQ(h.artwork().selection->alphaMap, (std::vector<std::uint8_t> {255, 0, 0, 255}));
    ASSERT_EQ(h.history().entries().size(), 1u);
    EXPECT_EQ(h.history().entries()[0].actionName, "Move Selection");
    EXPECT_EQ(h.history().entries()[0].iconName, "lasso");
}

} // namespace
} // namespace ferno::testing
