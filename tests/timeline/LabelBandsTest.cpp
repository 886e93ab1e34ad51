/*
 * Checks the label and cycle bands drawn over the timeline's frames, from pure layout and drag
 * arithmetic up to commands, the controller and frame edits. Points are turned into whole columns
 * or rows by rounding, then clipped to the artwork, and the result is written into the artwork's
 * list of cycles. A controller drag writes its range live and records its step when it ends, while
 * commands and the popover record theirs at once. The fixture joins a session, a playback and the
 * controller, so tests can compare the whole document before and after undo and redo.
 */
#include "TimelineTestSupport.h"

#include "commands/CycleCommands.h"
#include "documents/DocumentNotifications.h"
#include "timeline/LabelBands.h"
#include "timeline/TimelinePlayback.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

// Both ends of the range are inclusive, so {4, 4} covers one frame. The colour is half
// transparent, which lets later tests see when a command sets the opacity to 1.
Cycle band(std::int64_t lo, std::int64_t hi, std::string name = "B", CycleKind kind = CycleKind::tag)
{
    Cycle c;
    c.name = std::move(name);
    c.frameRange = {lo, hi};
    c.kind = kind;
    c.color = {0.2, 0.4, 0.6, 0.5};
    return c;
}

// Reduces bands to plain pairs in list order, so a whole list can be compared with a table in one
// check.
std::vector<std::pair<std::int64_t, std::int64_t>> ranges(const std::vector<Cycle>& cycles)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (const Cycle& c : cycles) out.emplace_back(c.frameRange.lower, c.frameRange.upper);
    return out;
}

std::vector<std::string> names(const std::vector<Cycle>& cycles)
{
    std::vector<std::string> out;
    for (const Cycle& c : cycles) out.push_back(c.name);
    return out;
}

// ---- Row packing and placement ---------------------------------------------------

TEST(LabelBandRows, PackingTable)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> bands;
        std::vector<int> rows;
        double height;
    };
    // Bands are placed in list order, each in the lowest row where it shares no frame with a band
    // already there. In the fourth case 3-7 meets 0-5 in row 0 and 2-3 in row 1, so it opens row
    // 2. The strip is 18 points per row and never less than one row, hence 3 × 18 = 54, and 18 for
    // an empty list.
    const Case cases[] = {
        {"none", {}, {}, 18},
        {"sharing a frame overlaps", {{0, 3}, {3, 5}}, {0, 1}, 36},
        {"touching columns share a row", {{0, 3}, {4, 5}}, {0, 0}, 18},
        {"a later band fills an earlier row", {{0, 5}, {2, 3}, {6, 8}, {3, 7}}, {0, 1, 0, 2}, 54},
        {"list order decides", {{2, 3}, {0, 9}, {0, 1}}, {0, 1, 0}, 36},
    };
    for (const Case& c : cases) {
        std::vector<Cycle> cycles;
        for (const auto& [lo, hi] : c.bands) cycles.push_back(band(lo, hi));
        EXPECT_EQ(bandRowOfEach(cycles), c.rows) << c.what;
        EXPECT_EQ(bandStripHeight(cycles), c.height) << c.what;
    }
}

TEST(LabelBandRows, SearchStopsAfterAHundredRows)
{
    // The copies carry the same id, so rows have to be told apart by position in the list, not by
    // band.
    std::vector<Cycle> cycles(102, band(0, 5));
    const std::vector<int> rows = bandRowOfEach(cycles);
    EXPECT_EQ(rows[99], 99);
    // With rows 0 to 99 taken the search gives up and the band gets a fresh row at the end. Later
    // bands do the same, one row each.
    EXPECT_EQ(rows[100], 100);
    EXPECT_EQ(rows[101], 101);
    EXPECT_EQ(bandRows(cycles).size(), 102u);
    // A band that fits row 100 but none of rows 0...99 goes past it: row
    // 100 is never searched.
    std::vector<Cycle> crowd(100, band(0, 9));
    crowd.push_back(band(0, 0));
    crowd.push_back(band(5, 9));
    const auto crowdRows = bandRowOfEach(crowd);
    EXPECT_EQ(crowdRows[100], 100);
    EXPECT_EQ(crowdRows[101], 101);
}

