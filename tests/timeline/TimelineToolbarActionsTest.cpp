/*
 * Drives the timeline toolbar's actions against an in-memory editor session and checks what they
 * leave behind. The usual path is the same: arrange the artwork with edits that bypass the undo
 * history, run one action, then compare frame order, durations, cels, the history position and the
 * posted notices. Undo and redo follow where a step was recorded. Frame order is read as a string
 * of letters, in which a frame created during the test shows as "?". Playback is often started
 * first, because the frame actions are expected to stop it.
 */
#include "TimelineTestSupport.h"

#include "commands/FrameCommands.h"
#include "commands/TimelineToolbarCommands.h"
#include "documents/CommandNames.h"
#include "documents/DocumentNotifications.h"
#include "timeline/TimelinePlayback.h"
#include "timeline/TimelineToolbarActions.h"
#include "timeline/TraceCellState.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using timelinetest::artworkBytes;
using timelinetest::bytesDiffer;

// The timeline fixture with a playback clock and the toolbar's actions.
struct ToolbarFixture : timelinetest::TimelineFixture {
    // Member order matters: the base fixture has already built the session and timeline, and the
    // clock must exist before the actions that are constructed from it.
    TimelinePlayback playback {env.documents.scheduler, env.center()};
    TimelineToolbarActions actions {*session, playback, *timeline};

    explicit ToolbarFixture(int frames, int layers = 1, int active = 0)
        : TimelineFixture(frames, layers, active)
    {
        // The callback reads the artwork each time it is called instead of keeping a copy, so the
        // step data matches frames added, removed or retimed since. It captures this, so it must
        // not be called after the fixture is gone.
        playback.setLiveStepData([this] {
            PlaybackStepData data {int(art().frames.size()), {}};
            for (const Frame& f : art().frames) data.durations.push_back(f.duration);
            return data;
        });
    }
    std::vector<std::int64_t> durations() const
    {
        std::vector<std::int64_t> out;
        for (const Frame& f : art().frames) out.push_back(f.duration);
        return out;
    }
    void setDurations(const std::vector<std::int64_t>& d)
    {
        // Writes outside the history, so the arranging adds no undo step. The list may be shorter
        // than the frames, which leaves the rest as they were, but never longer, since the index
        // is not checked.
        edit([&](Artwork& a) {
            for (std::size_t i = 0; i < d.size(); ++i) a.frames[i].duration = d[i];
        });
    }
    void setActive(int frame)
    {
        edit([&](Artwork& a) { a.activeFrameIndex = frame; });
    }
    // The position in the history, not its length: it moves back on undo. Tests take it before an
    // action and compare afterwards, expecting +1 for a single step and no change when nothing was
    // recorded.
    std::int64_t steps() const { return history().currentIndex(); }
};

TEST(TimelineToolbarFrames, AddAfterTheActiveFrameUndoesAndRedoes)
{
    ToolbarFixture f(5);
    // The active frame's 200 ms differs from both neighbours (80 and 120), so the new frame's
    // duration shows which frame it was taken from.
    f.setDurations({100, 80, 80, 200, 120});
    f.setActive(3);
    f.playback.start(0);
    editortest::Posts mutated(f.env.center(), documentMutatedNotification);
    const std::int64_t steps = f.steps();

    f.actions.addFrameAfterActive();
    EXPECT_FALSE(f.playback.isPlaying());
    EXPECT_EQ(f.durations(), (std::vector<std::int64_t> {100, 80, 80, 200, 200, 120}));
    EXPECT_EQ(f.art().activeFrameIndex, 4);
    // The new frame's id is not among the letters, so it prints as "?". It sits at index 4,
    // straight after D at index 3, and has become the active frame.
    EXPECT_EQ(f.order(), "ABCD?E");
    EXPECT_EQ(f.steps(), steps + 1);
    EXPECT_EQ(f.lastStep(), "Add Frame");
    ASSERT_FALSE(mutated.seen.empty());
    EXPECT_EQ(mutatedAspect(mutated.seen.back()), "frames");

    f.history().undo();
    EXPECT_EQ(f.order(), "ABCDE");
    EXPECT_EQ(f.art().activeFrameIndex, 3);
    f.history().redo();
    // Redo must bring back the active frame as well as the frame itself: undo had returned it to
    // 3, and it goes to 4 again.
    EXPECT_EQ(f.durations(), (std::vector<std::int64_t> {100, 80, 80, 200, 200, 120}));
    EXPECT_EQ(f.art().activeFrameIndex, 4);
}

