/*
 * Checks aligning the active layer's cel to the canvas or to a selection, first as a computed
 * position and then as an undoable command. The first tests call alignedCelPosition on plain
 * artworks and compare the point it returns. The others load an artwork into a session, run
 * alignActiveLayer, and look at the cel positions, the history steps, the posted notification or
 * the warning. Undo and redo have to act on the frame that was aligned, whichever frame is shown
 * by then.
 */
#include "LayerCommandsTestSupport.h"

#include "commands/AlignCommand.h"
#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace layertest;

// One layer of the canvas's size with opaque columns [from, to] (alpha given) in frame 0.
Artwork columns(int canvasWidth, int from, int to, std::uint8_t alpha = 255, int frames = 1)
{
    // Only frame 0 receives a cel, whatever number of frames is asked for; the frame switch test
    // depends on frame 1 staying empty.
    Artwork art = artworkWith({"A"}, frames, canvasWidth, 4);
    Trace cel;
    cel.image = PixelBuffer::filled(canvasWidth, 4, 0);
    // With from greater than to, as in (0, -1), the loop never runs and the cel stays fully
    // transparent.
    for (int x = from; x <= to; ++x)
        for (int y = 0; y < 4; ++y) cel.image.writePixel(x, y, PixelColor {9, 9, 9, alpha});
    art.frames[0].traces.insert_or_assign(art.layers[0].id, cel);
    return art;
}

