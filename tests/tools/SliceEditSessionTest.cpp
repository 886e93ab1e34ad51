/*
 * Tests a session that edits the slices of a document while grouping quick edits into one undo
 * step. Each edit is written at once through the write port, but its step is held until the edits
 * pause, and is recorded early when a stroke, a tool switch, an undo or the session's end comes
 * first. Time is driven by hand through the harness's main queue, so the pause can be measured
 * exactly. The value rules for names, bounds, centre and pivot are also checked as static
 * functions.
 */
#include "tools/SliceEditSession.h"

#include "history/HistoryManager.h"
#include "support/tools/ToolHarness.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using Component = SliceEditSession::Component;
using testing::ToolHarness;

Slice makeSlice(Rect bounds, std::string name = "a")
{
    Slice s;
    s.name = std::move(name);
    s.bounds = bounds;
    return s;
}

// A 32 x 32 document with one slice (10, 4, 8, 8), selected, whose "Edit
// Slice" steps restore the slice list alone.
struct SliceFixture {
    // Declaration order matters: the tools point at the harness's settings and queue, and the
    // session uses the tools. Destruction runs in reverse, so the session can still record its
    // held step. The ports capture this, so the fixture must stay where it was built.
    ToolHarness h {Artwork::make(32, 32)};
    ToolManager tools {ToolManager::Services {&h.settings(), &h.mainQueue()}};
    // Counts edits by the session alone; undo and redo put the list back without passing through
    // the write port.
    int writes = 0;
    std::unique_ptr<SliceEditSession> session;

    SliceFixture()
    {
        tools.historyManager = &h.history();
        h.artwork().slices = {makeSlice({{10, 4}, {8, 8}})};
        // The selection is kept as an id, so the slice has to be in the document before its id can
        // be taken.
        tools.sliceTool.selectedSliceID = h.artwork().slices[0].id;
        session = std::make_unique<SliceEditSession>(tools, h.mainQueue(), ports());
    }

    SliceDocumentPorts ports()
    {
        // The closures below copy this helper instead of referring to it, because they outlive the
        // call to ports().
        const auto put = [this](SliceList s) { h.artwork().slices = std::move(s); };
        return {
            [this]() -> const Artwork& { return h.artwork(); },
            [this, put](SliceList s) {
                ++writes;
                put(std::move(s));
            },
            [this, put](SliceList before, SliceList after) {
                // Both lists are copied into the step, so undo replaces the slices and touches
                // nothing else. That is what lets pixels drawn between two edits survive.
                h.history().record(
                    "Edit Slice", "square.dashed", HistoryActionCategory::layerOperation, std::nullopt, std::nullopt,
                    [put, before] { put(before); }, [put, after] { put(after); });
            },
        };
    }

    // Fetch it again after an edit, since each write replaces the whole list and an older
    // reference may dangle.
    const Slice& slice() { return h.artwork().slices.items().at(0); }
    std::vector<std::string> steps()
    {
        std::vector<std::string> names;
        for (const auto& e : h.history().entries()) names.push_back(e.actionName);
        return names;
    }
    // A pencil dot with its own step, restoring the pixel alone.
    void strokeDot()
    {
        h.artwork().setPixel(0, 1, 1, {255, 0, 0, 255});
        // Recorded after the pixel is written, the way a finished stroke would be. Recording it
        // also makes the session record its own held step first.
        h.history().record(
            "Pencil", "pencil", HistoryActionCategory::pixelChange, std::nullopt, std::nullopt,
            [this] {
                h.artwork().setPixel(0, 1, 1, {0, 0, 0, 0});
            },
            [this] {
                h.artwork().setPixel(0, 1, 1, {255, 0, 0, 255});
            });
    }
    // Row 1, column 1 of a 32-pixel row at 4 bytes each; byte 3 of the pixel is alpha.
    std::uint8_t dotAlpha() { return h.artwork().activeCelImage(0)->pixels()[(32 + 1) * 4 + 3]; }
};

TEST(SliceEditSession, SelectedSliceFollowsTheToolsIdInTheDocument)
{
    SliceFixture f;
    EXPECT_EQ(f.session->selectedSliceIndex(), std::optional<std::size_t>(0));
    // The tool may hold an id whose slice is gone, so the index is looked up in the document and
    // comes back empty.
    f.tools.sliceTool.selectedSliceID = Uuid::random(); // an id no slice has
    EXPECT_FALSE(f.session->selectedSliceIndex());
    f.tools.sliceTool.selectedSliceID.reset();
    EXPECT_FALSE(f.session->selectedSliceIndex());
    EXPECT_EQ(SliceEditSession::hint, "Drag to create a slice, click to select one");
}