TEST(TimelineToolbarFrames, AddFrameMenuRowsActOnTheFramesCapturedAtOpening)
{
    struct Case {
        const char* row;
        std::string order; // after the row ran
        int active;
        std::int64_t newDuration;
    };
    // Frames A..E (100, 110, ... ms); the menu opens on frame 2 and frame 4
    // is active by the time a row is chosen.
    const Case cases[] = {
        {"Add Frame After", "ABC?DE", 3, 120},
        {"Add Frame at Start", "?ABCDE", 0, 100},
        {"Add Frame at End", "ABCDE?", 5, 140},
        {"Duplicate Current Frame", "ABC?DE", 3, 120},
    };
    for (const Case& c : cases) {
        ToolbarFixture f(5, 1, 2);
        // The menu's frame is captured here, while frame 2 is active. The next line moves the
        // active frame to 4, so a row that read the active frame when chosen would insert after E
        // and fail.
        auto rows = f.actions.addFrameMenuRows(f.actions.captureAddFrameMenu());
        f.setActive(4);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const StyledMenuRow& r) { return r.title == c.row; });
        ASSERT_NE(row, rows.end()) << c.row;
        row->action();
        EXPECT_EQ(f.order(), c.order) << c.row;
        EXPECT_EQ(f.art().activeFrameIndex, c.active) << c.row;
        // The duration comes from the neighbour the row refers to: captured frame 2 gives 120, the
        // start takes A's 100 and the end takes E's 140.
        EXPECT_EQ(f.art().frames[std::size_t(c.active)].duration, c.newDuration) << c.row;
    }
    // The rows as the menu shows them.
    ToolbarFixture f(2);
    std::vector<std::string> titles;
    // Title and icon are joined into one string so that a single comparison covers the order of
    // the rows, their icons and the place of the dividers.
    for (const StyledMenuRow& r : f.actions.addFrameMenuRows(f.actions.captureAddFrameMenu()))
        titles.push_back(r.kind == StyledMenuRow::Kind::divider ? "-" : r.title + " " + r.icon.value_or(""));
    EXPECT_EQ(titles,
        (std::vector<std::string> {"Add Frame After add.frame.after", "Add Frame at Start add.frame.at.start",
            "Add Frame at End add.frame.at.end", "-", "Duplicate Current Frame duplicate.frame", "-",
            "Import Audio Track\u2026 waveform.badge.plus"}));
}

TEST(TimelineToolbarFrames, AddAtStartUndoLeavesTheFirstFrameActive)
{
    ToolbarFixture f(3, 1, 0);
    // Index -1 means before the first frame. The new frame copies the 100 ms of the old first
    // frame and becomes active at index 0.
    f.actions.addFrame(-1);
    EXPECT_EQ(f.order(), "?ABC");
    EXPECT_EQ(f.art().frames[0].duration, 100);
    EXPECT_EQ(f.art().activeFrameIndex, 0);
    f.history().undo();
    EXPECT_EQ(f.order(), "ABC");
    EXPECT_EQ(f.art().activeFrameIndex, 0);
    // An index a stale menu still holds, past the frames: nothing.
    const std::int64_t steps = f.steps();
    f.actions.addFrame(7);
    f.actions.duplicateFrame(7);
    EXPECT_EQ(f.order(), "ABC");
    EXPECT_EQ(f.steps(), steps);
}

