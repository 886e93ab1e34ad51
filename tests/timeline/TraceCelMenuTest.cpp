/*
 * Checks the context menu of one timeline cel in two ways. The first tests build the rows from
 * plain input values and compare titles, flags and callback arguments, so they need no document.
 * The later ones build them from a live session and timeline, run a row's action and then look at
 * the artwork, the undo history and the posted notifications. There, indices are zero-based and
 * come layer first, then frame, both in the menu call and in the fixture's cel lookup.
 */
#include "TimelineTestSupport.h"

#include "commands/TraceCellCommands.h"
#include "documents/DocumentNotifications.h"
#include "timeline/TraceCelMenu.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using timelinetest::artworkBytes;
using timelinetest::TimelineFixture;

// Each row as "title", "-" for a divider and "[title]" for a caption.
std::vector<std::string> shape(const std::vector<StyledMenuRow>& rows)
{
    std::vector<std::string> out;
    for (const StyledMenuRow& r : rows) {
        if (r.kind == StyledMenuRow::Kind::divider)
            out.push_back("-");
        else if (r.kind == StyledMenuRow::Kind::caption)
            out.push_back("[" + r.title + "]");
        else
            out.push_back(r.title);
    }
    return out;
}

// The result refers into the caller's vector, so a row taken from a temporary menu is usable only
// until the end of that statement. A missing title records a failure and returns an empty static
// row, so the reference stays valid in that case too.
const StyledMenuRow& row(const std::vector<StyledMenuRow>& rows, const std::string& title)
{
    for (const StyledMenuRow& r : rows)
        if (r.title == title) return r;
    static const StyledMenuRow none;
    ADD_FAILURE() << "no row " << title;
    return none;
}

const std::vector<std::string> presets {"50ms", "80ms", "100ms", "120ms", "150ms", "200ms", "250ms", "500ms"};

std::vector<std::string> withPresets(std::vector<std::string> head)
{
    head.insert(head.end(), presets.begin(), presets.end());
    return head;
}

TEST(TraceCelMenu, SectionsFollowTheCell)
{
    TraceCelMenuInputs plain;
    plain.frameIndex = 2;
    plain.frameCount = 5;
    plain.state.frameDuration = 100;
    const std::vector<std::string> tail {"-", "Duplicate Frame", "Insert Frame After", "Delete Frame", "-",
        "[Set Duration]"};

    const auto empty = traceCelMenu(plain, {});
    // Two header rows, six tail rows and eight presets make 16; a cel without content or link adds
    // no rows of its own.
    EXPECT_EQ(empty.size(), 16u);
    std::vector<std::string> expected {"[Frame 3 (100ms)]", "-"};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(shape(empty), withPresets(expected));

    // A link without content brings the unlink row alone; Duplicate Trace and Delete Trace need a
    // cel that has content.
    TraceCelMenuInputs linkedEmpty = plain;
    linkedEmpty.state.isLinkedTrace = true;
    expected = {"[Frame 3 (100ms)]", "-", "Unlink This Trace"};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(shape(traceCelMenu(linkedEmpty, {})), withPresets(expected));

    TraceCelMenuInputs everything = plain;
    everything.hasBlockSelection = true;
    everything.clipboardHasContent = true;
    everything.state.isLinkedTrace = true;
    everything.state.hasContent = true;
    expected = {"[Frame 3 (100ms)]", "-", "[Selection]", "Copy Cells", "Cut Cells", "Clear Cells", "-",
        "Shift Left (1 frame)", "Shift Right (1 frame)", "-", "Link Traces", "-", "Paste Cells Here", "-",
        "Unlink This Trace", "Duplicate Trace", "Delete Trace"};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(shape(traceCelMenu(everything, {})), withPresets(expected));

    // A block on one row can overwrite its frames from its first cel.
    everything.blockIsOneRow = true;
    const auto oneRow = shape(traceCelMenu(everything, {}));
    const auto link = std::find(oneRow.begin(), oneRow.end(), "Link Traces");
    ASSERT_NE(link, oneRow.end());
    EXPECT_EQ(*(link + 1), "Overwrite Frames");
}

TEST(TraceCelMenu, HeaderDestructiveAndDisabledRows)
{
    EXPECT_EQ(traceCelMenuHeader(2, 5, 100), "Frame 3 (100ms)");
    EXPECT_EQ(traceCelMenuHeader(9, 5, 40), "Frame 5 (40ms)"); // held to the last frame
    EXPECT_EQ(traceCelMenuHeader(0, 1, 0), "Frame 1 (0ms)");

    TraceCelMenuInputs in;
    in.frameCount = 1;
    in.hasBlockSelection = true;
    in.state.hasContent = true;
    const auto rows = traceCelMenu(in, {});
    EXPECT_TRUE(row(rows, "Delete Frame").disabled);
    EXPECT_TRUE(row(rows, "Delete Frame").isDestructive);
    EXPECT_TRUE(row(rows, "Clear Cells").isDestructive);
    EXPECT_TRUE(row(rows, "Delete Trace").isDestructive);
    EXPECT_FALSE(row(rows, "Duplicate Trace").isDestructive);
    in.frameCount = 2;
    EXPECT_FALSE(row(traceCelMenu(in, {}), "Delete Frame").disabled);
    // These are still the rows built for one frame, since the menu made with a count of two was a
    // temporary. Captions and dividers are left out of the icon check.
    for (const StyledMenuRow& r : rows) {
        if (r.kind == StyledMenuRow::Kind::item) {
            EXPECT_EQ(r.iconSize, 11) << r.title;
        }
    }
    // Rows without their callback do nothing when chosen.
    for (const StyledMenuRow& r : rows)
        if (r.action) r.action();
}