TEST(SliceEditSession, NameKeepsTheFirst64UserPerceivedCharacters)
{
    EXPECT_EQ(SliceEditSession::limitedName(std::string(70, 'n')), std::string(64, 'n'));
    EXPECT_EQ(SliceEditSession::limitedName("short"), "short");
    // "e" + combining acute is one character: 64 of them are kept whole.
    std::string accented;
    // Each character is 3 bytes and 2 code points. Counting either would keep fewer than 64
    // characters, and counting bytes could cut one apart.
    for (int i = 0; i < 70; ++i) accented += "e\xCC\x81";
    std::string expected;
    for (int i = 0; i < 64; ++i) expected += "e\xCC\x81";
    EXPECT_EQ(SliceEditSession::limitedName(accented), expected);
}

TEST(SliceEditSession, BoundsAreRoundedHalfAwayAndClampedPositionFirst)
{
    struct Row {
        Component component;
        double value;
        Rect expected;
    };
    const Rect start {{10, 4}, {8, 8}};
    // Halves go away from zero, so 2.5 becomes 3 where rounding to even would give 2. For width 40
    // the position is clamped first: 32 - 40 is below 0, so x becomes 0, and then the width can
    // fill all 32 pixels. Clamping the width first would have kept x at 10 and stopped it at 22.
    const Row rows[] = {
        {Component::x, 30, {{24, 4}, {8, 8}}}, // held at W - w
        {Component::width, 40, {{0, 4}, {32, 8}}}, // x clamped with the unclamped width, then the width
        {Component::x, 10.5, {{11, 4}, {8, 8}}},
        {Component::x, -3, {{0, 4}, {8, 8}}},
        {Component::y, 2.5, {{10, 3}, {8, 8}}},
        {Component::height, 6.49, {{10, 4}, {8, 6}}},
        {Component::height, 100, {{10, 0}, {8, 32}}},
    };
    for (const Row& r : rows) {
        const Rect got = SliceEditSession::boundsWith(start, r.component, r.value, 32, 32);
        EXPECT_EQ(got.origin.x, r.expected.origin.x) << int(r.component) << " " << r.value;
        EXPECT_EQ(got.origin.y, r.expected.origin.y) << int(r.component) << " " << r.value;
        EXPECT_EQ(got.size.width, r.expected.size.width) << int(r.component) << " " << r.value;
        EXPECT_EQ(got.size.height, r.expected.size.height) << int(r.component) << " " << r.value;
    }
    // Through the session: stored, and a field without a slice does nothing.
    SliceFixture f;
    f.session->setBoundsValue(0, Component::x, 30);
    EXPECT_EQ(f.slice().bounds.origin.x, 24);
    f.session->setBoundsValue(std::nullopt, Component::x, 3);
    // NaN has no place in a clamp, so the edit is dropped before it reaches the document.
    f.session->setBoundsValue(0, Component::x, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(f.slice().bounds.origin.x, 24);
    // Only the first of the three calls got as far as the write port.
    EXPECT_EQ(f.writes, 1);
}

TEST(SliceEditSession, NineSliceCentreAndPivot)
{
    struct Row {
        Rect bounds;
        Rect center;
        Point pivot;
    };
    const Row rows[] = {
        {{{0, 0}, {30, 12}}, {{10, 4}, {10, 4}}, {15, 6}},
        {{{5, 5}, {2, 2}}, {{6, 6}, {0, 0}}, {6, 6}}, // inset 1 each side: an empty centre
        {{{5, 5}, {1, 1}}, {{6, 6}, {0, 0}}, {5, 5}}, // never negative
        {{{3, 5}, {10, 7}}, {{6, 7}, {4, 3}}, {8, 8}},
    };
    for (const Row& r : rows) {
        // The inset is a third of each side, rounded down but at least 1. For (3, 5, 10, 7) that
        // is 3 and 2, so the centre starts at (6, 7) and measures 10 - 6 by 7 - 4. A side of 1
        // would give -1 and is held at 0.
        const Rect c = SliceEditSession::nineSliceCenter(r.bounds);
        EXPECT_EQ(c.origin.x, r.center.origin.x);
        EXPECT_EQ(c.origin.y, r.center.origin.y);
        EXPECT_EQ(c.size.width, r.center.size.width) << r.bounds.size.width;
        EXPECT_EQ(c.size.height, r.center.size.height) << r.bounds.size.height;
        // The origin plus half of each side, rounded down: 5 + 7 / 2 gives 8.
        const Point p = SliceEditSession::pivotFor(r.bounds);
        EXPECT_EQ(p.x, r.pivot.x);
        EXPECT_EQ(p.y, r.pivot.y);
    }
    SliceFixture f;
    f.session->toggleNineSliceCenter(0);
    f.session->togglePivot(0);
    ASSERT_TRUE(f.slice().center && f.slice().pivot);
    // The slice starts at 10 and is 8 wide, so its middle is 14.
    EXPECT_EQ(f.slice().pivot->x, 14);
    // A second toggle removes the value instead of computing it again.
    f.session->toggleNineSliceCenter(0);
    f.session->togglePivot(0);
    EXPECT_FALSE(f.slice().center || f.slice().pivot);
}

TEST(SliceEditSession, ABurstIsOneStepAfterItsLastEdit)
{
    SliceFixture f;
    const std::string before = f.slice().name;
    f.session->renameSlice(0, "h");
    f.h.mainQueue().advance(0.3);
    f.session->renameSlice(0, "he");
    // Each edit restarts the wait. The edits fall at 0, 0.3 and 0.6 seconds, so a timer still
    // running from the first would have fired before the check at 1.39.
    f.h.mainQueue().advance(0.3);
    f.session->renameSlice(0, "hey");
    EXPECT_EQ(f.slice().name, "hey"); // written at once
    f.h.mainQueue().advance(0.79);
    EXPECT_TRUE(f.steps().empty());
    // Now 0.81 seconds after the last edit, against 0.79 before: the wait ends between the two.
    f.h.mainQueue().advance(0.02);
    EXPECT_EQ(f.steps(), std::vector<std::string> {"Edit Slice"});
    EXPECT_FALSE(f.session->hasHeldStep());
    f.h.history().undo();
    // One undo goes back past "h" and "he" to the name from before the burst.
    EXPECT_EQ(f.slice().name, before);
    f.h.history().redo();
    EXPECT_EQ(f.slice().name, "hey");
    // An index that is no longer valid changes nothing and holds nothing.
    f.session->renameSlice(5, "x");
    EXPECT_FALSE(f.session->hasHeldStep());
}

TEST(SliceEditSession, AStrokeInsideTheWindowKeepsItsPlaceAndSurvivesUndo)
{
    SliceFixture f;
    f.session->renameSlice(0, "first");
    f.h.mainQueue().advance(0.3);
    f.strokeDot(); // the held step lands before the stroke
    f.h.mainQueue().advance(0.1);
    // A new burst begins here, since the stroke ended the first. Its starting list already holds
    // the name "first", which is why undoing it moves only x back.
    f.session->setBoundsValue(0, Component::x, 2);
    f.h.mainQueue().advance(0.8);
    EXPECT_EQ(f.steps(), (std::vector<std::string> {"Edit Slice", "Pencil", "Edit Slice"}));
    f.h.history().undo();
    EXPECT_EQ(f.slice().bounds.origin.x, 10);
    EXPECT_EQ(f.slice().name, "first");
    // The dot was drawn before the second burst, and undoing slices leaves pixels alone.
    EXPECT_EQ(f.dotAlpha(), 255);
    f.h.history().undo();
    EXPECT_EQ(f.dotAlpha(), 0);
    EXPECT_EQ(f.slice().name, "first");
}

TEST(SliceEditSession, AHeldStepIsRecordedOnSwitchUndoAndClose)
{
    {
        SliceFixture f;
        f.session->togglePivot(0);
        f.h.mainQueue().advance(0.3);
        f.tools.setCurrentTool(f.tools.pencilTool);
        EXPECT_EQ(f.steps(), std::vector<std::string> {"Edit Slice"});
        f.h.mainQueue().advance(1);
        // The timer of the held step must not record it a second time after the switch already
        // did.
        EXPECT_EQ(f.steps().size(), 1u);
    }
    {
        SliceFixture f;
        f.session->togglePivot(0);
        f.h.history().undo(); // records, then undoes the step just recorded
        EXPECT_FALSE(f.slice().pivot);
        // A step to redo proves the toggle was recorded first; otherwise the undo would have had
        // nothing to take back.
        EXPECT_TRUE(f.h.history().canRedo());
    }
    {
        SliceFixture f;
        f.session->renameSlice(0, "b");
        f.session.reset(); // the row closes
        EXPECT_EQ(f.steps(), std::vector<std::string> {"Edit Slice"});
        // A timer left behind would call into the destroyed session here.
        f.h.mainQueue().advance(1); // its timer is gone with it
    }
    {
        // Without a history the edits stay and nothing is recorded.
        SliceFixture f;
        // Taken away after the session was built, so the session has to look the history up when
        // it records and cope with finding none.
        f.tools.historyManager = nullptr;
        f.session->renameSlice(0, "b");
        f.h.mainQueue().advance(1);
        EXPECT_TRUE(f.steps().empty());
        EXPECT_EQ(f.slice().name, "b");
    }
}

} // namespace
} // namespace ferno