TEST(TimelineToolbarFrames, DuplicateGivesFreshIdsAndSharesThePixels)
{
    ToolbarFixture f(1);
    f.actions.duplicateActiveFrame();
    ASSERT_EQ(f.art().frames.size(), 2u);
    EXPECT_EQ(f.art().activeFrameIndex, 1);
    EXPECT_EQ(f.lastStep(), "Duplicate Frame");
    EXPECT_NE(f.art().frames[0].id, f.art().frames[1].id);
    // These pointers reach into the artwork's own frames, so they are taken after the duplicate
    // has been made and used before the undo removes it.
    const Trace* source = f.cel(0, 0);
    const Trace* copy = f.cel(0, 1);
    ASSERT_TRUE(source && copy);
    EXPECT_NE(source->id, copy->id);
    // The fixture draws frame 0's only opaque pixel at (0, 0), so that is the place where a lost
    // picture would show.
    EXPECT_EQ(copy->image.pixelColor(0, 0), source->image.pixelColor(0, 0));
    EXPECT_EQ(f.art().frames[1].duration, f.art().frames[0].duration);
    f.history().undo();
    EXPECT_EQ(f.order(), "A");
}

TEST(TimelineToolbarFrames, UndoAfterTheFrameWentChangesNothing)
{
    ToolbarFixture f(5, 1, 3);
    f.actions.addFrameAfterActive();
    ASSERT_EQ(f.order(), "ABCD?E");
    // The new frame is deleted behind the history's back.
    f.edit([](Artwork& a) { a.deleteFrame(4); });
    // Taken after the frame was removed by hand, not before the add: the undo must find its frame
    // missing and leave the artwork exactly in this state.
    const std::string before = artworkBytes(f.art());
    f.history().undo();
    EXPECT_EQ(bytesDiffer(artworkBytes(f.art()), before), "");
}

TEST(TimelineToolbarFrames, DeleteTakesTheSelectionOrTheActiveFrameAsOneStep)
{
    {
        ToolbarFixture f(6);
        // Frames 1 and 3 are selected, and a cel on frame 2 as well. B and D go while C stays, so
        // the frame selection decides what is deleted; the cel selection is merely cleared.
        f.edit([](Artwork& a) {
            a.selectedFrameIndices = {1, 3};
            a.selectedTraceCoordinates = {{0, 2}};
        });
        const std::int64_t steps = f.steps();
        f.playback.start(0);
        f.actions.deleteFrames();
        EXPECT_FALSE(f.playback.isPlaying());
        EXPECT_EQ(f.order(), "ACEF");
        EXPECT_TRUE(f.art().selectedFrameIndices.empty());
        EXPECT_TRUE(f.art().selectedTraceCoordinates.empty());
        EXPECT_EQ(f.steps(), steps + 1);
        // Both frames return to their old places with one undo, because the deletion was recorded
        // as a single step.
        f.history().undo();
        EXPECT_EQ(f.order(), "ABCDEF");
    }
    {
        ToolbarFixture f(2);
        f.edit([](Artwork& a) { a.selectedFrameIndices = {0, 1}; });
        f.actions.deleteFrames();
        EXPECT_EQ(f.order(), "A"); // one frame always stays
    }
    {
        // With nothing selected the active frame is the target: index 2 is C, leaving "ABD".
        ToolbarFixture f(4, 1, 2);
        f.actions.deleteFrames();
        EXPECT_EQ(f.order(), "ABD");
    }
    {
        ToolbarFixture f(1);
        const std::int64_t steps = f.steps();
        f.actions.deleteFrames();
        EXPECT_EQ(f.order(), "A");
        // Refusing to delete the only frame must not leave an empty step in the history.
        EXPECT_EQ(f.steps(), steps);
    }
}

