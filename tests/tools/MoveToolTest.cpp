/*
 * Drives MoveTool through a harness that holds the artwork, the defaults, the undo history and the
 * warnings. Gesture tests set up layers, frames and a selection, send presses, drags or arrow keys
 * to the tool, then read the cels back and look at the steps recorded and what undo and redo
 * restore. Pixel reads use cel coordinates, while selections and the points given to press and
 * stroke are on the canvas, so a moved cel shifts one against the other. Layer picking, rounding
 * and edge snapping are called directly, without a gesture.
 */
#include "tools/transform/MoveTool.h"

#include "support/tools/ToolHarness.h"
#include "tools/KeyCode.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using testing::ToolHarness;

const PixelColor red {255, 0, 0, 255};
const PixelColor blue {0, 0, 255, 255};

// Takes cel coordinates, so the cel's position plays no part. A missing image or a point outside
// it reads as transparent black, which means a check for alpha 0 passes both for a cleared pixel
// and for one that fell off the cel.
PixelColor celPixel(ToolHarness& h, int x, int y, int layer = 0)
{
    const auto img = h.artwork().activeCelImage(layer);
    if (!img || x < 0 || y < 0 || x >= img->width() || y >= img->height()) return {0, 0, 0, 0};
    // Rows follow one another at four bytes a pixel: (3, 2) in an image 4 wide starts at byte (2 *
    // 4 + 3) * 4 = 44.
    const auto* p = img->pixels().data() + (std::size_t(y) * img->width() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Oldest step first, so the expected lists read in the order the gestures were made.
std::vector<std::string> stepNames(ToolHarness& h)
{
    std::vector<std::string> out;
    for (const HistoryEntry& e : h.history().entries()) out.push_back(e.actionName);
    return out;
}

// Sets the bounds alone; the other fields of the selection keep their defaults.
Selection rect(double x, double y, double w, double h)
{
    Selection s;
    s.bounds = {{x, y}, {w, h}};
    return s;
}

// Strokes end with a drag to their last point before the release.
struct MoveFixture {
    ToolHarness h;
    MoveTool tool;
    std::vector<std::string> refusals;
    explicit MoveFixture(Artwork art = Artwork::make(16, 16))
        : h(std::move(art))
    {
        // The callbacks log to one list, so a test can check which refusals came, in what order,
        // and that no others did. They capture this, so a fixture must stay where it was built: a
        // copy's callbacks would write to the first one's list.
        tool.onEmptySelectionMove = [this] { refusals.push_back("empty"); };
        tool.onTextLayerSelectionMove = [this] { refusals.push_back("text"); };
        tool.onTilemapSelectionMove = [this] { refusals.push_back("tilemap"); };
    }
    // Returns whether the tool took the key, which is not the same as whether something moved: a
    // nudge refused on a locked layer still returns true.
    bool key(std::uint16_t code, ModifierFlags mods = {}) { return tool.handleKeyDown(code, mods, h.context()); }
};

// Three frames, each with a red pixel of its own on layer 0; the first active.
Artwork& threeFrames(MoveFixture& f)
{
    Artwork& a = f.h.artwork();
    a.insertFrame(1, 100);
    a.insertFrame(2, 100);
    for (const int frame : {0, 1, 2}) {
        // setPixel writes to the active frame, so the index has to change before each call. The
        // pixels land at (0, 0), (1, 0) and (2, 0), and each frame gets a cel, which the position
        // lookups with traces.at need in order not to throw.
        a.activeFrameIndex = frame;
        a.setPixel(0, frame, 0, red);
    }
    a.activeFrameIndex = 0;
    return a;
}

// "Autoselect:" picks the layer under the press: the topmost shown,
// unlocked layer with a visible pixel there, or its group.
TEST(MoveToolPress, AutoselectPicksTheLayerUnderThePointer)
{
    Artwork a = Artwork::make(16, 16);
    a.addLayer(); // 1: red at (2, 2)
    a.addLayer(); // 2: blue at (8, 8)
    a.addLayer(); // 3: hidden, blue at (2, 2)
    a.setPixel(1, 2, 2, red);
    a.setPixel(2, 8, 8, blue);
    a.setPixel(3, 2, 2, blue);
    a.layers[3].isVisible = false;
    EXPECT_EQ(MoveTool::autoSelectedLayer(a, {2, 2}, "Layer"), 1) << "the hidden layer above is passed over";
    EXPECT_EQ(MoveTool::autoSelectedLayer(a, {8, 8}, "Layer"), 2);
    // Nothing is drawn at (14, 14), so not even the empty bottom layer is picked.
    EXPECT_EQ(MoveTool::autoSelectedLayer(a, {14, 14}, "Layer"), std::nullopt);
    a.layers[2].isLocked = true;
    EXPECT_EQ(MoveTool::autoSelectedLayer(a, {8, 8}, "Layer"), std::nullopt) << "locked";
    ArtworkLayer group;
    group.name = "Group";
    group.isGroup = true;
    // The group is appended, so it gets index 4 and the layer indices used above stay valid. Layer
    // 1 joins it through the group's id, not its index, and the pick at (2, 2) then gives the
    // group in place of the layer.
    a.layers.push_back(group);
    a.layers[1].parentGroupId = group.id;
    EXPECT_EQ(MoveTool::autoSelectedLayer(a, {2, 2}, "Group"), 4);
    EXPECT_EQ(MoveTool::autoSelectedLayer(a, {2, 2}, "Tile"), std::nullopt) << "no tilemap layer";
}

// Halves go away from zero: 4 by 8 gives 8 and -4 gives -8, while 3 and -3 give 0. With an odd
// step the half is cut to a whole number, so 2 by 5 already goes up to 5. A step of 0 returns the
// value unchanged instead of dividing by it.
TEST(MoveToolMaths, RoundToMultiple)
{
    const struct {
        int v, step, out;
    } cases[]
        = {{4, 8, 8}, {-4, 8, -8}, {3, 8, 0}, {-3, 8, 0}, {11, 8, 8}, {12, 8, 16}, {2, 5, 5}, {7, 0, 7}, {16, 8, 16}};
    for (const auto& c : cases) EXPECT_EQ(roundToMultiple(c.v, c.step), c.out) << c.v << " by " << c.step;
}

TEST(MoveToolMaths, EdgeSnapping)
{
    MoveFixture f(Artwork::make(64, 64));
    // Half the canvas width, so that edges and centres meet the canvas at different offsets and
    // can be told apart.
    f.h.artwork().layers[0].width = 32;
    bool on = true;
    // The tool asks through this callback on each call, so changing the captured flag further down
    // turns snapping off without setting up the tool again.
    f.tool.snapEnabled = [&] { return on; };
    f.tool.snapThreshold = [] { return 4; };
    // The threshold is inclusive: an offset of 4 snaps back to 0 and 5 stays. At 29 the right edge
    // is at 61, three short of 64, so the offset becomes 32. At 14 the layer's centre is at 30,
    // two short of the canvas centre, which gives 16. At 10 nothing is within 4.
    const struct {
        int dx, expected;
    } cases[] = {{3, 0}, {4, 0}, {5, 5}, {29, 32}, {14, 16}, {10, 10}, {-3, 0}};
    for (const auto& c : cases) EXPECT_EQ(f.tool.snapOffsetToCanvas({c.dx, 0}, f.h.context()).x, c.expected) << c.dx;
    on = false;
    EXPECT_EQ(f.tool.snapOffsetToCanvas({3, 0}, f.h.context()).x, 3);
}

TEST(MoveToolPress, RefusesSelectionsItCannotMove)
{
    MoveFixture f;
    // Gives the layer something to move outside the first selection, so the refusal comes from
    // what is selected and not from an empty layer.
    f.h.artwork().setPixel(0, 1, 1, red);
    // Only transparent pixels under the selection: warned, and the selection
    // stays as it was, since no step could give it back.
    f.h.artwork().selection = rect(4, 4, 4, 4);
    f.h.press(f.tool, 5, 5);
    EXPECT_FALSE(f.tool.isMoving);
    ASSERT_TRUE(f.h.artwork().selection.has_value());
    EXPECT_EQ(f.h.artwork().selection->bounds, rect(4, 4, 4, 4).bounds);
    // A press outside the selection does nothing at all.
    f.h.artwork().selection = rect(0, 0, 4, 4);
    f.h.press(f.tool, 10, 10);
    EXPECT_FALSE(f.tool.isMoving);
    // A tilemap layer keeps its selection.
    f.h.artwork().addTilemapLayer("Tiles", 8, 8);
    // The new layer sits at index 1 and has to be made active, or the press would move the red
    // pixel on layer 0.
    f.h.defaults().activeLayerIndex = 1;
    f.h.press(f.tool, 1, 1);
    EXPECT_TRUE(f.h.artwork().selection.has_value());
    // Two entries for three presses: the one outside the selection was silent.
    EXPECT_EQ(f.refusals, (std::vector<std::string> {"empty", "tilemap"}));
    EXPECT_TRUE(f.h.history().entries().empty());
}

TEST(MoveToolDrag, ACanvasSizedLayerMovedLeftGrowsAndUndoes)
{
    MoveFixture f;
    f.h.artwork().setPixel(0, 0, 3, red);
    f.h.artwork().setPixel(0, 15, 3, blue);
    f.h.stroke(f.tool, {{12, 5}, {7, 5}, {2, 5}, {2, 5}});
    EXPECT_EQ(stepNames(f.h), (std::vector<std::string> {"Move"}));
    const Artwork& a = f.h.artwork();
    // The drag is 2 - 12 = -10, so the layer grows from 16 to 26 and its cel starts at -10, still
    // reaching the right edge of the canvas. The pixels keep their cel coordinates because the
    // position carries the shift: blue, at cel x 15, now shows at canvas x 5.
    EXPECT_EQ(a.layers[0].width, 26);
    EXPECT_EQ(a.activeCelPosition(0).x, -10);
    EXPECT_EQ(celPixel(f.h, 0, 3), red); // pushed past the edge, kept
    EXPECT_EQ(celPixel(f.h, 15, 3), blue);
    f.h.undo();
    EXPECT_EQ(f.h.artwork().layers[0].width, 16);
    EXPECT_EQ(f.h.artwork().activeCelPosition(0).x, 0);
    EXPECT_EQ(celPixel(f.h, 15, 3), blue);
}

TEST(MoveToolDrag, AReferenceLayerSlidesInViewPoints)
{
    MoveFixture f;
    f.h.artwork().setPixel(0, 1, 1, red);
    f.h.artwork().layers[0].isReference = true;
    f.h.defaults().zoomLevel = 4;
    // Calls the pointer methods directly, since the coordinates here are view points: 10 points at
    // zoom 4 are 2.5 canvas pixels. The expected position keeps the fraction, unlike the whole
    // pixel moves elsewhere.
    f.tool.pointerDown(f.h.context(), 20, 20);
    f.tool.pointerDragged(f.h.context(), 30, 20);
    f.tool.pointerUp(f.h.context(), 30, 20);
    EXPECT_EQ(f.h.artwork().activeCelPosition(0).x, 2.5);
    EXPECT_EQ(stepNames(f.h), (std::vector<std::string> {"Move Reference Layer"}));
    f.h.undo();
    EXPECT_EQ(f.h.artwork().activeCelPosition(0).x, 0);
}

TEST(MoveToolDrag, SelectedPixelsFloatAndEachDragIsItsOwnStep)
{
    MoveFixture f;
    f.h.artwork().setPixel(0, 2, 2, red);
    f.h.artwork().setPixel(0, 3, 2, blue);
    // Only the red pixel is selected; the blue one beside it stays in the cel as something for red
    // to land on later.
    f.h.artwork().selection = rect(2, 2, 1, 1);
    f.h.stroke(f.tool, {{2, 2}, {5, 2}, {5, 2}}); // red onto (5, 2)
    EXPECT_EQ(celPixel(f.h, 5, 2), red);
    EXPECT_EQ(celPixel(f.h, 2, 2).a, 0);
    // The press has to hit the selection, which therefore must have followed the pixels to (5, 2).
    f.h.stroke(f.tool, {{5, 2}, {3, 2}, {3, 2}}); // resumed: red onto the blue, which came from the cel
    EXPECT_EQ(celPixel(f.h, 3, 2), red);
    EXPECT_EQ(celPixel(f.h, 5, 2).a, 0);
    // Paint between drags, then a drag: the paint stays (the cel is lifted anew).
    f.h.artwork().setPixel(0, 10, 10, blue);
    f.h.stroke(f.tool, {{3, 2}, {3, 4}, {3, 4}});
    EXPECT_EQ(celPixel(f.h, 10, 10), blue);
    EXPECT_EQ(celPixel(f.h, 3, 4), red);
    EXPECT_EQ(stepNames(f.h), (std::vector<std::string> {"Move", "Move", "Move"}));
    // Ends the floating state. The drags have recorded their steps already, so committing must not
    // add a fourth.
    f.tool.commitFloatingMove(&f.h.history(), 0, false, f.h.context().getArtwork, f.h.context().updateArtwork);
    EXPECT_EQ(f.h.history().entries().size(), 3u);
    // Takes back the last drag alone: red returns from (3, 4) to (3, 2), and the paint, which has
    // no step of its own, has to survive.
    f.h.undo();
    EXPECT_EQ(celPixel(f.h, 10, 10), blue);
    EXPECT_EQ(celPixel(f.h, 3, 2), red);
}

TEST(MoveToolDrag, ASmallOffsetCelMovesItsSelectedPixels)
{
    MoveFixture f;
    {
        Artwork& a = f.h.artwork();
        // A copy is changed and stored back. The cel covers canvas x 5 to 8 and y 6 to 8, so it is
        // much smaller than the selection around it.
        Trace cel = a.activeCel(a.layers[0].id);
        cel.image = PixelBuffer(4, 3);
        cel.position = {5, 6};
        a.setActiveCel(cel, a.layers[0].id);
        a.setPixel(0, 1, 1, red); // canvas (6, 7)
        a.selection = rect(0, 0, 16, 16);
    }
    f.h.stroke(f.tool, {{6, 7}, {8, 8}, {8, 8}});
    // The drag of (2, 1) takes cel (1, 1) to (3, 2), the last pixel of a 4 by 3 image. Mixing up
    // canvas and cel coordinates would miss it.
    EXPECT_EQ(celPixel(f.h, 3, 2), red);
    EXPECT_EQ(f.h.artwork().activeCelImage(0)->width(), 4);
    // A nudge too; far off the cel the pixel is dropped, never written out of bounds.
    EXPECT_TRUE(f.key(keyCode::rightArrow, {ModifierFlags::shift}));
    // Shift nudges by 8, so the target is cel x 11 in an image 4 wide.
    EXPECT_EQ(celPixel(f.h, 3, 2).a, 0);
}

TEST(MoveToolKeys, NudgesAndTheirSteps)
{
    MoveFixture f;
    f.h.artwork().setPixel(0, 8, 8, red);
    // A key the tool has no use for is reported as not handled.
    EXPECT_FALSE(f.key(keyCode::a));
    EXPECT_TRUE(f.key(keyCode::leftArrow, {ModifierFlags::shift}));
    EXPECT_EQ(f.h.artwork().activeCelPosition(0).x, -8);
    EXPECT_TRUE(f.key(keyCode::downArrow));
    EXPECT_EQ(f.h.artwork().activeCelPosition(0).y, 1);

    // Option with a selection copies the selected pixels.
    f.h.artwork().selection = rect(0, 9, 1, 1); // cel (8, 8): the red pixel
    EXPECT_TRUE(f.key(keyCode::rightArrow, {ModifierFlags::option}));
    EXPECT_EQ(celPixel(f.h, 8, 8), red);
    EXPECT_EQ(celPixel(f.h, 9, 8), red);
    EXPECT_EQ(stepNames(f.h), (std::vector<std::string> {"Move", "Move", "Duplicate"}));

    // A locked layer refuses with a warning and records nothing.
    f.h.artwork().layers[0].isLocked = true;
    // The key still counts as handled; the refusal shows only in the warning and in the unchanged
    // step count.
    EXPECT_TRUE(f.key(keyCode::upArrow));
    EXPECT_EQ(f.h.warnings, (std::vector<std::string> {"Layer is locked."}));
    EXPECT_EQ(f.h.history().entries().size(), 3u);

    // Three undos bring everything back.
    for (int i = 0; i < 3; ++i) f.h.undo();
    // The undos above ran while the layer was locked: the lock stops new moves, not the history.
    f.h.artwork().layers[0].isLocked = false;
    EXPECT_EQ(f.h.artwork().activeCelPosition(0).x, 0);
    EXPECT_EQ(f.h.artwork().activeCelPosition(0).y, 0);
}

TEST(MoveToolKeys, SelectedFramesMoveTogether)
{
    MoveFixture f;
    Artwork& a = threeFrames(f);
    // Index 7 is beyond the three frames and has to be skipped. Frame 1 is left out, so it shows
    // whether unselected frames stay put.
    a.selectedFrameIndices = {0, 2, 7};
    EXPECT_TRUE(f.key(keyCode::rightArrow));
    EXPECT_EQ(stepNames(f.h), (std::vector<std::string> {"Move Frames"}));
    // Looks the artwork up anew on each call, so the value is current after an undo too.
    const auto pos = [&](int frame) {
        return f.h.artwork().frames[std::size_t(frame)].traces.at(f.h.artwork().layers[0].id).position.x;
    };
    EXPECT_EQ(pos(0), 1);
    EXPECT_EQ(pos(1), 0);
    EXPECT_EQ(pos(2), 1);
    f.h.undo();
    EXPECT_EQ(pos(2), 0);
    // The pointer path moves the same frames.
    f.h.stroke(f.tool, {{3, 3}, {5, 3}, {5, 3}});
    EXPECT_EQ(pos(0), 2);
    EXPECT_EQ(pos(2), 2);
    EXPECT_EQ(f.h.history().entries().back().actionName, "Move Frames");
}

// The cel of layer 0 in each frame: size, position and bytes.
struct CelState {
    int width = 0, height = 0;
    Point position;
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const CelState&, const CelState&) = default;
};

std::vector<CelState> frameCels(const Artwork& a)
{
    std::vector<CelState> out;
    for (const Frame& f : a.frames) {
        const Trace* cel = f.trace(a.layers[0].id);
        if (!cel) {
            // An empty entry keeps the list in step with the frame numbers.
            out.push_back({});
            continue;
        }
        const auto px = cel->image.pixels();
        out.push_back({cel->image.width(), cel->image.height(), cel->position, {px.begin(), px.end()}});
    }
    return out;
}

TEST(MoveToolSteps, UndoAndRedoActOnTheFrameMovedInWhicheverFrameIsActive)
{
    // Each row is a separate way into the tool, by pointer or key, for selected pixels, a whole
    // cel or all layers. All have to record a step tied to its frame.
    const struct {
        const char* name;
        bool select;
        bool allLayers;
        bool key;
    } gestures[] = {
        {"selected pixels dragged", true, false, false},
        {"whole cel dragged (grows)", false, false, false},
        {"selected pixels nudged", true, false, true},
        {"whole cel nudged", false, false, true},
        {"all layers nudged", false, true, true},
        {"all layers dragged", false, true, false},
    };
    for (const auto& g : gestures) {
        SCOPED_TRACE(g.name);
        MoveFixture f;
        Artwork& a = f.h.artwork();
        a.insertFrame(1, 100);
        a.setPixel(0, 2, 2, red);
        a.setPixel(0, 9, 9, red);
        // The second frame gets another colour and partly other places, so a step applied to the
        // wrong frame shows up in the comparison.
        a.activeFrameIndex = 1;
        a.setPixel(0, 2, 2, blue);
        a.setPixel(0, 4, 7, blue);
        a.activeFrameIndex = 0;
        if (g.select) a.selection = rect(2, 2, 1, 1);
        f.tool.moveAllLayers = g.allLayers;
        const std::vector<CelState> before = frameCels(f.h.artwork());
        if (g.key)
            EXPECT_TRUE(f.key(keyCode::rightArrow));
        else
            f.h.stroke(f.tool, {{2, 2}, {4, 2}, {5, 2}, {5, 2}});
        ASSERT_EQ(f.h.history().entries().size(), 1u);
        const std::vector<CelState> moved = frameCels(f.h.artwork());
        // Guards the rest: if the gesture had changed nothing, the undo checks would pass without
        // proving a thing.
        ASSERT_NE(moved[0], before[0]);
        EXPECT_EQ(moved[1], before[1]);

        // The timeline switches to the second frame; undo and redo still act on the first.
        f.h.artwork().activeFrameIndex = 1;
        f.h.undo();
        EXPECT_EQ(frameCels(f.h.artwork()), before);
        f.h.redo();
        EXPECT_EQ(frameCels(f.h.artwork()), moved);
        // Undo and redo reach the first frame without switching the timeline back to it.
        EXPECT_EQ(f.h.artwork().activeFrameIndex, 1);

        // Once the first frame is gone (no step recorded), the step changes nothing.
        f.h.artwork().frames.erase(f.h.artwork().frames.begin());
        // One frame is left, so index 1 would point past the end. The survivor now sits at index
        // 0, where a step that remembered only the index would hit it.
        f.h.artwork().activeFrameIndex = 0;
        const std::vector<CelState> left = frameCels(f.h.artwork());
        f.h.undo();
        EXPECT_EQ(frameCels(f.h.artwork()), left);
    }
}

// Which layers have a cel in each frame, and each cel's place and bytes.
std::vector<std::vector<std::optional<CelState>>> everyCel(const Artwork& a)
{
    std::vector<std::vector<std::optional<CelState>>> out;
    for (const Frame& f : a.frames) {
        out.emplace_back();
        for (const ArtworkLayer& l : a.layers) {
            const Trace* cel = f.trace(l.id);
            if (!cel) {
                // Unlike frameCels, this tells a missing cel from an empty one, which is what the
                // next test turns on. Entries are read as [frame][layer].
                out.back().push_back(std::nullopt);
                continue;
            }
            const auto px = cel->image.pixels();
            out.back().push_back(
                CelState {cel->image.width(), cel->image.height(), cel->position, {px.begin(), px.end()}});
        }
    }
    return out;
}

// A layer with nothing on the active frame has nothing to move: no cel is
// made there, whichever gesture asks; where some of the moved layers have a
// cel, only those move, and undo gives back exactly the document before.
TEST(MoveToolSteps, AFrameWithoutTheLayersCelMakesNoCel)
{
    const struct {
        const char* name;
        bool select;
        bool allLayers;
        bool group;
        bool key;
        bool otherLayerHasCel; // layer 1 has a cel on the second frame
    } gestures[] = {
        {"whole cel dragged", false, false, false, false, false},
        {"whole cel nudged", false, false, false, true, false},
        {"selected pixels dragged", true, false, false, false, false},
        {"selected pixels nudged", true, false, false, true, false},
        {"all layers dragged", false, true, false, false, false},
        {"all layers nudged", false, true, false, true, false},
        {"group dragged", false, false, true, false, false},
        {"group nudged", false, false, true, true, false},
        {"all layers dragged, one with a cel", false, true, false, false, true},
        {"all layers nudged, one with a cel", false, true, false, true, true},
        {"group dragged, one with a cel", false, false, true, false, true},
        {"group nudged, one with a cel", false, false, true, true, true},
    };
    for (const auto& g : gestures) {
        SCOPED_TRACE(g.name);
        MoveFixture f;
        Artwork& a = f.h.artwork();
        a.addLayer();
        a.setPixel(0, 2, 2, red);
        a.setPixel(1, 3, 3, blue);
        // Inserted after painting, so both layers have a cel on the first frame and none on the
        // second; the assertion below checks that starting point.
        a.insertFrame(1, 100);
        a.activeFrameIndex = 1;
        ASSERT_EQ(a.activeCelIfExists(a.layers[0].id), std::nullopt);
        // setPixel makes the missing cel, so layer 1 then has something to move and layer 0 still
        // has not.
        if (g.otherLayerHasCel) a.setPixel(1, 5, 5, blue);
        int active = 0;
        if (g.group) {
            ArtworkLayer group;
            group.name = "Group";
            group.isGroup = true;
            a.layers.push_back(group);
            a.layers[0].parentGroupId = group.id;
            a.layers[1].parentGroupId = group.id;
            // The group is at index 2, after its two layers, and is itself the active layer.
            active = 2;
        }
        f.h.defaults().activeLayerIndex = active;
        if (g.select) a.selection = rect(0, 0, 16, 16);
        f.tool.moveAllLayers = g.allLayers;
        const auto before = everyCel(f.h.artwork());
        // The key is taken even when there is nothing to move.
        if (g.key)
            EXPECT_TRUE(f.key(keyCode::rightArrow));
        else
            f.h.stroke(f.tool, {{2, 2}, {4, 2}, {5, 2}, {5, 2}});
        const auto after = everyCel(f.h.artwork());
        EXPECT_EQ(after[1][0], std::nullopt) << "a cel was made where the layer had none";
        EXPECT_EQ(after[0], before[0]) << "another frame changed";
        // With no cel to move, the document is untouched and there must be no empty step for the
        // user to undo.
        if (!g.otherLayerHasCel) {
            EXPECT_EQ(after, before);
            EXPECT_TRUE(f.h.history().entries().empty());
            continue;
        }
        ASSERT_EQ(f.h.history().entries().size(), 1u);
        // A nudge moves by 1, the drag from x 2 to x 5 by 3.
        EXPECT_EQ(after[1][1]->position.x, g.key ? 1 : 3) << "the cel there moves";
        f.h.undo();
        EXPECT_EQ(everyCel(f.h.artwork()), before);
        f.h.redo();
        EXPECT_EQ(everyCel(f.h.artwork()), after);
    }
}

TEST(MoveToolSteps, MovedFramesAreFoundByIdOnUndo)
{
    MoveFixture f;
    Artwork& a = threeFrames(f);
    // An offset of its own marks the third frame, so it can be recognised after it changes index.
    a.frames[2].traces.at(a.layers[0].id).position = {5, 0};
    a.selectedFrameIndices = {0, 1};
    EXPECT_TRUE(f.key(keyCode::rightArrow));
    ASSERT_EQ(stepNames(f.h), (std::vector<std::string> {"Move Frames"}));
    // The second frame is taken out behind the history's back: the third now
    // sits at its position and must not be moved back.
    Artwork& now = f.h.artwork();
    now.frames.erase(now.frames.begin() + 1);
    // Only the first frame is still there to move back. Going by index would also shift the third
    // frame away from 5.
    f.h.undo();
    const auto pos = [&](int frame) {
        return f.h.artwork().frames[std::size_t(frame)].traces.at(f.h.artwork().layers[0].id).position.x;
    };
    EXPECT_EQ(pos(0), 0);
    EXPECT_EQ(pos(1), 5); // was the third frame, never moved
    f.h.redo();
    EXPECT_EQ(pos(0), 1);
    EXPECT_EQ(pos(1), 5);
}

} // namespace
} // namespace ferno