TEST(TraceCelMenu, RowsPassTheirArguments)
{
    std::vector<std::string> calls;
    TraceCelMenuActions a;
    a.shiftCells = [&](int d) { calls.push_back("shift " + std::to_string(d)); };
    a.duplicateFrame = [&](int f) { calls.push_back("dup " + std::to_string(f)); };
    a.insertFrameAfter = [&](int f) { calls.push_back("insert " + std::to_string(f)); };
    a.deleteFrame = [&](int f) { calls.push_back("delete " + std::to_string(f)); };
    a.setDuration = [&](int f, std::int64_t ms) { calls.push_back(std::to_string(f) + "@" + std::to_string(ms)); };
    TraceCelMenuInputs in;
    // The frame callbacks get this zero-based index unchanged: 4, not the 5 that the caption
    // shows. The shift rows pass a signed step instead, -1 for left and 1 for right.
    in.frameIndex = 4;
    in.frameCount = 6;
    in.hasBlockSelection = true;
    const auto rows = traceCelMenu(in, a);
    for (const char* title :
        {"Shift Left (1 frame)", "Shift Right (1 frame)", "Duplicate Frame", "Insert Frame After", "Delete Frame",
            "50ms", "500ms"})
        row(rows, title).action();
    EXPECT_EQ(calls, (std::vector<std::string> {"shift -1", "shift 1", "dup 4", "insert 4", "delete 4", "4@50",
                         "4@500"}));
}

TEST(TraceCelMenu, DeleteTraceIsOneStepOnThisCelOnly)
{
    TimelineFixture f(3, 2);
    f.edit([](Artwork& a) {
        a.frames[1].traces[a.layers[1].id] = TimelineFixture::celWithPixel(5);
        // A partner sharing its content elsewhere stays.
        const Uuid content = Uuid::random();
        a.frames[1].traces[a.layers[0].id].traceContentID = content;
        a.frames[2].traces[a.layers[0].id].traceContentID = content;
    });
    // Taken after the set-up edit, so undo must lead back to the linked cels and not to the bare
    // fixture.
    const std::string before = artworkBytes(f.art());
    editortest::Posts mutated(f.env.center(), documentMutatedNotification);
    const auto rows = traceCelMenu(*f.session, *f.timeline, 0, 1);
    row(rows, "Delete Trace").action();
    EXPECT_EQ(f.cel(0, 1), nullptr);
    EXPECT_NE(f.cel(1, 1), nullptr);
    // The partner in frame 2 is checked for existence first because the next line reads through
    // the pointer. It keeps its content id even though the set-up gave that id to no other cel
    // than the deleted one.
    ASSERT_NE(f.cel(0, 2), nullptr);
    EXPECT_TRUE(f.cel(0, 2)->traceContentID);
    ASSERT_EQ(mutated.seen.size(), 1u);
    EXPECT_EQ(mutatedAspect(mutated.seen[0]), "layers");
    EXPECT_EQ(f.lastStep(), "Delete Trace");
    const std::string after = artworkBytes(f.art());
    f.history().undo();
    EXPECT_EQ(timelinetest::bytesDiffer(artworkBytes(f.art()), before), "");
    f.history().redo();
    EXPECT_EQ(timelinetest::bytesDiffer(artworkBytes(f.art()), after), "");

    // Nothing to delete, or out of range: no step.
    const auto steps = f.history().currentIndex();
    // Relies on the redo above having left layer 0, frame 1 empty. The other two calls use a layer
    // past the end and a negative frame.
    EXPECT_FALSE(deleteTrace(*f.session, 0, 1));
    EXPECT_FALSE(deleteTrace(*f.session, 5, 0));
    EXPECT_FALSE(deleteTrace(*f.session, 0, -1));
    EXPECT_EQ(f.history().currentIndex(), steps);
}