TEST(TimelineToolbarLabels, AddLabelOverFourFramesInPaletteColoursAsOneStep)
{
    ToolbarFixture f(10, 1, 8);
    editortest::Posts mutated(f.env.center(), documentMutatedNotification);
    f.actions.addLabel();
    ASSERT_EQ(f.art().cycles.size(), 1u);
    const Cycle label = f.art().cycles[0];
    EXPECT_EQ(label.name, "Label 1");
    // A label normally spans four frames from the active one. From 8 that would be 8 to 11, but
    // the last of ten frames is 9, so the range is cut there.
    EXPECT_EQ(label.frameRange, (FrameRange {8, 9}));
    EXPECT_EQ(label.kind, CycleKind::tag);
    EXPECT_EQ(label.loopMode, LoopMode::forward);
    EXPECT_EQ(label.color, (CodableColor {0.45, 0.5, 0.55, 1.0}));
    EXPECT_EQ(f.lastStep(), "Add Label");
    ASSERT_FALSE(mutated.seen.empty());
    EXPECT_EQ(mutatedAspect(mutated.seen.back()), "cycles");
    EXPECT_EQ(mutatedDocumentID(mutated.seen.back()), f.session->id());

    f.history().undo();
    EXPECT_TRUE(f.art().cycles.empty());
    f.history().redo();
    ASSERT_EQ(f.art().cycles.size(), 1u);
    // Redo restores the same label with its old id instead of making a new one, so references to
    // it by id stay valid.
    EXPECT_EQ(f.art().cycles[0].id, label.id);

    // The same frame again: a second label over the same range; the eighth
    // takes the first colour again.
    f.setActive(2);
    for (int i = 0; i < 7; ++i) f.actions.addLabel();
    ASSERT_EQ(f.art().cycles.size(), 8u);
    EXPECT_EQ(f.art().cycles[1].name, "Label 2");
    // There is room for the full span here: four frames from 2 are 2 to 5, both ends included.
    EXPECT_EQ(f.art().cycles[1].frameRange, (FrameRange {2, 5}));
    EXPECT_EQ(f.art().cycles[2].frameRange, (FrameRange {2, 5}));
    EXPECT_EQ(f.art().cycles[2].color, (CodableColor {0.25, 0.5, 0.85, 1.0}));
    EXPECT_EQ(f.art().cycles[7].color, labelColorPalette[0]);
}

TEST(TimelineToolbarLabels, TheMenuCommandAddsATagOrACycle)
{
    ToolbarFixture f(6, 1, 1);
    registerTimelineToolbarCommands(f.env.routes);
    f.env.focused = f.session->id();
    // Sends the command as a notification naming the document. The kind is left out when none is
    // given, which is how the third post below checks that a tag is the default.
    const auto post = [&](std::optional<CycleKind> kind) {
        std::map<std::string, std::any> info {{std::string(infoKey::documentStateID), f.session->id()}};
        if (kind) info["kind"] = *kind;
        f.env.center().post(Notification {std::string(command::addTimelineLabel), nullptr, std::move(info)});
    };
    post(CycleKind::cycle);
    post(CycleKind::tag);
    post(std::nullopt);
    ASSERT_EQ(f.art().cycles.size(), 3u);
    EXPECT_EQ(f.art().cycles[0].kind, CycleKind::cycle);
    EXPECT_EQ(f.art().cycles[0].name, "Cycle 1");
    EXPECT_EQ(f.art().cycles[0].frameRange, (FrameRange {1, 4}));
    EXPECT_EQ(f.art().cycles[1].kind, CycleKind::tag);
    // Labels count the labels: the first after a cycle is "Label 1".
    EXPECT_EQ(f.art().cycles[1].name, "Label 1");
    EXPECT_EQ(f.art().cycles[2].name, "Label 2");
    EXPECT_EQ(f.art().cycles[2].kind, CycleKind::tag);
    EXPECT_EQ(f.lastStep(), "Add Label");
    // The second cycle is "Cycle 2", whatever labels came between.
    post(CycleKind::cycle);
    ASSERT_EQ(f.art().cycles.size(), 4u);
    EXPECT_EQ(f.art().cycles[3].name, "Cycle 2");
    EXPECT_EQ(f.lastStep(), "Add Cycle");
}