TEST(AlignCommand, TargetPositionsFollowTheContentAndTheReference)
{
    struct Case {
        const char* what;
        Artwork art;
        AlignDirection direction;
        bool weighted;
        Point expected;
    };
    Artwork offCanvas = columns(8, 0, 0);
    // The selection must hold a value before its bounds can be set through the arrow. The bounds
    // start at (2, 1), so content at the origin moves by 2 to align left and by 1 to align top.
    offCanvas.selection = Selection {};
    offCanvas.selection->bounds = Rect {{2, 1}, {3, 2}};
    // The canvas is 8 wide, so its centre is 4. Halves round away from zero in both directions.
    // The weighted centre takes a pixel at its index and the geometric one at its middle: for
    // column 5 that is 4 - 5 = -1 against 4 - 5.5 = -1.5, rounded to -2. A right alignment uses
    // the edge after the last column, so columns 1-2 move by 8 - 3 = 5.
    const Case cases[] = {
        {"centre of columns 0-2 is 1.5: 2.5 rounds to 3", columns(8, 0, 2), AlignDirection::centerH, false, {3, 0}},
        {"centre of columns 5-7 is 6.5: -2.5 rounds to -3", columns(8, 5, 7), AlignDirection::centerH, false, {-3, 0}},
        {"one pixel at 5, weighted centre 5.0", columns(8, 5, 5), AlignDirection::centerH, true, {-1, 0}},
        {"one pixel at 5, geometric centre 5.5", columns(8, 5, 5), AlignDirection::centerH, false, {-2, 0}},
        {"alpha 1 extends the box like opaque", columns(8, 6, 6, 1), AlignDirection::right, false, {1, 0}},
        {"right edge", columns(8, 1, 2), AlignDirection::right, false, {5, 0}},
        {"a transparent cel aligns by its whole extent", columns(8, 0, -1), AlignDirection::right, true, {0, 0}},
        {"to the selection's bounds", offCanvas, AlignDirection::left, false, {2, 0}},
        {"top to the selection", offCanvas, AlignDirection::top, false, {0, 1}},
        {"bottom of a full-height column", columns(8, 3, 3), AlignDirection::bottom, false, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(alignedCelPosition(c.art, 0, c.direction, c.weighted), c.expected) << c.what;
    // The artwork has a single layer, so index 1 is just past the end; both bad indexes give no
    // position instead of a default one.
    EXPECT_EQ(alignedCelPosition(columns(8, 0, 2), 1, AlignDirection::left, false), std::nullopt);
    EXPECT_EQ(alignedCelPosition(columns(8, 0, 2), -1, AlignDirection::left, false), std::nullopt);
    // 5 is the highest raw value that maps to a direction.
    EXPECT_EQ(alignDirectionFromRaw(5), AlignDirection::bottom);
    EXPECT_EQ(alignDirectionFromRaw(6), std::nullopt);
}

TEST(AlignCommand, AReadBeyondASmallerCelBufferCountsAsTransparent)
{
    Artwork art = artworkWith({"A"}, 1, 8, 4);
    Trace cel;
    cel.image = PixelBuffer::filled(2, 2, PixelColor {1, 2, 3, 255}.packed()); // smaller than the 8 x 4 layer
    art.frames[0].traces.insert_or_assign(art.layers[0].id, cel);
    // The content is 2 x 2 in a layer of 8 x 4, so it moves by 8 - 2 = 6 to the right edge or 4 -
    // 2 = 2 to the bottom. The columns and rows the buffer lacks do not widen the box.
    EXPECT_EQ(alignedCelPosition(art, 0, AlignDirection::right, false), (Point {6, 0}));
    EXPECT_EQ(alignedCelPosition(art, 0, AlignDirection::bottom, false), (Point {0, 2}));
}

TEST(AlignCommand, OneStepPerMoveAndNoneWhenAligned)
{
    LayerSession s;
    s.load(columns(8, 0, 2));
    // Listening starts after the load, so what is seen below comes from the align alone. The step
    // count is likewise a baseline taken after loading.
    editortest::Posts posts(s.env.center(), documentMutatedNotification);
    const std::size_t before = s.steps();
    alignActiveLayer(*s.session, AlignDirection::centerH);
    ASSERT_EQ(s.steps(), before + 1);
    EXPECT_EQ(s.history().entries().back().actionName, "Align");
    EXPECT_EQ(s.history().entries().back().iconName, "arrow.up.and.down.and.arrow.left.and.right");
    EXPECT_EQ(s.art().activeCelPosition(0), (Point {3, 0}));
    ASSERT_EQ(posts.seen.size(), 1u);
    EXPECT_EQ(mutatedAspect(posts.seen[0]), "alignment");
    EXPECT_EQ(mutatedDocumentID(posts.seen[0]), s.session->id());
    EXPECT_TRUE(s.session->document().isDirty());

    // The target is again (3, 0), where the cel already is, so no step is recorded and the undo
    // below takes back the first align.
    alignActiveLayer(*s.session, AlignDirection::centerH); // already centred
    EXPECT_EQ(s.steps(), before + 1);

    s.history().undo();
    EXPECT_EQ(s.art().activeCelPosition(0), (Point {0, 0}));
    s.history().redo();
    EXPECT_EQ(s.art().activeCelPosition(0), (Point {3, 0}));
}

TEST(AlignCommand, UndoActsOnTheAlignedFrameAfterAFrameSwitch)
{
    LayerSession s;
    s.load(columns(8, 0, 2, 255, 2));
    alignActiveLayer(*s.session, AlignDirection::right);
    ASSERT_EQ(s.art().activeCelPosition(0), (Point {5, 0}));

    // The session's artwork is changed through a copy that is written back whole. The switch must
    // not become the step that undo takes back, as the next undo is meant for the align.
    Artwork switched = s.art();
    switched.activeFrameIndex = 1;
    CommandFrame(*s.session).writeWorkingState(switched);
    s.history().undo();
    // The cel is looked up by frame and layer id here, because activeCelPosition would now answer
    // for frame 1.
    const Uuid layer = s.art().layers[0].id;
    EXPECT_EQ(s.art().frames[0].trace(layer)->position, (Point {0, 0}));
    EXPECT_EQ(s.art().frames[1].trace(layer), nullptr) << "no cel is made in the frame now shown";
    s.history().redo();
    EXPECT_EQ(s.art().frames[0].trace(layer)->position, (Point {5, 0}));
}

TEST(AlignCommand, AMissingCelIsMadeAndUndoRemovesIt)
{
    LayerSession s;
    Artwork art = artworkWith({"A"}, 1, 8, 4);
    art.layers[0].width = 4; // a layer narrower than the canvas, with no cel yet
    s.load(art);
    // With no cel to measure, the layer's own extent is aligned: 8 - 4 = 4.
    alignActiveLayer(*s.session, AlignDirection::right);
    const Uuid layer = s.art().layers[0].id;
    ASSERT_NE(s.art().frames[0].trace(layer), nullptr);
    EXPECT_EQ(s.art().frames[0].trace(layer)->position, (Point {4, 0}));
    s.history().undo();
    // Undo leaves no cel at all, not an empty one moved back to the origin.
    EXPECT_EQ(s.art().frames[0].trace(layer), nullptr);
}

TEST(AlignCommand, LockedAndReferenceLayersAreRefused)
{
    for (const bool reference : {false, true}) {
        LayerSession s;
        // The conditional below picks which of the two flags to set, so each pass has a fresh
        // session with just one of them on. Unlocked, this cel would move to (5, 0); staying at
        // (0, 0) shows the refusal.
        Artwork art = columns(8, 0, 2);
        (reference ? art.layers[0].isReference : art.layers[0].isLocked) = true;
        s.load(art);
        const std::size_t before = s.steps();
        alignActiveLayer(*s.session, AlignDirection::right);
        EXPECT_EQ(s.steps(), before);
        EXPECT_EQ(s.art().activeCelPosition(0), (Point {0, 0}));
        // A reference layer gives the same warning as a locked one.
        EXPECT_EQ(s.lastWarning(), "Layer is locked.");
    }
}

} // namespace
} // namespace ferno
