/*
 * Checks the two free functions that choose and carry out a selection operation, then drives the
 * rectangle and ellipse marquee tools through a ToolHarness with press, drag and release events.
 * Modifier keys reach a tool through the harness defaults, so they are set before the event that
 * should see them. Results are read back from the artwork's selection, the tool's preview and drag
 * state, and the names of the recorded history steps. Rectangles are half open in size but drags
 * are inclusive: going from pixel 2 to pixel 5 selects 4 columns.
 */
#include "support/tools/ToolHarness.h"
#include "tools/MarqueeSelectTool.h"
#include "tools/SelectionGesture.h"

#include <gtest/gtest.h>

namespace ferno::testing {
namespace {

constexpr std::uint64_t shift = ModifierFlags::shift;
constexpr std::uint64_t option = ModifierFlags::option;

Rect r(double x, double y, double w, double h)
{
    return {{x, y}, {w, h}};
}

// A plain rectangular selection for use as input; the last member stays empty, so the rectangle
// alone describes what is selected.
Selection rect(double x, double y, double w, double h)
{
    return {r(x, y, w, h), SelectionType::rectangle, std::nullopt};
}

// Names come in the order of the history's entries, oldest first, so comparing against a whole
// list also proves that no extra step was recorded.
std::vector<std::string> stepNames(ToolHarness& h)
{
    std::vector<std::string> names;
    for (const HistoryEntry& e : h.history().entries()) names.push_back(e.actionName);
    return names;
}

// Press, then drag and release at the same pixel, with keys held throughout.
void drag(ToolHarness& h, Tool& tool, PixelPoint from, PixelPoint to, std::uint64_t keys = 0)
{
    // The keys must be in place before the press, because the press is where a tool decides
    // between combining and shaping.
    h.defaults().modifierFlags = {keys};
    h.press(tool, from.x, from.y);
    h.drag(tool, to.x, to.y);
    h.release(tool, to.x, to.y);
    // Cleared so that a later gesture on the same harness does not inherit the keys.
    h.defaults().modifierFlags = {};
}

TEST(SelectionGesture, KeysAtThePressChooseTheOperation)
{
    using Op = SelectionOperation;
    struct Row {
        std::uint64_t keys;
        bool hasSelection;
        // When true, the keys count even with nothing selected: option then gives subtract. When
        // false, shift with nothing selected falls back to replace, not to the mode passed in.
        bool keysWithoutSelection;
        Op expected;
    };
    const Row rows[] = {
        {shift | option, true, false, Op::intersect},
        {shift, true, false, Op::add},
        {option, true, false, Op::subtract},
        {0, true, false, Op::intersect}, // the options' mode
        {shift, false, false, Op::replace},
        {option, false, true, Op::subtract},
    };
    for (const Row& row : rows)
        EXPECT_EQ(selectionOperationFor({row.keys}, Op::intersect, row.hasSelection, row.keysWithoutSelection),
            row.expected)
            << row.keys;
}

TEST(SelectionGesture, CombiningFollowsTheTable)
{
    using Op = SelectionOperation;
    // The two overlap in columns 2 and 3. Existing covers columns 0 to 3 and shape 2 to 5, over
    // the same four rows, so each operation leaves a different x or width.
    const Selection existing = rect(0, 0, 4, 4);
    const Selection shape = rect(2, 0, 4, 4);
    EXPECT_EQ(combineSelection(Op::replace, existing, shape, false, 8, 8)->bounds, r(2, 0, 4, 4));
    EXPECT_EQ(combineSelection(Op::add, existing, shape, false, 8, 8)->bounds, r(0, 0, 6, 4));
    // Only columns 0 and 1 lie outside the shape, hence a width of 2.
    EXPECT_EQ(combineSelection(Op::subtract, existing, shape, false, 8, 8)->bounds, r(0, 0, 2, 4));
    EXPECT_EQ(combineSelection(Op::intersect, existing, shape, false, 8, 8)->bounds, r(2, 0, 2, 4));
    // Nothing left, or nothing to take from: no selection.
    EXPECT_FALSE(combineSelection(Op::subtract, existing, rect(0, 0, 8, 8), false, 8, 8));
    EXPECT_FALSE(combineSelection(Op::subtract, std::nullopt, shape, false, 8, 8));
    // The single pixel at (5, 5) misses the existing columns 0 to 3, so the intersection is empty
    // and comes back as no value.
    EXPECT_FALSE(combineSelection(Op::intersect, existing, rect(5, 5, 1, 1), false, 8, 8));
    // Adding to nothing yields the shape itself.
    EXPECT_EQ(combineSelection(Op::add, std::nullopt, shape, false, 8, 8)->bounds, r(2, 0, 4, 4));
    // The inverse option inverts the shape before it is combined.
    const auto inverted = combineSelection(Op::intersect, existing, rect(0, 0, 2, 4), true, 8, 8);
    ASSERT_TRUE(inverted);
    // Inverting columns 0 and 1 on the 8 x 8 canvas selects everything else; within the existing 4
    // x 4 that leaves columns 2 and 3.
    EXPECT_EQ(inverted->bounds, r(2, 0, 2, 4));
}

// Each row starts with no selection, so shift and option held at the press shape the drag at once
// instead of combining. Shift stretches the short side to the long one, 4 x 2 becoming 4 x 4.
// Option mirrors the drag about the press: 2 across and 1 down from (2, 2) gives columns 0 to 4
// and rows 1 to 3.
TEST(RectangleSelectTool, DragsGiveTheirRectangles)
{
    struct Row {
        PixelPoint from, to;
        std::uint64_t keys;
        Rect expected;
    };
    const Row rows[] = {
        {{2, 2}, {5, 3}, 0, r(2, 2, 4, 2)},
        {{2, 2}, {5, 3}, shift, r(2, 2, 4, 4)}, // square
        {{2, 2}, {4, 3}, option, r(0, 1, 5, 3)}, // from the centre
        {{5, 3}, {2, 2}, 0, r(2, 2, 4, 2)}, // up and to the left
    };
    for (const Row& row : rows) {
        // A fresh document for each row keeps the previous row's selection from turning the keys
        // into add or subtract.
        ToolHarness h(Artwork::make(16, 16));
        RectangleSelectTool tool;
        drag(h, tool, row.from, row.to, row.keys);
        ASSERT_TRUE(h.artwork().selection);
        EXPECT_EQ(h.artwork().selection->bounds, row.expected) << row.keys;
        EXPECT_EQ(h.artwork().selection->type, SelectionType::rectangle);
        EXPECT_EQ(stepNames(h), std::vector<std::string> {"Rectangular Selection"});
        // The preview has to be gone after the release, or the rubber band would stay beside the
        // finished selection.
        EXPECT_FALSE(tool.previewRect);
    }
}

TEST(RectangleSelectTool, TheRubberBandIsThePreviewAndClipsToTheCanvas)
{
    ToolHarness h(Artwork::make(10, 10));
    RectangleSelectTool tool;
    h.press(tool, 8, 8);
    h.drag(tool, 12, 12);
    EXPECT_TRUE(tool.isDragging);
    // While dragging, the band runs past the canvas edge: pixels 8 to 12 make 5. Only the release
    // clips it, to columns and rows 8 and 9.
    EXPECT_EQ(tool.previewRect, r(8, 8, 5, 5));
    h.release(tool, 12, 12);
    EXPECT_EQ(h.artwork().selection->bounds, r(8, 8, 2, 2));

    // Wholly outside: an empty selection, not none.
    h.press(tool, 20, 20);
    h.drag(tool, 22, 22);
    h.release(tool, 22, 22);
    // Stops the test here when there is no selection, since the next line dereferences it.
    ASSERT_TRUE(h.artwork().selection);
    EXPECT_TRUE(h.artwork().selection->isEmpty());
}

// A stroke of one point sends no drag event, and that is what separates a click from a selection
// one pixel in size.
TEST(RectangleSelectTool, ClicksDeselectOrMakeOnePixel)
{
    ToolHarness h(Artwork::make(16, 16));
    RectangleSelectTool tool;
    h.stroke(tool, {{3, 3}}); // no selection: nothing
    EXPECT_TRUE(stepNames(h).empty());

    // Assigned straight to the artwork, so no step is recorded and the click's "Deselect" stays
    // the only entry.
    h.artwork().selection = rect(0, 0, 2, 2);
    h.stroke(tool, {{5, 5}});
    EXPECT_FALSE(h.artwork().selection);
    EXPECT_EQ(stepNames(h), std::vector<std::string> {"Deselect"});
    h.undo();
    EXPECT_EQ(h.artwork().selection->bounds, r(0, 0, 2, 2));

    // One drag event on the press pixel: a 1 x 1 selection.
    drag(h, tool, {5, 5}, {5, 5});
    EXPECT_EQ(h.artwork().selection->bounds, r(5, 5, 1, 1));
}

TEST(RectangleSelectTool, KeysCombineAndShapeOnlyOnceReleased)
{
    ToolHarness h(Artwork::make(16, 16));
    RectangleSelectTool tool;
    h.artwork().selection = rect(0, 0, 2, 2);
    // Shift at the press adds; held on during the drag it does not square.
    drag(h, tool, {4, 4}, {7, 5}, shift);
    const Selection added = *h.artwork().selection;
    EXPECT_EQ(added.type, SelectionType::freeform);
    // The old 2 x 2 and the new columns 4 to 7, rows 4 and 5, together span 8 x 6. Two separate
    // blocks cannot be a rectangle, so the type becomes freeform.
    EXPECT_EQ(added.bounds, r(0, 0, 8, 6));
    EXPECT_TRUE(added.contains(7, 5));
    // A squared drag would have reached row 7, so an unselected (7, 6) shows that shift was spent
    // on adding.
    EXPECT_FALSE(added.contains(7, 6));

    // Let go and pressed again, it squares.
    h.artwork().selection = rect(0, 0, 2, 2);
    h.defaults().modifierFlags = {shift};
    h.press(tool, 4, 4);
    h.defaults().modifierFlags = {};
    // This event with no keys down lets the tool see that shift was let go. Without it the second
    // shift would look like the one held since the press.
    h.drag(tool, 6, 5);
    h.defaults().modifierFlags = {shift};
    h.drag(tool, 7, 5);
    EXPECT_EQ(tool.previewRect, r(4, 4, 4, 4));
    h.release(tool, 7, 5);

    // Subtracting all leaves none, recorded as old against none.
    h.artwork().selection = rect(2, 2, 2, 2);
    // Columns and rows 0 to 9 cover the whole 2 x 2 selection, so subtracting leaves nothing.
    drag(h, tool, {0, 0}, {9, 9}, option);
    EXPECT_FALSE(h.artwork().selection);
}

TEST(RectangleSelectTool, TilemapLayersSnapToWholeTiles)
{
    Artwork art = Artwork::make(32, 32);
    art.addTilemapLayer(std::nullopt, 8, 8, std::nullopt);
    ToolHarness h(art);
    // The new tilemap layer is the last one; it must be active for the snapping to apply.
    h.defaults().activeLayerIndex = int(h.artwork().layers.size()) - 1;
    RectangleSelectTool tool;
    drag(h, tool, {3, 3}, {9, 4});
    // Columns 3 to 9 touch tiles 0 and 1, and rows 3 and 4 touch tile 0 alone: two 8-pixel tiles
    // by one.
    EXPECT_EQ(h.artwork().selection->bounds, r(0, 0, 16, 8));
}

TEST(RectangleSelectTool, PressingInsideItsOwnShapeMovesTheSelection)
{
    ToolHarness h(Artwork::make(16, 16));
    RectangleSelectTool tool;
    h.artwork().selection = rect(4, 4, 3, 3);
    h.press(tool, 5, 5);
    h.drag(tool, 8, 3);
    EXPECT_TRUE(tool.isMovingSelection);
    // The selection itself moves during the drag, before the release, by the pointer's offset of
    // (3, -2).
    EXPECT_EQ(h.artwork().selection->bounds, r(7, 2, 3, 3));
    h.release(tool, 8, 3);
    EXPECT_EQ(stepNames(h), std::vector<std::string> {"Move Selection"});

    // Back to its start: nothing recorded.
    h.press(tool, 8, 3);
    h.drag(tool, 9, 3);
    h.drag(tool, 8, 3);
    h.release(tool, 8, 3);
    EXPECT_EQ(stepNames(h).size(), 1u);

    // An ellipse selection is not the rectangle tool's to move.
    h.artwork().selection = Selection {r(4, 4, 3, 3), SelectionType::ellipse, std::nullopt};
    h.press(tool, 5, 5);
    EXPECT_TRUE(tool.isDragging);
    EXPECT_FALSE(tool.isMovingSelection);
}

TEST(RectangleSelectTool, InverseSelectsTheRestOfTheCanvas)
{
    ToolHarness h(Artwork::make(4, 4));
    h.defaults().inverseSelection = true;
    RectangleSelectTool tool;
    // The drag covers the middle 2 x 2. The remaining ring still touches all four edges, so the
    // bounds are the full canvas, while the hole forces a freeform mask.
    drag(h, tool, {1, 1}, {2, 2});
    const Selection& s = *h.artwork().selection;
    EXPECT_EQ(s.bounds, r(0, 0, 4, 4));
    EXPECT_EQ(s.type, SelectionType::freeform);
    EXPECT_FALSE(s.contains(1, 1));
    EXPECT_TRUE(s.contains(0, 0));
}

TEST(EllipticalSelectTool, MasksTheInscribedEllipse)
{
    struct Row {
        PixelPoint from, to;
        // Row by row over the selection's bounds, not the canvas: the 4 x 4 box has 16 entries,
        // with its four corners at 0.
        std::vector<std::uint8_t> mask;
    };
    const Row rows[] = {
        {{3, 3}, {3, 3}, {255}},
        {{3, 3}, {4, 3}, {255, 255}},
        {{0, 0}, {3, 3}, {0, 255, 255, 0, 255, 255, 255, 255, 255, 255, 255, 255, 0, 255, 255, 0}},
    };
    for (const Row& row : rows) {
        ToolHarness h(Artwork::make(8, 8));
        EllipticalSelectTool tool;
        drag(h, tool, row.from, row.to);
        ASSERT_TRUE(h.artwork().selection);
        EXPECT_EQ(h.artwork().selection->type, SelectionType::ellipse);
        EXPECT_EQ(h.artwork().selection->alphaMap, row.mask);
        EXPECT_EQ(stepNames(h), std::vector<std::string> {"Elliptical Selection"});
    }
    // Beyond the canvas the bounds stay; the pixels outside are 0.
    ToolHarness h(Artwork::make(4, 4));
    EllipticalSelectTool tool;
    drag(h, tool, {2, 2}, {5, 5});
    EXPECT_EQ(h.artwork().selection->bounds, r(2, 2, 4, 4));
    // (4, 3) lies inside the ellipse but beyond the last canvas column, 3; (3, 3) has the same
    // place by symmetry and is on the canvas.
    EXPECT_FALSE(h.artwork().selection->contains(4, 3));
    EXPECT_TRUE(h.artwork().selection->contains(3, 3));
}

TEST(RectangleSelectTool, CopiesAndClearsThroughTheCelPosition)
{
    Artwork art = Artwork::make(16, 16);
    art.setPixel(0, 7, 8, PixelColor {9, 8, 7, 255});
    // A copy is changed and then put back with setActiveCel. The position shifts the cel on the
    // canvas, so cel pixel (7, 8) shows at (7 + 3, 8 + 2).
    Trace cel = art.activeCel(art.layers[0].id);
    cel.position = {3, 2};
    art.setActiveCel(cel, art.layers[0].id);
    art.selection = rect(10, 10, 1, 1);
    ToolHarness h(art);
    RectangleSelectTool tool;
    // Canvas (10, 10) is cel pixel (7, 8).
    EXPECT_EQ(tool.copySelectedPixels(h.context()), (std::vector<std::uint8_t> {9, 8, 7, 255}));
    tool.clearSelectedPixels(h.context());
    // Read in cel coordinates; clearing at the unshifted (10, 10) would leave this pixel's alpha
    // at 255.
    EXPECT_EQ(h.artwork().pixel(h.artwork().layers[0].id, 7, 8).a, 0);
}

} // namespace
} // namespace ferno::testing