TEST(TimelineToolbarLinks, LinkSharesTheEarliestSelectedPicturePerLayer)
{
    ToolbarFixture f(8, 2);
    const Uuid layer0 = f.art().layers[0].id;
    // Frame 4 loses its cel on layer 0, so linking has to create one there, while frame 7 has a
    // cel whose picture must be replaced.
    f.edit([&](Artwork& a) {
        a.frames[4].traces.erase(layer0); // an empty cell gains a cel
        // Linking works per layer. On layer 0 the earliest selected frame, 2, supplies the picture
        // for 4 and 7; the coordinate on layer 1 stands alone, with no other selected cell to
        // share with.
        a.selectedTraceCoordinates = {{0, 2}, {0, 4}, {0, 7}, {1, 5}};
    });
    const std::string before = artworkBytes(f.art());
    // Frame 2's opaque pixel is at (2, 0), whereas frame 7's own is at (7, 0). Finding this colour
    // at (2, 0) in frames 4 and 7 therefore proves the picture arrived.
    const PixelColor picture = f.cel(0, 2)->image.pixelColor(2, 0);
    const std::int64_t steps = f.steps();
    f.actions.linkSelectedTraces();
    EXPECT_EQ(f.steps(), steps + 1);
    for (int frame : {4, 7}) {
        const Trace* cel = f.cel(0, frame);
        ASSERT_TRUE(cel) << frame;
        EXPECT_EQ(cel->image.pixelColor(2, 0), picture) << frame;
        EXPECT_TRUE(tracesAreLinked(f.cel(0, 2), cel)) << frame;
    }
    // Frame 3 lies between the linked frames but was not selected, so it must stay out of the
    // link.
    EXPECT_FALSE(tracesAreLinked(f.cel(0, 3), f.cel(0, 2)));
    f.history().undo();
    // The comparison includes the stored form and the selections, so undo must also take away the
    // cel that was created on frame 4.
    EXPECT_EQ(bytesDiffer(artworkBytes(f.art()), before), "");
}

// Layer 0's cel of frame 0 as the source of shared copies in `copies`.
void shareFromFrameZero(timelinetest::TimelineFixture& f, std::vector<int> copies)
{
    f.edit([&](Artwork& a) {
        const Uuid layer = a.layers[0].id;
        // Copied by value, because the loop below overwrites cels in the same artwork. Every copy
        // names this one source's id, never another copy's, so the group is one level deep.
        const Trace source = *a.frames[0].trace(layer);
        for (int c : copies) {
            Trace copy = source;
            copy.id = Uuid::random();
            copy.isShared = true;
            copy.sharedSourceID = source.id;
            a.frames[std::size_t(c)].traces[layer] = copy;
        }
    });
}

