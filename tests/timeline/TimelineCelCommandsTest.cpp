/*
 * Runs the timeline's cel commands on small artworks and checks the cels, the selection, the undo
 * history and the posted warnings. Cels are addressed by layer, then frame. A test prepares its
 * state with f.edit, which adds no history step, so entry counts measure the commands alone. Layer
 * 0 starts with a cel in every frame, and the cel of frame n has its opaque pixel at number n,
 * which shows where a picture came from after a command. Cels are 8 pixels wide, so pixel 20 is at
 * (4, 2).
 */
#include "TimelineTestSupport.h"

#include "documents/DocumentNotifications.h"
#include "timeline/TraceCellState.h"

#include <gtest/gtest.h>

#include <climits>

namespace ferno {
namespace {

using timelinetest::artworkBytes;
using timelinetest::TimelineFixture;

// Gives one entry per post, with an empty string for a post that carries no message, so comparing
// the list also checks how many were posted.
std::vector<std::string> messages(const editortest::Posts& posts)
{
    std::vector<std::string> out;
    for (const Notification& n : posts.seen) {
        const auto it = n.userInfo.find(std::string(infoKey::message));
        out.push_back(it == n.userInfo.end() ? "" : std::any_cast<std::string>(it->second));
    }
    return out;
}

TEST(TimelineCels, DuplicateWarnsOnlyWhenItOverwritesVisibleContent)
{
    TimelineFixture f(3);
    editortest::Posts warnings(f.env.center(), canvasWarningNotification);
    editortest::Posts mutated(f.env.center(), documentMutatedNotification);
    // Taken by value, because the command replaces the cel in frame 1 and undo is checked against
    // the old id.
    const Trace old = *f.cel(0, 1);
    // Copies the cel into the next frame and makes that frame active. The copy has the same
    // picture but an id of its own, and undo restores both the replaced cel and the active frame.
    f.timeline->duplicateTrace(0, 0);
    EXPECT_EQ(messages(warnings), std::vector<std::string> {"Trace content overwritten"});
    ASSERT_EQ(mutated.seen.size(), 1u);
    EXPECT_EQ(mutatedAspect(mutated.seen[0]), "drawing");
    EXPECT_EQ(f.art().activeFrameIndex, 1);
    EXPECT_NE(f.cel(0, 1)->id, f.cel(0, 0)->id);
    EXPECT_EQ(f.cel(0, 1)->image.pixel(0, 0), f.cel(0, 0)->image.pixel(0, 0));
    EXPECT_EQ(f.lastStep(), "Duplicate Trace");
    // Counts how often playback was stopped. A command that has work to do stops it once, and the
    // empty duplicate at the end leaves the count at 2.
    EXPECT_EQ(f.stops, 1);
    f.history().undo();
    EXPECT_EQ(f.cel(0, 1)->id, old.id);
    EXPECT_EQ(f.art().activeFrameIndex, 0);

    // A target holding a lone visible pixel is content too: it warns.
    f.edit([](Artwork& a) {
        Trace sparse;
        sparse.image = PixelBuffer(64, 64);
        sparse.image.writePixel(1, 1, PixelColor {1, 2, 3, 255});
        a.frames[1].traces[a.layers[0].id] = sparse;
    });
    f.timeline->duplicateTrace(0, 0);
    // One warning from the first duplicate and one from this: a single visible pixel in a 64 x 64
    // picture is enough.
    EXPECT_EQ(warnings.seen.size(), 2u);

    // Nothing to copy: nothing happens, playback keeps going.
    f.edit([](Artwork& a) { a.frames[2].traces.clear(); });
    f.timeline->duplicateTrace(0, 2);
    EXPECT_EQ(f.stops, 2);
}

TEST(TimelineCels, DuplicateInTheLastFrameAppendsAFrame)
{
    TimelineFixture f(3);
    f.edit([](Artwork& a) { a.frames[1].traces.begin()->second.isShared = true; });
    // Frame 2 is the last, so there is no next cel to overwrite. The command adds frame 3 and
    // activates it, and undo has to remove the frame as well as the cel.
    f.timeline->duplicateTrace(0, 2);
    ASSERT_EQ(f.art().frames.size(), 4u);
    EXPECT_EQ(f.art().frames[3].duration, 120);
    EXPECT_EQ(f.art().activeFrameIndex, 3);
    EXPECT_FALSE(f.cel(0, 3)->isShared);
    f.history().undo();
    EXPECT_EQ(f.art().frames.size(), 3u);
    EXPECT_EQ(f.art().activeFrameIndex, 0); // the active frame from before
    f.history().redo();
    EXPECT_EQ(f.art().frames.size(), 4u);
}

TEST(TimelineCels, LinkOnlyLayersWithTwoSelectedCellsFromTheirLowestFrame)
{
    TimelineFixture f(5, 4);
    // Layer 1 has frames 2 and 4 selected, and only frame 2 holds a picture. Layer 3 has one
    // selected cell, so it has no partner and must keep its cel untouched.
    f.edit([](Artwork& a) {
        a.frames[2].traces[a.layers[1].id] = TimelineFixture::celWithPixel(20);
        a.frames[0].traces[a.layers[3].id] = TimelineFixture::celWithPixel(30);
        a.selectedTraceCoordinates = {{1, 4}, {1, 2}, {3, 0}};
    });
    const Trace layer3 = *f.cel(3, 0);
    f.timeline->linkSelectedTraces();
    // Frame 4 had no cel before. It receives the picture of frame 2, the lowest selected frame,
    // and the shared traceContentID is what makes the two linked.
    ASSERT_NE(f.cel(1, 4), nullptr);
    EXPECT_EQ(f.cel(1, 4)->image.pixel(4, 2), f.cel(1, 2)->image.pixel(4, 2));
    ASSERT_TRUE(f.cel(1, 2)->traceContentID.has_value());
    EXPECT_EQ(f.cel(1, 4)->traceContentID, f.cel(1, 2)->traceContentID);
    EXPECT_FALSE(f.cel(3, 0)->traceContentID.has_value());
    EXPECT_EQ(f.cel(3, 0)->id, layer3.id);
    EXPECT_EQ(f.lastStep(), "Link Traces");
    EXPECT_TRUE(traceCellState(f.art(), 1, 2).isLinkedTrace);

    // Unlinking drops the id from this cel alone; the former partner keeps its own.
    f.timeline->unlinkTrace(1, 4);
    EXPECT_FALSE(f.cel(1, 4)->traceContentID.has_value());
    EXPECT_TRUE(f.cel(1, 2)->traceContentID.has_value());
    EXPECT_EQ(f.lastStep(), "Unlink Trace");
    f.timeline->unlinkTrace(1, 4); // nothing left to unlink
    f.timeline->selectCels({{1, 2}, {3, 0}});
    f.timeline->linkSelectedTraces(); // no layer with two cells
    // The two entries are the link and the first unlink. The second unlink and the link without a
    // pair recorded nothing.
    EXPECT_EQ(f.history().entryCount(), 2);
}

TEST(TimelineCels, ShiftMovesAllOrNothingAndUndoRestoresEveryCel)
{
    TimelineFixture f(6);
    std::vector<Uuid> ids;
    for (int i = 0; i < 6; ++i) ids.push_back(f.cel(0, i)->id);
    f.timeline->selectCels({{0, 0}, {0, 3}});
    // The cel in frame 3 could move, but one cel that cannot holds back the whole selection.
    f.timeline->shiftSelectedCells(-1); // frame 0 cannot go left
    EXPECT_EQ(f.history().entryCount(), 0);

    f.timeline->selectCels({{0, 2}, {0, 3}, {0, 4}});
    const std::string before = artworkBytes(f.art());
    // Moves frames 2 to 4 onto 3 to 5. Frame 2 is left without a cel, the cel that was in frame 5
    // is replaced, and the selection moves along.
    f.timeline->shiftSelectedCells(1);
    EXPECT_EQ(f.lastStep(), "Shift Cells \u2192");
    EXPECT_EQ(f.cel(0, 2), nullptr);
    // The top byte of a pixel is its alpha, so 255 means opaque. The cel now in frame i shows
    // pixel i - 1, which proves it came from the frame before.
    for (int i = 3; i <= 5; ++i) EXPECT_EQ(f.cel(0, i)->image.pixel(i - 1, 0) >> 24, 255u) << i;
    EXPECT_NE(f.cel(0, 3)->id, ids[2]);
    EXPECT_EQ(f.art().selectedTraceCoordinates, (std::set<TraceCoordinate> {{0, 3}, {0, 4}, {0, 5}}));
    f.history().undo();
    EXPECT_EQ(timelinetest::bytesDiffer(artworkBytes(f.art()), before), "");
    // The moved cels had received new ids. Undo brings back the original ones, including that of
    // the cel replaced in frame 5.
    for (int i = 2; i <= 5; ++i) EXPECT_EQ(f.cel(0, i)->id, ids[std::size_t(i)]);

    f.timeline->selectCels({{0, 4}, {0, 5}});
    f.timeline->shiftSelectedCells(-3);
    EXPECT_EQ(f.lastStep(), "Shift Cells \u2190");
}

TEST(TimelineCels, PasteSkipsLockedLayersAndDropsWhatFallsOutside)
{
    TimelineFixture f(4, 2);
    editortest::Posts warnings(f.env.center(), canvasWarningNotification);
    f.timeline->selectCels({{0, 0}, {0, 1}});
    f.timeline->copyCells();
    ASSERT_TRUE(f.timeline->clipboardHasContent());
    EXPECT_EQ(f.clipboard.width(), 2);
    EXPECT_EQ(f.clipboard.height(), 1);

    f.edit([](Artwork& a) { a.layers[1].isLocked = true; });
    // A locked target is refused as a whole: one warning, no cel and no history step.
    f.timeline->pasteCells(1, 0);
    EXPECT_EQ(f.history().entryCount(), 0);
    EXPECT_EQ(f.cel(1, 0), nullptr);
    EXPECT_EQ(messages(warnings), std::vector<std::string> {"Layer is locked."});

    f.timeline->pasteCells(0, 3); // the second cel would land past the last frame
    EXPECT_EQ(f.lastStep(), "Paste Cell");
    // Pixel 0 belongs to the cel copied from frame 0. The one from frame 1 would need frame 4 of a
    // four-frame artwork and is dropped without stopping the paste.
    EXPECT_EQ(f.cel(0, 3)->image.pixel(0, 0) >> 24, 255u);
    EXPECT_NE(f.cel(0, 3)->id, f.cel(0, 0)->id);
    f.history().undo();
    // The frame's own cel is back, recognised by its pixel 3.
    EXPECT_EQ(f.cel(0, 3)->image.pixel(3, 0) >> 24, 255u);
}

TEST(TimelineCels, CutClearsOnlyTheCelsItCopied)
{
    TimelineFixture f(2, 2);
    f.edit([](Artwork& a) {
        a.frames[0].traces[a.layers[1].id] = TimelineFixture::celWithPixel(5);
        const auto group = a.groupLayers("Group", {1});
        a.layers[std::size_t(*group)].isExpanded = false;
        a.selectedTraceCoordinates = {{0, 0}, {1, 0}}; // layer 1 hides in the group
    });
    // Copying leaves out the row hidden in the collapsed group, so one cel reaches the clipboard.
    // Cut must clear that one only: clearing the hidden cel too would lose a picture that was not
    // copied.
    f.timeline->cutCells();
    EXPECT_EQ(f.clipboard.cels().size(), 1u);
    // Cutting is recorded under the name of the clear, as copying adds no step.
    EXPECT_EQ(f.lastStep(), "Clear Cell");
    EXPECT_EQ(f.cel(0, 0)->image.pixel(0, 0), 0u); // blanked, size kept
    EXPECT_EQ(f.cel(0, 0)->image.width(), 8);
    EXPECT_EQ(f.cel(1, 0)->image.pixel(5, 0) >> 24, 255u); // untouched

    f.timeline->selectCels({{0, 1}, {1, 1}});
    f.timeline->clearSelectedCells(); // both selected cells count, hidden or not
    EXPECT_EQ(f.lastStep(), "Clear 2 Cells");
}

// Every cel of a layer with effects holds its own list, as a file opens it:
// Clear keeps a cel's own settings, and a cel pasted into such a layer gets
// the layer's, so saving and reopening changes neither.
TEST(TimelineCels, ClearAndPasteKeepEveryCelOfALayerWithEffectsWithAListOfItsOwn)
{
    TimelineFixture f(2, 2);
    LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
    // The layer's outline is 1 thick and the first cel's is 3, so the number read back tells whose
    // settings a cel holds.
    outline.outlineThickness = 1;
    f.edit([&](Artwork& a) {
        a.layers[0].effects = {outline};
        LayerEffect own = outline;
        own.outlineThickness = 3;
        a.frames[0].traces[a.layers[0].id].effects = LayerEffectList({own});
        a.frames[1].traces[a.layers[0].id].effects = LayerEffectList({outline});
        a.frames[0].traces[a.layers[1].id] = TimelineFixture::celWithPixel(9);
    });
    // Returns -1 for a cel that is missing or has no effects, and 0 for a first effect without a
    // thickness, so the two cannot be confused.
    const auto thickness = [&](int layer, int frame) -> std::int64_t {
        const Trace* cel = f.cel(layer, frame);
        if (!cel || !cel->effects || cel->effects->empty()) return -1;
        return cel->effects->list().front().outlineThickness.value_or(0);
    };

    f.timeline->selectCels({{0, 0}});
    f.timeline->clearSelectedCells();
    EXPECT_EQ(f.lastStep(), "Clear Cell");
    EXPECT_EQ(thickness(0, 0), 3);

    f.timeline->selectCels({{1, 0}});
    f.timeline->copyCells();
    // The cel from layer 1 has no effects of its own. In layer 0 it shows its pixel 9, at (1, 1),
    // and takes the layer's thickness of 1.
    f.timeline->pasteCells(0, 1);
    EXPECT_EQ(f.lastStep(), "Paste Cell");
    EXPECT_EQ(f.cel(0, 1)->image.pixel(1, 1) >> 24, 255u);
    EXPECT_EQ(thickness(0, 1), 1);
    // Into a layer without effects a cel takes none.
    f.timeline->selectCels({{0, 1}});
    f.timeline->copyCells();
    f.timeline->pasteCells(1, 1);
    EXPECT_EQ(thickness(1, 1), -1);
}

TEST(TimelineCels, OverwriteChangesOnlyThePicture)
{
    TimelineFixture f(4);
    const Uuid content = Uuid::random();
    f.edit([&](Artwork& a) {
        Trace& target = a.frames[2].traces.begin()->second;
        target.position = Point {3, 4};
        target.opacity = 0.5;
        target.traceContentID = content;
        // Leaves frame 3 without a cel, so the command meets both cases: a cel to change and an
        // empty cell to fill.
        a.frames[3].traces.clear();
    });
    const Trace target = *f.cel(0, 2);
    // Copies frame 0 to the listed frames. The list also names the source itself and frame 9,
    // which does not exist; neither gets in the way of the other two.
    f.timeline->overwriteFrames(0, 0, {0, 2, 3, 9});
    EXPECT_EQ(f.lastStep(), "Overwrite Frames");
    // The target stays the same cel: id, position, opacity and link survive, and only the image
    // changes.
    EXPECT_EQ(f.cel(0, 2)->id, target.id);
    EXPECT_EQ(f.cel(0, 2)->position, target.position);
    EXPECT_EQ(f.cel(0, 2)->opacity, 0.5);
    EXPECT_EQ(f.cel(0, 2)->traceContentID, content);
    EXPECT_EQ(f.cel(0, 2)->image.pixel(0, 0) >> 24, 255u);
    // The target's old pixel is gone, so the picture is replaced and not drawn over.
    EXPECT_EQ(f.cel(0, 2)->image.pixel(2, 0), 0u);
    ASSERT_NE(f.cel(0, 3), nullptr); // a whole copy, with an id of its own
    EXPECT_NE(f.cel(0, 3)->id, f.cel(0, 0)->id);
    f.history().undo();
    EXPECT_EQ(f.cel(0, 3), nullptr);

    f.timeline->overwriteFrames(0, 1, {1}); // the source alone
    EXPECT_EQ(f.history().entryCount(), 1);
}

TEST(TimelineCels, UndoAndRedoAreByteEqual)
{
    using Run = std::function<void(TimelineController&)>;
    struct Case {
        const char* name;
        Run prepare; // may record steps of its own
        Run run; // the one step compared
    };
    const Run nothing = [](TimelineController&) {};
    const Case cases[] = {
        {"duplicate", nothing, [](TimelineController& t) { t.duplicateTrace(0, 1); }},
        {"duplicate last", nothing, [](TimelineController& t) { t.duplicateTrace(0, 4); }},
        {"link", nothing, [](TimelineController& t) { t.linkSelectedTraces(); }},
        {"unlink", [](TimelineController& t) { t.linkSelectedTraces(); },
            [](TimelineController& t) { t.unlinkTrace(0, 1); }},
        {"clear", nothing, [](TimelineController& t) { t.clearSelectedCells(); }},
        {"cut", nothing, [](TimelineController& t) { t.cutCells(); }},
        {"paste", [](TimelineController& t) { t.copyCells(); }, [](TimelineController& t) { t.pasteCells(1, 2); }},
        {"shift", nothing, [](TimelineController& t) { t.shiftSelectedCells(1); }},
        {"overwrite", nothing,
            [](TimelineController& t) {
                t.overwriteFrames(0, 0, {1, 3});
            }},
    };
    for (const Case& c : cases) {
        TimelineFixture f(5, 2);
        // Puts a cycle and an audio track into the compared bytes, placed at the end of the
        // timeline, where the "duplicate last" case adds a frame.
        f.edit([](Artwork& a) {
            Cycle label;
            label.frameRange = {3, 4};
            a.cycles.push_back(label);
            AudioTrack track;
            track.startFrame = 5; // just past the last frame
            a.audioTracks.push_back(track);
        });
        // Two cells on layer 0 give the link case a pair to work on, and the single cell on layer
        // 1 makes the block commands span two layers.
        f.timeline->selectCels({{0, 1}, {0, 3}, {1, 1}});
        c.prepare(*f.timeline);
        // Measured after prepare, which may have recorded a step already, as the unlink case does
        // with its link.
        const std::int64_t steps = f.history().entryCount();
        const std::string before = artworkBytes(f.art());
        c.run(*f.timeline);
        // One command must be one step; otherwise the single undo below would take back only part
        // of it.
        ASSERT_EQ(f.history().entryCount(), steps + 1) << c.name;
        const std::string after = artworkBytes(f.art());
        // Guards the checks that follow: a command that changed nothing would pass the undo
        // comparison without proving anything.
        EXPECT_NE(after, before) << c.name;
        f.history().undo();
        EXPECT_EQ(timelinetest::bytesDiffer(artworkBytes(f.art()), before), "") << c.name;
        // Redo must reach the exact result of the first run, not merely a similar one.
        f.history().redo();
        EXPECT_EQ(timelinetest::bytesDiffer(artworkBytes(f.art()), after), "") << c.name;
    }
}

TEST(TimelineCels, UndoFindsNothingOnceItsLayerMoved)
{
    TimelineFixture f(3, 2);
    f.timeline->selectCels({{0, 1}});
    f.timeline->clearSelectedCells();
    // The swap adds no history step, so the next undo is still the clear. Layer 0 is now a
    // different layer, and undo must leave the artwork alone and not write the old cel into the
    // wrong one.
    f.edit([](Artwork& a) { std::swap(a.layers[0], a.layers[1]); });
    const std::string moved = artworkBytes(f.art());
    f.history().undo();
    EXPECT_EQ(timelinetest::bytesDiffer(artworkBytes(f.art()), moved), "");
}

} // namespace
} // namespace ferno