TEST(LabelBandRows, BandRectangles)
{
    // A band starts at its first frame times the column width and spans its inclusive count of
    // frames: 4 × 20 = 80, one column wide. A row is 18 points high with one point left free above
    // and below, which gives the height of 16.
    const BandRect one = bandRect({4, 4}, 0, 20);
    EXPECT_DOUBLE_EQ(one.x, 80);
    EXPECT_DOUBLE_EQ(one.width, 20);
    EXPECT_DOUBLE_EQ(one.y, 1);
    EXPECT_DOUBLE_EQ(one.height, 16);
    const BandRect wide = bandRect({2, 5}, 2, 22);
    EXPECT_DOUBLE_EQ(wide.x, 44);
    EXPECT_DOUBLE_EQ(wide.width, 88);
    // Row 2 starts at 2 × 18 = 36, plus the free point.
    EXPECT_DOUBLE_EQ(wide.y, 37);
}

// ---- Drag maths --------------------------------------------------------------------

TEST(LabelBandDrags, MoveTable)
{
    struct Case {
        double tx;
        std::pair<std::int64_t, std::int64_t> landed;
    };
    // Band 2-4 of ten frames, 20-point columns.
    const Case cases[] = {{29, {3, 5}}, {30, {4, 6}}, {200, {7, 9}}, {-100, {0, 2}}, {-9, {2, 4}}, {-10, {1, 3}}};
    for (const Case& c : cases) {
        // The shift is rounded to whole columns with halves going away from zero: 29 / 20 = 1.45
        // moves one, 30 / 20 = 1.5 moves two, and -10 moves one back. Clipping moves the band as a
        // whole and keeps its length, so 200 points stop at 7-9 and do not squash it against the
        // last frame.
        const FrameRange r = movedBandRange({2, 4}, c.tx, 20, 10);
        EXPECT_EQ(std::make_pair(r.lower, r.upper), c.landed) << c.tx;
    }
    // A band longer than the artwork starts at frame 0.
    EXPECT_EQ(movedBandRange({0, 12}, 60, 20, 10), (FrameRange {0, 12}));
    // No column width yet: nothing moves.
    EXPECT_EQ(movedBandRange({2, 4}, 60, 0, 10), (FrameRange {2, 4}));
}

TEST(LabelBandDrags, EdgeTable)
{
    // An edge stops at the opposite edge, so a band keeps at least one frame and its range never
    // turns over. Here 2 + 10 = 12 is held at 4.
    EXPECT_EQ(resizedLowerBound(2, 4, 200, 20), 4);
    EXPECT_EQ(resizedLowerBound(2, 4, -200, 20), 0);
    EXPECT_EQ(resizedLowerBound(2, 4, 30, 20), 4); // 1.5 columns: two
    // The edge being dragged comes first and the fixed one second, the reverse of range order for
    // the upper bound. The last argument is the frame count, which holds this edge at 9 for ten
    // frames.
    EXPECT_EQ(resizedUpperBound(4, 2, -200, 20, 10), 2);
    EXPECT_EQ(resizedUpperBound(4, 2, 200, 20, 10), 9);
    EXPECT_EQ(resizedUpperBound(4, 2, -29, 20, 10), 3);
}