TEST(TimelineToolbarLinks, UnlinkingASourceHandsItsRoleToTheEarliestCopyOutsideTheSelection)
{
    ToolbarFixture f(4);
    shareFromFrameZero(f, {1, 2, 3});
    // A value, not a pointer, as the unlink rewrites the artwork and the old cel is needed for
    // comparison afterwards.
    const Trace source = *f.cel(0, 0);
    const Uuid heir = f.cel(0, 1)->id;
    f.edit([](Artwork& a) { a.selectedTraceCoordinates = {{0, 0}}; });
    const std::string before = artworkBytes(f.art());
    editortest::Posts mutated(f.env.center(), documentMutatedNotification);
    const std::int64_t steps = f.steps();

    f.actions.unlinkSelectedTraces();
    EXPECT_EQ(f.steps(), steps + 1);
    EXPECT_EQ(f.lastStep(), "Unlink Traces");
    // The unlinked source keeps its id and picture. Only the remaining copies change, since they
    // can no longer name it as their source.
    EXPECT_EQ(f.cel(0, 0)->id, source.id);
    EXPECT_EQ(f.cel(0, 0)->image.pixelColor(0, 0), source.image.pixelColor(0, 0));
    // Frame 1 is the earliest copy left. It keeps its id but stops being a copy, and frames 2 and
    // 3 now name that id as their source, so those three still form a group.
    EXPECT_EQ(f.cel(0, 1)->id, heir);
    EXPECT_FALSE(f.cel(0, 1)->isShared);
    EXPECT_FALSE(f.cel(0, 1)->sharedSourceID.has_value());
    for (int frame : {2, 3}) {
        EXPECT_TRUE(f.cel(0, frame)->isShared);
        EXPECT_EQ(f.cel(0, frame)->sharedSourceID, heir);
    }
    ASSERT_FALSE(mutated.seen.empty());
    EXPECT_EQ(mutatedAspect(mutated.seen.back()), "layers");
    f.history().undo();
    EXPECT_EQ(bytesDiffer(artworkBytes(f.art()), before), "");
}

TEST(TimelineToolbarLinks, UnlinkingCopiesMakesIndependentCels)
{
    // A selected shared copy of a tilemap cel with own effects: same
    // picture, tile grid and place, no effects, a new id.
    {
        ToolbarFixture f(3);
        f.edit([](Artwork& a) {
            Trace& source = *a.frames[0].trace(a.layers[0].id);
            source.position = {2, 3};
            source.opacity = 0.5;
            source.zIndex = 4;
            // Four grid entries match the 2 by 2 width and height set below.
            source.tilemapGrid = std::vector<std::uint32_t>(4, 1);
            source.tilemapGridWidth = 2;
            source.tilemapGridHeight = 2;
            source.tilesetID = Uuid::random();
            source.effects = LayerEffectList {};
        });
        // Sharing comes after the source has been dressed up, since the copy takes over the fields
        // as they are at this moment.
        shareFromFrameZero(f, {1});
        const Trace shared = *f.cel(0, 1);
        f.edit([](Artwork& a) { a.selectedTraceCoordinates = {{0, 1}}; });
        f.actions.unlinkSelectedTraces();
        const Trace* cel = f.cel(0, 1);
        // Unlike an unlinked source, which keeps its id, a copy that leaves the group gets a new
        // one.
        EXPECT_NE(cel->id, shared.id);
        EXPECT_FALSE(cel->isShared);
        EXPECT_FALSE(cel->sharedSourceID || cel->traceContentID || cel->effects);
        EXPECT_EQ(cel->tilemapGrid, shared.tilemapGrid) << "a tilemap layer draws the grid";
        EXPECT_EQ(cel->tilemapGridWidth, 2);
        EXPECT_EQ(cel->tilemapGridHeight, 2);
        EXPECT_EQ(cel->tilesetID, shared.tilesetID);
        EXPECT_EQ(cel->image.pixelColor(0, 0), shared.image.pixelColor(0, 0));
        EXPECT_EQ(cel->position.x, 2);
        EXPECT_EQ(cel->position.y, 3);
        EXPECT_EQ(cel->opacity, 0.5);
        EXPECT_EQ(cel->zIndex, 4);
    }
    // A source with all of its copies: every one independent.
    {
        ToolbarFixture f(4);
        shareFromFrameZero(f, {1, 2, 3});
        // No copy is left outside the selection to take over as source, so none of the four may
        // end up shared or naming a source.
        f.edit([](Artwork& a) { a.selectedTraceCoordinates = {{0, 0}, {0, 1}, {0, 2}, {0, 3}}; });
        f.actions.unlinkSelectedTraces();
        for (int frame = 0; frame < 4; ++frame) {
            EXPECT_FALSE(f.cel(0, frame)->isShared) << frame;
            EXPECT_FALSE(f.cel(0, frame)->sharedSourceID) << frame;
        }
    }
    // A content-linked cel leaves its link.
    {
        ToolbarFixture f(3);
        f.edit([](Artwork& a) {
            // This link is the other kind: it rests on a common content id rather than on a source
            // and its copies. Unlinking frame 1 clears its content id and leaves frames 0 and 2
            // linked to each other.
            a.linkCels(a.layers[0].id, {0, 1, 2});
            a.selectedTraceCoordinates = {{0, 1}};
        });
        f.actions.unlinkSelectedTraces();
        EXPECT_FALSE(f.cel(0, 1)->traceContentID);
        EXPECT_TRUE(tracesAreLinked(f.cel(0, 0), f.cel(0, 2)));
    }
}