TEST(TraceCelMenu, UnlinkThisTraceByKindOfLink)
{
    TimelineFixture f(3);
    const Uuid sourceId = f.cel(0, 0)->id;
    f.edit([&](Artwork& a) {
        const Uuid layer = a.layers[0].id;
        for (int i : {1, 2}) {
            Trace& cel = a.frames[std::size_t(i)].traces[layer];
            cel.image = a.frames[0].traces[layer].image;
            cel.isShared = true;
            cel.sharedSourceID = sourceId;
        }
    });
    // A copy, not a pointer: the unlink changes what this place holds, and the old id and pixels
    // are still needed for comparison.
    const Trace old = *f.cel(0, 1);
    const std::string before = artworkBytes(f.art());
    editortest::Posts mutated(f.env.center(), documentMutatedNotification);

    // An old-style shared cel becomes a cel of its own with a new id; the
    // other cels sharing its source stay shared.
    unlinkThisTrace(*f.session, *f.timeline, 0, 1);
    const Trace* freed = f.cel(0, 1);
    ASSERT_NE(freed, nullptr);
    EXPECT_NE(freed->id, old.id);
    EXPECT_FALSE(freed->isShared);
    EXPECT_FALSE(freed->sharedSourceID);
    EXPECT_EQ(freed->image.pixel(0, 0), old.image.pixel(0, 0));
    EXPECT_TRUE(f.cel(0, 2)->isShared);
    EXPECT_EQ(f.cel(0, 2)->sharedSourceID, sourceId);
    ASSERT_EQ(mutated.seen.size(), 1u);
    EXPECT_EQ(mutatedAspect(mutated.seen[0]), "layers");
    EXPECT_EQ(f.lastStep(), "Unlink Trace");
    // Undoing also makes frame 1 a shared copy of frame 0 again, which matters to the last block.
    f.history().undo();
    EXPECT_EQ(timelinetest::bytesDiffer(artworkBytes(f.art()), before), "");

    // Shared and content-linked: the timeline's content unlink runs.
    f.edit([](Artwork& a) { a.frames[2].traces[a.layers[0].id].traceContentID = Uuid::random(); });
    // The content unlink keeps the cel's own id, whereas the shared path above gave the freed cel
    // a new one; comparing ids shows which of the two ran.
    const Uuid keptId = f.cel(0, 2)->id;
    unlinkThisTrace(*f.session, *f.timeline, 0, 2);
    EXPECT_FALSE(f.cel(0, 2)->traceContentID);
    EXPECT_EQ(f.cel(0, 2)->id, keptId);

    // A cel with no link, a missing cel and bad indices: nothing.
    const auto steps = f.history().currentIndex();
    // Frame 0's cel is the source that frame 1 points to, yet it carries no link of its own, so
    // there is nothing to unlink from this end.
    unlinkThisTrace(*f.session, *f.timeline, 0, 0);
    unlinkThisTrace(*f.session, *f.timeline, 3, 0);
    unlinkThisTrace(*f.session, *f.timeline, 0, 7);
    EXPECT_EQ(f.history().currentIndex(), steps);
}

TEST(TraceCelMenu, BlockRowsRunTheTimeline)
{
    TimelineFixture f(4, 2);
    // One layer, frames 1 to 3. The menu is opened on frame 2, yet the overwrite copies from frame
    // 1, the block's first cel.
    f.timeline->selectCels({{0, 1}, {0, 2}, {0, 3}});
    auto rows = traceCelMenu(*f.session, *f.timeline, 0, 2);
    const auto titles = shape(rows);
    ASSERT_EQ(std::count(titles.begin(), titles.end(), "Overwrite Frames"), 1);
    row(rows, "Overwrite Frames").action();
    EXPECT_EQ(f.lastStep(), "Overwrite Frames");
    EXPECT_EQ(f.cel(0, 3)->image.pixel(1, 0), f.cel(0, 1)->image.pixel(1, 0));
    EXPECT_EQ(f.cel(0, 2)->image.pixel(1, 0), f.cel(0, 1)->image.pixel(1, 0));
    // Frame 0 lies outside the block and must keep its own picture. The difference also shows that
    // this pixel varies between frames, without which the two equalities above would say little.
    EXPECT_NE(f.cel(0, 0)->image.pixel(1, 0), f.cel(0, 1)->image.pixel(1, 0));

    // Two rows: no overwrite; a cel outside the block sees no block rows.
    f.timeline->selectCels({{0, 1}, {1, 1}});
    const auto twoRows = shape(traceCelMenu(*f.session, *f.timeline, 0, 1));
    EXPECT_EQ(std::count(twoRows.begin(), twoRows.end(), "Overwrite Frames"), 0);
    EXPECT_EQ(std::count(twoRows.begin(), twoRows.end(), "Copy Cells"), 1);
    const auto outside = shape(traceCelMenu(*f.session, *f.timeline, 0, 3));
    EXPECT_EQ(std::count(outside.begin(), outside.end(), "Copy Cells"), 0);

    // The rows act on the frame they were built for, so a menu for frame 0 is made before its
    // duration is set.
    rows = traceCelMenu(*f.session, *f.timeline, 0, 0);
    row(rows, "120ms").action();
    EXPECT_EQ(f.art().frames[0].duration, 120);
    row(rows, "Insert Frame After").action();
    EXPECT_EQ(f.art().frames.size(), 5u);
}

} // namespace
} // namespace ferno