namespace ferno {
namespace {

// Linking replaces pictures, so it is kept even when layer operations are
// not recorded; unlinking only drops an id and follows that switch.
TEST(TimelineCels, LinkIsRecordedWhenLayerOperationsAreNot)
{
    TimelineFixture f(3);
    // With this switch off the link below still adds its step. The unlink takes effect as well,
    // but the count stays at 1.
    f.env.documents.settings->setHistoryRecordLayerOps(false);
    f.timeline->selectCels({{0, 0}, {0, 2}});
    f.timeline->linkSelectedTraces();
    EXPECT_EQ(f.history().entryCount(), 1);
    EXPECT_EQ(f.lastStep(), "Link Traces");
    f.timeline->unlinkTrace(0, 2);
    EXPECT_FALSE(f.cel(0, 2)->traceContentID.has_value());
    EXPECT_EQ(f.history().entryCount(), 1);
}

} // namespace
} // namespace ferno

namespace ferno {
namespace {

// The clipboard may hold cels from another document: each is checked
// against the grid before it is placed.
TEST(TimelineCels, PasteChecksWhatTheClipboardHolds)
{
    struct Case {
        const char* what;
        CopiedCel cel;
        bool placed;
    };
    const auto copied = [](int layerOffset, int frameOffset, int w, int h) {
        Trace cel;
        cel.image = PixelBuffer(w, h);
        return CopiedCel {layerOffset, frameOffset, cel};
    };
    // Offsets are added to the paste position, layer 0 and frame 1. The first case lands on frame
    // 2, the last of three. INT_MAX plus 1 does not fit in an int, so the range has to be checked
    // without that overflow, and INT_MIN gives a layer below zero.
    const Case cases[] = {
        {"fits", copied(0, 1, 32, 2), true},
        {"empty picture", copied(0, 0, 0, 0), false},
        {"huge offset", copied(0, INT_MAX, 4, 4), false},
        {"negative offset", copied(INT_MIN, 0, 4, 4), false},
    };
    for (const Case& c : cases) {
        TimelineFixture f(3);
        f.clipboard.store({c.cel}, 1, 1);
        f.timeline->pasteCells(0, 1);
        // A refused cel leaves no empty step behind in the history.
        EXPECT_EQ(f.history().entryCount(), c.placed ? 1 : 0) << c.what;
    }
}

// A cel copied while the artwork was Indexed keeps its index plane on the
// clipboard; pasted after the artwork went back to RGBA it takes none, and
// pasted into an Indexed artwork its plane names that artwork's swatches.
TEST(TimelineCels, APastedCelTakesTheArtworksColourMode)
{
    const PixelColor red {220, 20, 20, 255}, blue {20, 20, 220, 255};
    const auto copiedIndexed = [&] {
        Trace cel;
        cel.image = PixelBuffer(2, 1);
        cel.image.writePixel(0, 0, red);
        cel.image.writePixel(1, 0, blue);
        // Neither number exists in the two-colour palette used below, so keeping the old plane
        // would be noticed.
        cel.image.setPixelIndices(std::vector<std::uint8_t> {7, 9}); // swatches of another palette
        return CopiedCel {0, 0, cel};
    };
    {
        TimelineFixture f(2);
        f.clipboard.store({copiedIndexed()}, 1, 1);
        f.timeline->pasteCells(0, 1);
        // Makes sure the paste took place; without it the missing plane could simply belong to the
        // cel that was there before.
        ASSERT_EQ(f.lastStep(), "Paste Cell");
        EXPECT_FALSE(f.cel(0, 1)->image.pixelIndices()) << "an RGBA artwork's cels hold no plane";
    }
    {
        TimelineFixture f(2);
        f.edit([&](Artwork& a) {
            a.colorMode = ColorMode::indexed;
            // The swatches are in the opposite order to the pixels and are numbered from 1. The
            // red pixel matches the second swatch and the blue one the first, which gives the
            // plane 2, 1.
            a.palettes = {Palette("Mine", {blue, red})};
            a.activePaletteIndex = 0;
        });
        f.clipboard.store({copiedIndexed()}, 1, 1);
        f.timeline->pasteCells(0, 1);
        ASSERT_EQ(f.lastStep(), "Paste Cell");
        ASSERT_TRUE(f.cel(0, 1)->image.pixelIndices());
        EXPECT_EQ(*f.cel(0, 1)->image.pixelIndices(), (std::vector<std::uint8_t> {2, 1}));
    }
}

TEST(TimelineCels, BlockCommandsSkipLayersThatCannotTakeTheirCels)
{
    struct Case {
        const char* what;
        std::function<void(ArtworkLayer&)> make;
        const char* warning;
    };
    const Case cases[] = {
        {"text", [](ArtworkLayer& l) { l.isText = true; }, "Not possible on a text layer."},
        {"tilemap", [](ArtworkLayer& l) { l.isTilemap = true; }, "Not possible on a tilemap layer."},
        {"locked", [](ArtworkLayer& l) { l.isLocked = true; }, "Layer is locked."},
    };
    for (const Case& c : cases) {
        TimelineFixture f(3);
        editortest::Posts warnings(f.env.center(), canvasWarningNotification);
        // Sets the flag on the layer and leaves its cels as they are. The cells in frames 0 and 1
        // would have room to shift by one, so the flag is the only reason for a refusal.
        f.edit([&](Artwork& a) { c.make(a.layers[0]); });
        f.timeline->selectCels({{0, 0}, {0, 1}});
        f.timeline->clearSelectedCells();
        f.timeline->shiftSelectedCells(1);
        EXPECT_EQ(f.history().entryCount(), 0) << c.what;
        // The two messages come from the two commands: a command warns once, however many of the
        // layer's cells are selected.
        EXPECT_EQ(messages(warnings), (std::vector<std::string> {c.warning, c.warning})) << c.what;
        EXPECT_EQ(f.cel(0, 0)->image.pixel(0, 0) >> 24, 255u) << c.what;
    }
}

} // namespace
} // namespace ferno