TEST(TimelineToolbarLinks, UnlinkWithNothingToUndoRecordsNothing)
{
    ToolbarFixture f(3);
    editortest::Posts mutated(f.env.center(), documentMutatedNotification);
    const std::int64_t steps = f.steps();
    f.actions.unlinkSelectedTraces(); // no selection: not even a notice
    EXPECT_TRUE(mutated.seen.empty());
    // The second coordinate names layer 5, which a one-layer artwork does not have; it has to be
    // passed over without effect.
    f.edit([](Artwork& a) { a.selectedTraceCoordinates = {{0, 1}, {5, 1}}; });
    // Drops any notices caused by the arranging edit, so that the count below covers the action
    // alone.
    mutated.seen.clear();
    f.actions.unlinkSelectedTraces(); // independent cels only
    EXPECT_EQ(f.steps(), steps);
    // With a selection present one notice goes out even though no step was recorded; without a
    // selection there was none.
    ASSERT_EQ(mutated.seen.size(), 1u);
    EXPECT_EQ(mutatedAspect(mutated.seen[0]), "layers");
}

TEST(TimelineToolbarTransport, DisabledStatesAndFrameSteps)
{
    {
        ToolbarFixture f(1);
        const TimelineToolbarState s = f.actions.state();
        EXPECT_TRUE(s.previousDisabled);
        EXPECT_TRUE(s.nextDisabled);
        EXPECT_TRUE(s.deleteDisabled);
        EXPECT_FALSE(s.showsLinkGroup);
        f.actions.goToLastFrame();
        EXPECT_EQ(f.art().activeFrameIndex, 0);
        f.actions.goToFirstFrame();
        EXPECT_EQ(f.art().activeFrameIndex, 0);
    }
    ToolbarFixture f(5, 1, 2);
    EXPECT_FALSE(f.actions.state().previousDisabled);
    EXPECT_FALSE(f.actions.state().nextDisabled);
    // Selecting a single cel is enough for the link buttons to show; they were hidden above with
    // nothing selected.
    f.edit([](Artwork& a) { a.selectedTraceCoordinates = {{0, 1}}; });
    EXPECT_TRUE(f.actions.state().showsLinkGroup);
    const std::int64_t steps = f.steps();
    const bool dirty = f.session->document().isDirty();

    struct Case {
        void (TimelineToolbarActions::*action)();
        int active;
    };
    // The rows depend on their order, each starting where the last one ended: from 2 the active
    // frame goes 3, 4, 4, 3, 0, 0. The repeated 4 and 0 show that stepping stops at the ends and
    // does not wrap.
    const Case cases[] = {
        {&TimelineToolbarActions::goToNextFrame, 3},
        {&TimelineToolbarActions::goToLastFrame, 4},
        {&TimelineToolbarActions::goToNextFrame, 4},
        {&TimelineToolbarActions::goToPreviousFrame, 3},
        {&TimelineToolbarActions::goToFirstFrame, 0},
        {&TimelineToolbarActions::goToPreviousFrame, 0},
    };
    for (const Case& c : cases) {
        // Started again for each row, because the previous action has just stopped the clock.
        f.playback.start(1);
        (f.actions.*c.action)();
        EXPECT_FALSE(f.playback.isPlaying());
        EXPECT_EQ(f.art().activeFrameIndex, c.active);
    }
    // Moving between frames is not an edit: it adds no undo step and leaves the document's unsaved
    // state as it was.
    EXPECT_EQ(f.steps(), steps);
    EXPECT_EQ(f.session->document().isDirty(), dirty);
}