TEST(LabelBandDrags, ReorderTable)
{
    struct Case {
        std::size_t index;
        double dy;
        std::optional<std::size_t> target;
    };
    // Rows are 18 points and halves round away from zero: 26 / 18 = 1.44 moves one row, 27 / 18 =
    // 1.5 moves two. The target is clipped to the list, and a band that would land on its own
    // place gives no target, as when the first is dragged up or the last down.
    const Case cases[] = {
        {1, 26, 2}, {1, 27, 3}, {2, -9, 1}, {1, 8, std::nullopt}, {0, -40, std::nullopt}, {1, 900, 4}, {3, -900, 0},
        {4, 30, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(reorderTarget(c.index, 5, c.dy), c.target) << c.index << " " << c.dy;

    std::vector<Cycle> cycles {band(0, 0, "a"), band(0, 0, "b"), band(0, 0, "c")};
    EXPECT_TRUE(reorderCycle(cycles, cycles[0].id, 27));
    // The target is the place the band ends at after it has been taken out: "a" goes from 0 to 2,
    // behind "c".
    EXPECT_EQ(names(cycles), (std::vector<std::string> {"b", "c", "a"}));
    EXPECT_FALSE(reorderCycle(cycles, Uuid::random(), 27));
}

// ---- Commands ------------------------------------------------------------------------

struct BandsFixture : timelinetest::TimelineFixture {
    // Declared before the controller, which is handed its address.
    TimelinePlayback playback {env.documents.scheduler, env.center()};
    LabelBandsController bands {*session, &playback};

    explicit BandsFixture(int frames = 10, std::vector<Cycle> cycles = {}) : TimelineFixture(frames)
    {
        edit([&](Artwork& a) { a.cycles = std::move(cycles); });
        // Gives the controller drags in these tests 20-point columns; with no width a move would
        // do nothing.
        bands.traceWidth = 20;
        bands.knownCycleCount = art().cycles.size(); // as the strip appears
        playback.followDocument(session->document());
    }
    const std::vector<Cycle>& cycles() const { return art().cycles; }
    std::int64_t steps() const { return history().currentIndex(); }
    std::string lastIcon() const
    {
        const std::int64_t at = history().currentIndex();
        // The current index is the number of applied steps, so the latest one sits just before it;
        // with none applied there is no icon to read.
        return at < 1 ? std::string() : history().entries()[std::size_t(at - 1)].iconName;
    }
    // Runs the command, checks its one step, and that undo and redo write
    // the whole list back.
    template <class Command>
    void expectOneStep(const char* what, Command command, const std::string& name, const std::string& icon)
    {
        // The whole artwork is compared as text, not only its cycles, so a command that touches
        // anything else and fails to restore it shows up too.
        const std::string before = JsonCodec<Artwork>::write(art()).dump();
        const std::int64_t at = steps();
        editortest::Posts mutated(env.center(), documentMutatedNotification);
        command();
        const std::string after = JsonCodec<Artwork>::write(art()).dump();
        ASSERT_EQ(steps(), at + 1) << what;
        EXPECT_EQ(lastStep(), name) << what;
        EXPECT_EQ(lastIcon(), icon) << what;
        // Checked before the undo and redo, so the posts seen come from the command alone; the
        // list must not be empty for back() to be valid.
        ASSERT_FALSE(mutated.seen.empty()) << what;
        EXPECT_EQ(mutatedAspect(mutated.seen.back()), "cycles") << what;
        history().undo();
        EXPECT_EQ(JsonCodec<Artwork>::write(art()).dump(), before) << what;
        // The redo also leaves the document as the command left it, so the caller can go on
        // checking the result.
        history().redo();
        EXPECT_EQ(JsonCodec<Artwork>::write(art()).dump(), after) << what;
    }
};

TEST(LabelBandCommands, EachIsOneStepThatRestoresTheWholeList)
{
    BandsFixture f(10, {band(0, 3, "walk"), band(2, 6, "run", CycleKind::cycle), band(7, 9, "idle")});
    // Ids are copied out first because the checks below delete a band, after which positions in
    // the list no longer match.
    const Uuid walk = f.cycles()[0].id;
    const Uuid run = f.cycles()[1].id;
    EditorSession& s = *f.session;

    f.expectOneStep("convert", [&] { convertCycleKind(s, walk, true); }, "Convert to Cycle", "tag");
    EXPECT_EQ(f.cycles()[0].kind, CycleKind::cycle);
    f.expectOneStep("loop", [&] { setCycleLoopMode(s, run, LoopMode::pingPong); }, "Set Loop Mode", "tag");
    EXPECT_EQ(f.cycles()[1].loopMode, LoopMode::pingPong);
    f.expectOneStep("colour", [&] { setCycleColor(s, run, 0.85, 0.3, 0.3); }, "Set Label Color", "tag");
    // The opacity becomes 1 although the band was made with 0.5: picking a colour replaces all
    // four components.
    EXPECT_EQ(f.cycles()[1].color, (CodableColor {0.85, 0.3, 0.3, 1.0}));
    f.expectOneStep("rename", [&] { renameCycle(s, run, ""); }, "Rename Label", "tag");
    EXPECT_EQ(f.cycles()[1].name, "");
    f.expectOneStep("delete", [&] { deleteCycle(s, run, false); }, "Delete Cycle", "minus.circle");
    EXPECT_EQ(names(f.cycles()), (std::vector<std::string> {"walk", "idle"}));
    // A vanished band still records its step, which changes nothing.
    f.expectOneStep("gone", [&] { setCycleLoopMode(s, run, LoopMode::once); }, "Set Loop Mode", "tag");
}

TEST(LabelBandCommands, ConvertingKeepsTheLoopMode)
{
    Cycle c = band(0, 3, "c", CycleKind::cycle);
    // A band starts out looping forward, so a conversion that reset the mode would be seen with
    // reverse.
    c.loopMode = LoopMode::reverse;
    BandsFixture f(10, {c});
    convertCycleKind(*f.session, c.id, false);
    EXPECT_EQ(f.cycles()[0].kind, CycleKind::tag);
    convertCycleKind(*f.session, c.id, true);
    EXPECT_EQ(f.cycles()[0].kind, CycleKind::cycle);
    EXPECT_EQ(f.cycles()[0].loopMode, LoopMode::reverse);
}

TEST(LabelBandCommands, RenameAndEditRecordNothingWhenNothingChanges)
{
    BandsFixture f(10, {band(2, 5, "walk", CycleKind::cycle)});
    const Uuid id = f.cycles()[0].id;
    const std::int64_t at = f.steps();
    EXPECT_FALSE(renameCycle(*f.session, id, "walk"));
    // Renaming an unknown band is refused without a step, unlike setting the loop mode of one,
    // which still records.
    EXPECT_FALSE(renameCycle(*f.session, Uuid::random(), "x"));
    // The fields count frames from 1, so 3 to 6 is the stored range 2-5 and nothing differs.
    EXPECT_FALSE(applyCycleEditFields(*f.session, id, {"walk", 3, 6, LoopMode::forward}));
    // Out-of-range fields that land on the same range change nothing either.
    f.edit([](Artwork& a) { a.cycles[0].frameRange = {7, 9}; });
    EXPECT_FALSE(applyCycleEditFields(*f.session, id, {"walk", 8, 99, LoopMode::forward}));
    // The count was taken before the direct edit of the range, so this also shows that the
    // fixture's edit records no step.
    EXPECT_EQ(f.steps(), at);
}

TEST(LabelBandCommands, EditFieldsRangeTable)
{
    struct Case {
        std::int64_t from, to;
        std::pair<std::int64_t, std::int64_t> range;
    };
    const Case cases[] = {{3, 6, {2, 5}}, {0, 4, {0, 3}}, {8, 99, {7, 9}}, {6, 2, {5, 5}}, {20, 25, {9, 9}},
        {-5, -1, {0, 0}}};
    for (const Case& c : cases) {
        // Fields count from 1 and are brought into the artwork, then turned into a stored range
        // counting from 0. An end before the start is raised to the start, so 6 to 2 gives the
        // single frame 5. Two values past the end both become 10 and give frame 9, and two
        // negative ones give frame 0.
        const FrameRange r = editFieldsRange(c.from, c.to, 10);
        EXPECT_EQ(std::make_pair(r.lower, r.upper), c.range) << c.from << "..." << c.to;
    }
}

TEST(LabelBandCommands, ApplyFromThePopoverIsOneStepAndCloses)
{
    BandsFixture f(10, {band(2, 5, "walk", CycleKind::cycle)});
    const Uuid id = f.cycles()[0].id;
    f.bands.openEditPopover(id);
    EXPECT_EQ(f.bands.editingCycleId, id);
    // The popover is filled with frame numbers as the user counts them, one above the stored 2 and
    // 5.
    EXPECT_EQ(f.bands.editFrom, 3);
    EXPECT_EQ(f.bands.editTo, 6);
    f.bands.editName = "jog";
    // Both fields lie past ten frames, so the band ends up on the last frame alone.
    f.bands.editFrom = 20;
    f.bands.editTo = 30;
    f.bands.editLoopMode = LoopMode::once;
    f.expectOneStep("apply", [&] { f.bands.applyCycleEdit(); }, "Edit Cycle", "tag");
    EXPECT_FALSE(f.bands.editingCycleId);
    EXPECT_EQ(ranges(f.cycles()), (std::vector<std::pair<std::int64_t, std::int64_t>> {{9, 9}}));
    EXPECT_EQ(f.cycles()[0].name, "jog");
    EXPECT_EQ(f.cycles()[0].loopMode, LoopMode::once);
    EXPECT_EQ(f.cycles()[0].kind, CycleKind::cycle);
}

TEST(LabelBandCommands, InlineRename)
{
    BandsFixture f(10, {band(0, 3, "walk")});
    const Uuid id = f.cycles()[0].id;
    const std::int64_t at = f.steps();
    f.bands.beginInlineRename("walk", id);
    // Committing the untouched name closes the field without a step.
    f.bands.commitInlineRename(id);
    EXPECT_FALSE(f.bands.inlineEditingCycleId);
    EXPECT_EQ(f.steps(), at);

    f.bands.beginInlineRename("walk", id);
    f.bands.inlineEditName = "stride";
    f.bands.commitInlineRename(Uuid::random()); // another band's field: nothing
    // A commit for a different id must leave the open field open, with its typed name, or that
    // text would be lost.
    EXPECT_EQ(f.bands.inlineEditingCycleId, id);
    f.bands.commitInlineRename(id);
    EXPECT_EQ(f.cycles()[0].name, "stride");
    EXPECT_EQ(f.steps(), at + 1);
    EXPECT_EQ(f.lastStep(), "Rename Label");
}

TEST(LabelBandCommands, MenuRowsFollowTheHoveredBand)
{
    BandsFixture f(10, {band(0, 3, "walk")});
    // The menu is built for the hovered band, so without one it has no rows.
    EXPECT_TRUE(f.bands.bandContextMenu().empty());
    f.bands.setHoveredBand(f.cycles()[0].id, true);
    BandMenu menu = f.bands.bandContextMenu();
    ASSERT_EQ(menu.rows.size(), 10u);
    EXPECT_EQ(menu.rows[0].title, "Edit Label...");
    EXPECT_EQ(menu.rows[1].title, "Convert to Cycle");
    EXPECT_EQ(menu.rows[1].icon, "play.circle");
    // The loop mode in force carries the checkmark and is disabled, so it cannot be picked again;
    // the others have no icon.
    EXPECT_EQ(menu.rows[4].title, "Forward");
    EXPECT_EQ(menu.rows[4].icon, "checkmark");
    EXPECT_TRUE(menu.rows[4].disabled);
    EXPECT_EQ(menu.rows[6].title, "Ping-Pong");
    EXPECT_FALSE(menu.rows[6].icon);
    ASSERT_EQ(menu.trailingRows.size(), 2u);
    EXPECT_EQ(menu.trailingRows[1].title, "Delete Label");
    EXPECT_TRUE(menu.trailingRows[1].isDestructive);
    // The band's opacity plays no part in the selected colour, which compares red, green and blue
    // only.
    EXPECT_EQ(menu.selectedColor, (TagColor {0.2, 0.4, 0.6}));

    menu.pickColor(std::nullopt); // no pick: nothing
    menu.pickColor(tagColorPresets[3]);
    EXPECT_EQ(f.cycles()[0].color, (CodableColor {0.75, 0.70, 0.25, 1.0}));
    menu.rows[0].action();
    EXPECT_EQ(f.bands.editingCycleId, f.cycles()[0].id);
    // Deleting leaves the view's fields alone.
    menu.trailingRows[1].action();
    EXPECT_TRUE(f.cycles().empty());
    EXPECT_TRUE(f.bands.editingCycleId);
    EXPECT_TRUE(f.bands.hoveredCycleId);
    // The hovered id is still set but its band is gone, and the menu treats that like no hover at
    // all.
    EXPECT_TRUE(f.bands.bandContextMenu().empty());
}

// ---- Drags through the controller ---------------------------------------------------

TEST(LabelBandGestures, MoveWritesLiveAndRecordsOneStep)
{
    // The other three bands lie on frame 0, so the list can be reordered while only the first
    // band's range matters.
    BandsFixture f(10, {band(2, 4, "a"), band(0, 0, "b"), band(0, 0, "c"), band(0, 0, "d")});
    const Uuid a = f.cycles()[0].id;
    const std::int64_t at = f.steps();
    const std::string before = JsonCodec<Artwork>::write(f.art()).dump();
    f.bands.moveBandChanged(a, 10, 5);
    EXPECT_EQ(f.cycles()[0].frameRange, (FrameRange {3, 5})); // 0.5 columns: one
    // The second value is the vertical movement. The moved band is still first in the list
    // afterwards, so a reorder waits for the end of the drag: 27 / 18 = 1.5 then moves it down two
    // places.
    f.bands.moveBandChanged(a, 200, 27);
    EXPECT_EQ(f.cycles()[0].frameRange, (FrameRange {7, 9}));
    EXPECT_EQ(f.steps(), at);
    f.bands.moveBandEnded();
    EXPECT_EQ(f.steps(), at + 1);
    EXPECT_EQ(f.lastStep(), "Move Label");
    EXPECT_EQ(names(f.cycles()), (std::vector<std::string> {"b", "c", "a", "d"}));
    EXPECT_FALSE(f.bands.cycleDragSnapshot);
    f.history().undo();
    // The new range and the new order belong to one step, so a single undo gives back both.
    EXPECT_EQ(JsonCodec<Artwork>::write(f.art()).dump(), before);

    // Back where it began, or within ten points vertically: still one step, no reorder.
    f.bands.moveBandChanged(a, 40, 0);
    // Both movements count from the start of the drag, so -9 returns the band to 2-4 despite the
    // 40 before it. Ten points down would round to one row, 10 / 18 = 0.56, so the controller has
    // its own threshold ahead of the reordering.
    f.bands.moveBandChanged(a, -9, 10);
    f.bands.moveBandEnded();
    EXPECT_EQ(f.lastStep(), "Move Label");
    EXPECT_EQ(names(f.cycles()), (std::vector<std::string> {"a", "b", "c", "d"}));
    EXPECT_EQ(f.cycles()[0].frameRange, (FrameRange {2, 4}));
}

TEST(LabelBandGestures, EdgesAndEndsWithoutChanges)
{
    BandsFixture f(10, {band(2, 4, "a")});
    const Uuid a = f.cycles()[0].id;
    const std::int64_t at = f.steps();
    f.bands.resizeLeftChanged(a, 200);
    EXPECT_EQ(f.cycles()[0].frameRange, (FrameRange {4, 4}));
    f.bands.resizeLeftChanged(a, -200);
    EXPECT_EQ(f.cycles()[0].frameRange, (FrameRange {0, 4}));
    f.bands.resizeEnded();
    EXPECT_EQ(f.lastStep(), "Resize Label");
    f.bands.resizeRightChanged(a, 200);
    EXPECT_EQ(f.cycles()[0].frameRange, (FrameRange {0, 9}));
    // The lower edge was already dragged to 0 by the first resize, so the upper edge can follow it
    // all the way to frame 0.
    f.bands.resizeRightChanged(a, -400);
    EXPECT_EQ(f.cycles()[0].frameRange, (FrameRange {0, 0}));
    f.bands.resizeEnded();
    // Each resize is a drag of its own with its own step, which is why the undo below goes back
    // only to 0-4.
    EXPECT_EQ(f.steps(), at + 2);
    f.history().undo();
    EXPECT_EQ(f.cycles()[0].frameRange, (FrameRange {0, 4}));

    // An end without a change records nothing; a band deleted mid-drag writes nothing.
    f.bands.resizeEnded();
    f.bands.moveBandEnded();
    EXPECT_EQ(f.steps(), at + 1);
}

TEST(LabelBandGestures, ClickStopsAndPlayButtonPlaysTheCycleRange)
{
    Cycle c = band(3, 6, "loop", CycleKind::cycle);
    c.loopMode = LoopMode::pingPong;
    BandsFixture f(10, {band(0, 1, "label"), c});
    f.playback.start(0);
    ASSERT_TRUE(f.playback.isPlaying());
    // Playback is running, but over the whole timeline, so the cycle does not count as playing.
    EXPECT_FALSE(f.bands.isCyclePlaying(f.cycles()[1]));

    // Toggling a cycle while something else plays takes the playback over and does not stop it:
    // the range, the loop mode and the current frame all change to the cycle's.
    f.bands.togglePlayCycle(c.id);
    EXPECT_TRUE(f.playback.isPlaying());
    EXPECT_EQ(f.playback.playbackRange(), (FrameRange {3, 6}));
    EXPECT_EQ(f.playback.loopMode(), LoopMode::pingPong);
    EXPECT_EQ(f.playback.currentFrame(), 3);
    EXPECT_TRUE(f.bands.isCyclePlaying(f.cycles()[1]));
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        f.env.documents.scheduler.advance(0.016);
        seen.insert(f.playback.currentFrame());
    }
    // Over 200 × 0.016 = 3.2 seconds of scheduler time the four frames of the range are reached
    // and no frame outside it is shown.
    EXPECT_EQ(seen, (std::set<int> {3, 4, 5, 6}));

    f.bands.togglePlayCycle(c.id);
    EXPECT_FALSE(f.playback.isPlaying());
    // Stopping drops the cycle's range, so the next plain start is not confined to it, but the
    // loop mode stays as the cycle set it.
    EXPECT_FALSE(f.playback.playbackRange());
    EXPECT_EQ(f.playback.loopMode(), LoopMode::pingPong);

    f.bands.togglePlayCycle(c.id);
    ASSERT_TRUE(f.playback.isPlaying());
    f.bands.bandClicked();
    EXPECT_FALSE(f.playback.isPlaying());
}

TEST(LabelBandState, MutationsAndGrowth)
{
    BandsFixture f(10, {band(0, 1, "a"), band(2, 3, "b")});
    const std::uint64_t token = f.bands.mutationToken;
    // Changes to the selection or to drawings do not concern the bands, so the token must stay the
    // same for them.
    EXPECT_FALSE(f.bands.documentMutated("selection"));
    EXPECT_FALSE(f.bands.documentMutated("drawing"));
    EXPECT_EQ(f.bands.mutationToken, token);
    EXPECT_TRUE(f.bands.documentMutated("cycles"));
    EXPECT_TRUE(f.bands.documentMutated("general"));
    EXPECT_NE(f.bands.mutationToken, token);

    EXPECT_EQ(f.bands.knownCycleCount, 2u);
    const Uuid a = f.cycles()[0].id;
    deleteCycle(*f.session, a, true);
    // A shrinking count names no band but is still remembered. Were the known count left at 2, the
    // undo below would bring the list back to 2 and no growth would be noticed.
    EXPECT_FALSE(f.bands.cycleCountChanged(f.cycles().size()));
    // Undoing the deletion of the first band renames the last one.
    f.history().undo();
    EXPECT_EQ(f.bands.cycleCountChanged(f.cycles().size()), f.cycles().back().id);
    EXPECT_EQ(f.bands.knownCycleCount, 2u);
}

// Frame deletions and moves carry the bands with them in their own step.
TEST(LabelBandFrames, DeletingFramesUnderABandShortensIt)
{
    BandsFixture f(6, {band(1, 4, "a")});
    f.timeline->deleteFrames({2, 3});
    // Of frames 1 to 4 the first and the last survive and close up, so the band covers 1-2.
    EXPECT_EQ(f.cycles()[0].frameRange, (FrameRange {1, 2}));
    f.history().undo();
    EXPECT_EQ(f.cycles()[0].frameRange, (FrameRange {1, 4}));
    // E and F go to the front; the band keeps B, C and D and takes none of them.
    f.timeline->moveFrames({4, 5}, 0);
    EXPECT_EQ(f.cycles()[0].frameRange, (FrameRange {3, 5}));
}

// A label and a cycle over the same frames, moved through the timeline's
// Move Frame command: each keeps the frames it held while they stay side by
// side, a frame dropped inside joins, a frame taken out leaves (the band
// shrinks) and no band ever reaches a frame it never held otherwise. Undo
// gives back the exact ranges, redo the new ones.
TEST(LabelBandFrames, AMoveKeepsEachBandOnTheFramesItHeld)
{
    // The target is a gap in the order before the move, from 0 in front of A to 6 behind F. Moving
    // B and C to gap 5 puts them between E and F: A D E B C F. The band keeps only D, the frame
    // that was not moved, now at 1.
    struct Case {
        const char* what;
        std::vector<int> moved;
        int target;
        std::pair<std::int64_t, std::int64_t> before, after;
        const char* order;
    };
    // Frames A B C D E F; most bands hold B, C and D.
    const Case cases[] = {
        {"middle frame to the front", {2}, 0, {1, 3}, {2, 3}, "CABDEF"},
        {"first frame to the front", {1}, 0, {1, 3}, {2, 3}, "BACDEF"},
        {"middle frame to the end", {2}, 6, {1, 3}, {1, 2}, "ABDEFC"},
        {"last frame to the end", {3}, 6, {1, 3}, {1, 2}, "ABCEFD"},
        {"a frame dropped inside joins", {5}, 2, {1, 3}, {1, 4}, "ABFCDE"},
        {"a frame dropped before the first stays out", {5}, 1, {1, 3}, {2, 4}, "AFBCDE"},
        {"a frame dropped after the last stays out", {5}, 4, {1, 3}, {1, 3}, "ABCDFE"},
        {"reordered inside, the same frames", {3}, 1, {1, 3}, {1, 3}, "ADBCEF"},
        {"frames before it move past", {0}, 4, {1, 3}, {0, 2}, "BCDAEF"},
        {"its only frame goes along", {2}, 0, {2, 2}, {0, 0}, "CABDEF"},
        {"its only frame, others moved before it", {4}, 0, {2, 2}, {3, 3}, "EABCDF"},
        {"two of its frames leave, one stays", {1, 2}, 5, {1, 3}, {1, 1}, "ADEBCF"},
        {"two frames leave from the front", {2, 3}, 0, {1, 3}, {3, 3}, "CDABEF"},
        {"all its frames together", {1, 2, 3}, 6, {1, 3}, {3, 5}, "AEFBCD"},
        {"two frames dropped inside join", {0, 4}, 2, {1, 3}, {0, 4}, "BAECDF"},
        {"frames of the list's ends to the middle", {0, 5}, 3, {0, 5}, {0, 5}, "BCAFDE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One label and one cycle over the same range show that the kind of a band makes no
        // difference to how it follows its frames.
        BandsFixture f(6,
            {band(c.before.first, c.before.second, "Label 1"),
                band(c.before.first, c.before.second, "Cycle 1", CycleKind::cycle)});
        const auto before = ranges(f.cycles());
        f.timeline->moveFrames(c.moved, c.target);
        EXPECT_EQ(f.order(), c.order);
        EXPECT_EQ(
            f.lastStep(), c.moved.size() == 1 ? "Move Frame" : "Move " + std::to_string(c.moved.size()) + " Frames");
        const decltype(before) after {c.after, c.after};
        EXPECT_EQ(ranges(f.cycles()), after);
        f.history().undo();
        EXPECT_EQ(f.order(), "ABCDEF");
        // The old range cannot be worked out from the moved one, as a band that shrank has lost
        // its link to the frame that left, so the step has to hold the ranges themselves.
        EXPECT_EQ(ranges(f.cycles()), before);
        f.history().redo();
        EXPECT_EQ(ranges(f.cycles()), after);
    }
}

} // namespace
} // namespace ferno