TEST(TimelineToolbarTransport, AClockFollowingTheDocumentStopsWhenFramesComeOrGo)
{
    // Uses the plain fixture without toolbar actions, so it is the clock itself, by following the
    // document, that has to notice the changes.
    timelinetest::TimelineFixture f(6, 1, 0);
    TimelinePlayback playback(f.env.documents.scheduler, f.env.center());
    playback.followDocument(f.session->document());
    // Recorded in the history, which is what lets the undo further down remove frame 6 while it is
    // being shown.
    addFrameAfter(*f.session, 5); // a seventh frame, made outside the toolbar
    playback.start(6);
    f.env.documents.scheduler.advance(0.05);
    ASSERT_TRUE(playback.isPlaying());
    ASSERT_EQ(playback.currentFrame(), 6);

    // A new duration only re-plans.
    f.edit([](Artwork& a) { a.frames[2].duration = 300; });
    EXPECT_TRUE(playback.isPlaying());
    // Durations are stored in milliseconds and scheduled in seconds, so 300 becomes 0.3.
    EXPECT_EQ(playback.schedule()[2].seconds, 0.3);

    // Undo takes frame 6 away under the playing clock: it stops on a frame
    // that still exists, and publishes no other.
    int published = 0;
    // Connected only after playback is under way, so it counts just the changes from the undo
    // onwards.
    ScopedConnection c(playback.frameChanged, playback.frameChanged.connect([&] { ++published; }));
    f.history().undo();
    EXPECT_FALSE(playback.isPlaying());
    EXPECT_EQ(playback.currentFrame(), 5);
    f.env.documents.scheduler.advance(1.0);
    // The one change is the move from 6 to 5. A timer still pending after the stop would have
    // published more during the extra second.
    EXPECT_EQ(published, 1);
    // The menu's delete shrinks it further while stopped: still in range.
    deleteFrames(*f.session, {3, 4, 5});
    // Six frames less three leaves indices 0 to 2, so the shown frame is pulled back from 5 to 2.
    EXPECT_EQ(playback.currentFrame(), 2);
}

TEST(TimelineToolbarTransport, PlayStartsAtTheActiveFrameAndPauseLeavesIt)
{
    ToolbarFixture f(5, 1, 3);
    f.actions.playPause();
    EXPECT_TRUE(f.playback.isPlaying());
    EXPECT_TRUE(f.actions.state().isPlaying);
    EXPECT_EQ(f.playback.currentFrame(), 3);
    f.setActive(4); // as the panel writes the shown frame
    f.actions.playPause();
    EXPECT_FALSE(f.playback.isPlaying());
    // Pausing keeps the frame written during playback and does not return to 3, where playback
    // began.
    EXPECT_EQ(f.art().activeFrameIndex, 4);
}

TEST(TimelineToolbarAudio, RequestPostsAddAudioTrackForTheDocument)
{
    ToolbarFixture f(2);
    editortest::Posts asked(f.env.center(), command::addAudioTrack);
    f.actions.requestAudioTrack();
    ASSERT_EQ(asked.seen.size(), 1u);
    // The request changes nothing itself here; it posts one command carrying the document's id, by
    // which a receiver can tell which document is meant.
    EXPECT_EQ(asked.seen[0].info<Uuid>(std::string(infoKey::documentStateID)), f.session->id());
}

} // namespace
} // namespace ferno
