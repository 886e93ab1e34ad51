// Strokes on a layer whose cels were linked, auto-linked, unlinked and
// deleted through the timeline's own commands: a stroke reaches exactly the
// frames that share the picture, the timeline shows those frames as linked
// and no other, undo puts every frame back, and a saved file keeps the links.

#include "TimelineTestSupport.h"

#include "../editor/DocumentCanvasHost.h"

#include "commands/CelBlockCommands.h"
#include "commands/FrameCommands.h"
#include "commands/TimelineToolbarCommands.h"
#include "commands/TraceCellCommands.h"
#include "documents/CommandNames.h"
#include "timeline/LinkedCelRuns.h"
#include "timeline/TraceCelMenu.h"
#include "timeline/TraceCellAppearance.h"
#include "timeline/TraceCellState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ferno {
namespace {

using timelinetest::TimelineFixture;

constexpr PixelColor kInk {20, 30, 200, 255};
constexpr PixelColor kProbe {1, 2, 3, 255};
constexpr int kProbeX = 7;
constexpr int kProbeY = 7;

// Every frame's picture of layer 0, as packed pixels; none where the frame
// has no cel or a cel with nothing in it (the cel a stroke makes stays when
// the stroke is undone).
using Pictures = std::vector<std::optional<std::vector<std::uint32_t>>>;

Pictures picturesOf(const Artwork& art)
{
    Pictures out;
    for (const Frame& frame : art.frames) {
        const Trace* cel = frame.trace(art.layers[0].id);
        std::vector<std::uint32_t> pixels;
        bool seen = false;
        for (int y = 0; cel && y < cel->image.height(); ++y)
            for (int x = 0; x < cel->image.width(); ++x) {
                pixels.push_back(cel->image.pixelColor(x, y).packed());
                seen = seen || pixels.back() != 0;
            }
        out.emplace_back(seen ? std::optional(std::move(pixels)) : std::nullopt);
    }
    return out;
}

PixelColor pixelIn(const Artwork& art, int frame, int x, int y)
{
    const Trace* cel = art.frames[std::size_t(frame)].trace(art.layers[0].id);
    return cel ? cel->image.pixelColor(x, y) : PixelColor {};
}

// The frames a pixel written in each frame really reaches, found by writing
// one into a copy of the artwork.
std::vector<std::set<int>> reallyShared(const Artwork& art)
{
    std::vector<std::set<int>> out(art.frames.size());
    for (std::size_t f = 0; f < art.frames.size(); ++f) {
        if (!art.frames[f].trace(art.layers[0].id)) continue;
        Artwork probe = art;
        probe.activeFrameIndex = int(f);
        probe.setPixel(0, kProbeX, kProbeY, kProbe);
        for (std::size_t g = 0; g < art.frames.size(); ++g)
            if (g != f && pixelIn(probe, int(g), kProbeX, kProbeY) == kProbe) out[f].insert(int(g));
    }
    return out;
}

// What the timeline shows agrees with what is shared: a cel banded to its
// neighbour shares with it, and a cel marked linked shares with some frame.
void expectTimelineShowsTheLinks(const Artwork& art, const std::string& when)
{
    const auto shared = reallyShared(art);
    const int n = int(art.frames.size());
    for (int f = 0; f < n; ++f) {
        const TraceCellState state = traceCellState(art, 0, f);
        EXPECT_EQ(state.isLinkedToNext, shared[std::size_t(f)].count(f + 1) != 0) << when << ", frame " << f + 1;
        EXPECT_EQ(state.isLinkedToPrevious, shared[std::size_t(f)].count(f - 1) != 0) << when << ", frame " << f + 1;
        const bool shown = state.isLinkedTrace || state.isLinkedToNext || state.isLinkedToPrevious;
        if (shown) {
            EXPECT_FALSE(shared[std::size_t(f)].empty()) << when << ": frame " << f + 1 << " shows as linked";
        }
    }

    // What the row draws: its band is the stretches of neighbours that
    // really share (at least two frames), and a cel with a picture outside
    // them has a mark of its own.
    std::vector<FrameRun> expected;
    for (int f = 0; f + 1 < n; ++f) {
        if (!shared[std::size_t(f)].count(f + 1)) continue;
        if (!expected.empty() && expected.back().last == f)
            expected.back().last = f + 1;
        else
            expected.push_back({f, f + 1});
    }
    const LinkBand band = linkBand(art, 0);
    if (!band.wholeRow) EXPECT_EQ(band.runs, expected) << when << ": the band";
    if (band.wholeRow) EXPECT_TRUE(expected.empty()) << when << ": an outline over a row that shares";
    for (int f = 0; f < n; ++f) {
        const bool banded = !band.wholeRow && std::any_of(band.runs.begin(), band.runs.end(), [f](const FrameRun& r) {
            return f >= r.first && f <= r.last;
        });
        TraceCellInputs cell;
        cell.state = traceCellState(art, 0, f);
        cell.isActiveFrame = f == art.activeFrameIndex;
        cell.isActiveLayer = true;
        if (cell.state.hasContent && !banded) {
            EXPECT_FALSE(traceCellAppearance(cell, 10).mark.empty())
                << when << ": frame " << f + 1 << " has a picture and no mark";
        }
    }
}

// The fixture's session with its canvas, as a person drives both: clicks
// on timeline cells, the row's buttons, the cel menu, a pencil on the
// canvas. Every step's pictures are kept so undo can be checked back to
// the start.
struct LinkedStrokes {
    TimelineFixture f;
    editortest::DocumentCanvas canvas;
    std::vector<Pictures> steps;

    explicit LinkedStrokes(int frames)
        : f(frames)
        , canvas(f.env, *f.session)
    {
        registerFrameCommands(f.env.routes);
        f.env.focused = f.session->id();
        ToolManager& tools = f.session->toolManager();
        tools.setCurrentTool(tools.pencilTool);
        tools.setForegroundColor(kInk);
        steps.push_back(picturesOf(f.art()));
    }
    const Artwork& art() const { return f.art(); }
    void click(int frame) { f.timeline->selectTraceCell(0, frame, ModifierFlags {}); }
    void recorded()
    {
        f.env.documents.scheduler.advance(0);
        steps.push_back(picturesOf(f.art()));
        expectTimelineShowsTheLinks(f.art(), "after step " + std::to_string(steps.size() - 1));
    }
    void autoLink()
    {
        f.timeline->toggleAutoLink(0);
        recorded();
    }
    void linkRow()
    {
        f.timeline->toggleLinkFromRow(0);
        recorded();
    }
    void dot(int x, int y)
    {
        CanvasInput& input = canvas.input;
        input.mouseDown(editortest::pointerAt(x + 0.5, y + 0.5));
        input.mouseUp(editortest::pointerAt(x + 0.5, y + 0.5));
        recorded();
    }
    void menu(int frame, const std::string& title)
    {
        for (const StyledMenuRow& row : traceCelMenu(*f.session, *f.timeline, 0, frame))
            if (row.title == title && row.action) {
                row.action();
                recorded();
                return;
            }
        ADD_FAILURE() << "frame " << frame + 1 << " has no \"" << title << "\"";
    }
    void newFrame()
    {
        f.env.center().post(std::string(command::addFrame));
        recorded();
    }
    void unlinkSelected()
    {
        ASSERT_TRUE(unlinkSelectedTraces(*f.session));
        recorded();
    }

    // Each undo brings back the pictures of the step before, down to the
    // start; redo goes forward again (up to step `redoTo`).
    void expectUndoWalksBack(std::optional<std::size_t> redoTo = std::nullopt)
    {
        for (std::size_t s = steps.size() - 1; s > 0; --s) {
            f.history().undo();
            EXPECT_EQ(picturesOf(f.art()), steps[s - 1]) << "undo of step " << s;
        }
        for (std::size_t s = 1; s <= redoTo.value_or(steps.size() - 1); ++s) {
            f.history().redo();
            EXPECT_EQ(picturesOf(f.art()), steps[s]) << "redo of step " << s;
        }
    }

    // Saved and opened again: the same cels, ties and pictures, sharing the
    // same way.
    void expectSaveKeepsTheLinks(const std::string& name)
    {
        const auto path = f.env.documents.file(name);
        f.session->document().writeAs(path);
        ASSERT_FALSE(f.session->document().isDirty());
        auto reopened = f.env.documents.makeState();
        reopened->load(path);
        f.env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        const Artwork& back = reopened->shownArtwork();
        ASSERT_EQ(back.frames.size(), art().frames.size());
        EXPECT_EQ(picturesOf(back), picturesOf(art()));
        for (std::size_t fr = 0; fr < back.frames.size(); ++fr) {
            const Trace* a = art().frames[fr].trace(art().layers[0].id);
            const Trace* b = back.frames[fr].trace(back.layers[0].id);
            ASSERT_EQ(a == nullptr, b == nullptr) << "frame " << fr + 1;
            if (!a) continue;
            EXPECT_EQ(a->id, b->id) << "frame " << fr + 1;
            EXPECT_EQ(a->isShared, b->isShared) << "frame " << fr + 1;
            EXPECT_EQ(a->sharedSourceID, b->sharedSourceID) << "frame " << fr + 1;
            EXPECT_EQ(a->traceContentID, b->traceContentID) << "frame " << fr + 1;
        }
        EXPECT_EQ(back.layers[0].isLinked, art().layers[0].isLinked);
        EXPECT_EQ(back.layers[0].isAutoLink, art().layers[0].isAutoLink);
        EXPECT_EQ(reallyShared(back), reallyShared(art()));
    }
};

// Auto-link on and off again, drawing while it is off, then on again from a
// later frame: a stroke in the first frame stays there, and a stroke in the
// later frame reaches only the frames after the new start.
TEST(LinkedCelStrokes, AutoLinkTurnedOffAndOnAgainNeverWritesIntoAFrameBeforeItsStart)
{
    struct Case {
        const char* name;
        int frames;
        int offAt; // the frame (0-based) where Auto-link is turned off
        int drawAt; // drawn while off
        int onAgainAt; // turned on again here
    };
    const Case cases[] {
        {"off in frame 2, on again in the last frame", 3, 1, 1, 2},
        {"off in frame 3, on again in frame 3", 4, 2, 1, 2},
        {"off in frame 2, on again in frame 2", 4, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkedStrokes s(c.frames);
        s.click(0);
        s.autoLink();
        for (int fr = 1; fr < c.frames; ++fr)
            ASSERT_EQ(s.art().frames[std::size_t(fr)].trace(s.art().layers[0].id)->sharedSourceID,
                s.art().frames[0].trace(s.art().layers[0].id)->id);
        s.click(c.offAt);
        s.autoLink();
        ASSERT_FALSE(s.art().layers[0].isAutoLink);
        s.click(c.drawAt);
        s.dot(3, 3);
        EXPECT_EQ(reallyShared(s.art()), std::vector<std::set<int>>(std::size_t(c.frames)))
            << "with Auto-link off nothing is shared";
        s.click(c.onAgainAt);
        s.autoLink();
        ASSERT_TRUE(s.art().layers[0].isAutoLink);

        // A dot in the first frame stays there.
        s.click(0);
        const Pictures before = picturesOf(s.art());
        s.dot(5, 5);
        const Pictures after = picturesOf(s.art());
        for (int fr = 1; fr < c.frames; ++fr)
            EXPECT_EQ(after[std::size_t(fr)], before[std::size_t(fr)]) << "frame " << fr + 1;
        EXPECT_EQ(pixelIn(s.art(), 0, 5, 5), kInk);
        EXPECT_EQ(pixelIn(s.art(), c.drawAt, 3, 3), kInk) << "the drawing made while off is kept";

        // A dot in the new start reaches the frames after it only.
        s.click(c.onAgainAt);
        s.dot(6, 2);
        for (int fr = 0; fr < c.frames; ++fr)
            EXPECT_EQ(pixelIn(s.art(), fr, 6, 2) == kInk, fr >= c.onAgainAt) << "frame " << fr + 1;

        s.expectSaveKeepsTheLinks("autolink.frn");
        s.expectUndoWalksBack();
    }
}

// Frames 1 to 3 linked, then Auto-Link from frame 3: frame 3 starts the
// group its copies share and leaves its link to frames 1 and 2, so a dot
// there reaches frame 4 and not the frames before it.
TEST(LinkedCelStrokes, AutoLinkFromALinkedCelSharesWithItsCopiesOnly)
{
    LinkedStrokes s(4);
    s.click(0);
    s.dot(1, 1);
    s.f.timeline->selectCels({{0, 0}, {0, 1}, {0, 2}});
    s.f.timeline->linkSelectedTraces();
    s.recorded();
    ASSERT_EQ(pixelIn(s.art(), 2, 1, 1), kInk);
    s.click(2);
    s.autoLink();
    s.dot(4, 4);
    for (int fr = 0; fr < 4; ++fr)
        EXPECT_EQ(pixelIn(s.art(), fr, 4, 4) == kInk, fr >= 2) << "frame " << fr + 1;
    s.expectSaveKeepsTheLinks("autolink-linked.frn");
    s.expectUndoWalksBack();
}

// Auto-Link from frame 2 (frames 3 and 4 its shared copies), then frames 1
// and 2 linked: frame 2 takes frame 1's picture, and its copies keep the one
// they showed as their own. A stroke on a copy reaches neither the link nor
// the other copy, and undo gives each cel its picture and its ties back.
TEST(LinkedCelStrokes, LinkingAnAutoLinkSourceLetsItsCopiesGoWithTheirPictures)
{
    LinkedStrokes s(4);
    s.click(1);
    s.dot(2, 2);
    s.autoLink();
    ASSERT_EQ(pixelIn(s.art(), 3, 2, 2), kInk);
    s.f.timeline->selectCels({{0, 0}, {0, 1}});
    s.f.timeline->linkSelectedTraces();
    s.recorded();
    EXPECT_NE(pixelIn(s.art(), 1, 2, 2), kInk); // frame 1's empty picture
    EXPECT_EQ(pixelIn(s.art(), 2, 2, 2), kInk);
    EXPECT_EQ(pixelIn(s.art(), 3, 2, 2), kInk);
    s.click(2);
    s.dot(5, 5);
    for (int fr = 0; fr < 4; ++fr)
        EXPECT_EQ(pixelIn(s.art(), fr, 5, 5) == kInk, fr == 2) << "frame " << fr + 1;
    s.expectSaveKeepsTheLinks("autolink-source-linked.frn");
    s.expectUndoWalksBack();
}

// Auto-Link from frame 1, frames 2 and 3 linked, a dot on frame 1 (it
// reaches frame 4), then a new frame after frame 1: a copy of frame 2's
// linked cel, which joins that link. A stroke on the copy reaches the link
// and no other frame: tied through the linked cel to frame 1, it once wrote
// its picture over frames 1 and 5.
TEST(LinkedCelStrokes, ANewFrameCopiedFromALinkedCelJoinsItsLink)
{
    LinkedStrokes s(4);
    s.click(0);
    s.autoLink();
    s.f.timeline->selectCels({{0, 1}, {0, 2}});
    s.f.timeline->linkSelectedTraces();
    s.recorded();
    s.click(0);
    s.dot(1, 1);
    ASSERT_EQ(pixelIn(s.art(), 3, 1, 1), kInk);
    s.newFrame();
    ASSERT_EQ(s.art().frames.size(), 5u);
    s.click(1);
    s.dot(5, 5);
    for (int fr = 0; fr < 5; ++fr) {
        EXPECT_EQ(pixelIn(s.art(), fr, 5, 5) == kInk, fr >= 1 && fr <= 3) << "frame " << fr + 1;
        EXPECT_EQ(pixelIn(s.art(), fr, 1, 1) == kInk, fr == 0 || fr == 4) << "frame " << fr + 1;
    }
    s.expectSaveKeepsTheLinks("copy-of-linked.frn");
    s.expectUndoWalksBack();
}

// Linked layer, a new frame copied from frame 3, frame 3 unlinked: frame 4
// stays linked to the rest of the layer, not to frame 3.
TEST(LinkedCelStrokes, UnlinkingAMiddleCopyKeepsTheCopiesMadeFromItLinked)
{
    LinkedStrokes s(3);
    s.linkRow();
    s.click(2);
    s.newFrame();
    ASSERT_EQ(s.art().frames.size(), 4u);
    const Uuid third = s.art().frames[2].trace(s.art().layers[0].id)->id;
    ASSERT_EQ(s.art().frames[3].trace(s.art().layers[0].id)->sharedSourceID, third) << "a copy of frame 3";
    s.menu(2, "Unlink This Trace");
    s.click(0);
    const Pictures before = picturesOf(s.art());
    s.dot(4, 4);
    for (int fr = 0; fr < 4; ++fr) EXPECT_EQ(pixelIn(s.art(), fr, 4, 4) == kInk, fr != 2) << "frame " << fr + 1;
    EXPECT_EQ(picturesOf(s.art())[2], before[2]);

    // Drawn on frame 4, the stroke reaches frames 1 and 2 as well.
    s.click(3);
    s.dot(1, 5);
    for (int fr = 0; fr < 4; ++fr) EXPECT_EQ(pixelIn(s.art(), fr, 1, 5) == kInk, fr != 2) << "frame " << fr + 1;

    // The same through the toolbar's Unlink Traces on a selected middle copy.
    LinkedStrokes t(3);
    t.linkRow();
    t.click(2);
    t.newFrame();
    t.click(2);
    t.unlinkSelected();
    t.click(0);
    t.dot(4, 4);
    for (int fr = 0; fr < 4; ++fr) EXPECT_EQ(pixelIn(t.art(), fr, 4, 4) == kInk, fr != 2) << "frame " << fr + 1;

    // Deleting the middle copy's cel: the copy made from it stays linked.
    LinkedStrokes d(3);
    d.linkRow();
    d.click(2);
    d.newFrame();
    d.menu(2, "Delete Trace");
    d.click(0);
    d.dot(4, 4);
    for (const int fr : {0, 1, 3}) EXPECT_EQ(pixelIn(d.art(), fr, 4, 4), kInk) << "frame " << fr + 1;

    s.expectSaveKeepsTheLinks("middle.frn");
    s.expectUndoWalksBack();
    t.expectUndoWalksBack();
    d.expectUndoWalksBack();
}

// Frames added and copied on a linked and an auto-linked layer: the row's
// band covers exactly the frames that share one picture, and a cel made
// separate keeps a mark of its own.
TEST(LinkedCelStrokes, TheBandFollowsNewAndDuplicatedFramesAndAnUnlinkedCelKeepsItsMark)
{
    // Auto-link over frames 1-3, a new frame after frame 1 or 3 (a copy of
    // a copy), frame 2 duplicated: all five share one picture and one band.
    for (const int newAfter : {0, 2}) {
        SCOPED_TRACE("new frame after frame " + std::to_string(newAfter + 1));
        LinkedStrokes a(3);
        a.click(0);
        a.autoLink();
        a.click(newAfter);
        a.newFrame();
        ASSERT_EQ(a.art().frames.size(), 4u);
        a.click(1);
        a.f.env.center().post(std::string(command::duplicateFrame));
        a.recorded();
        ASSERT_EQ(a.art().frames.size(), 5u);
        a.click(0);
        a.dot(2, 2);
        for (int fr = 0; fr < 5; ++fr) EXPECT_EQ(pixelIn(a.art(), fr, 2, 2), kInk) << "frame " << fr + 1;
        EXPECT_EQ(linkBand(a.art(), 0).runs, (std::vector<FrameRun> {{0, 4}}));
        a.expectSaveKeepsTheLinks("autolink-copies.frn");
        a.expectUndoWalksBack();
    }

    // Linked layer, a new frame, frame 3 unlinked and drawn on: frame 3 has
    // its own mark; frame 4 (a copy of frames 1-2 that is not beside them)
    // has a mark beside its link glyph.
    LinkedStrokes b(3);
    b.linkRow();
    b.click(2);
    b.newFrame();
    b.menu(2, "Unlink This Trace");
    b.click(2);
    b.dot(6, 6);
    b.click(0);
    for (int fr = 0; fr < 4; ++fr) {
        TraceCellInputs cell;
        cell.state = traceCellState(b.art(), 0, fr);
        cell.isActiveLayer = true;
        cell.isActiveFrame = fr == b.art().activeFrameIndex;
        const TraceCellAppearance look = traceCellAppearance(cell, 10);
        EXPECT_EQ(look.mark.empty(), fr < 2) << "frame " << fr + 1;
        EXPECT_EQ(look.linkGlyph.has_value(), fr == 3) << "frame " << fr + 1;
    }
    b.expectUndoWalksBack();
}

// A linked layer whose frame 1 was made separate and whose frame 3 lost its
// cel: the cel a stroke gives frame 3 never joins frame 1.
TEST(LinkedCelStrokes, ANewCelOfALinkedLayerNeverJoinsACelMadeSeparate)
{
    LinkedStrokes s(3);
    s.linkRow();
    s.click(0);
    s.unlinkSelected();
    s.menu(2, "Delete Trace");
    ASSERT_EQ(s.art().frames[2].trace(s.art().layers[0].id), nullptr);
    s.click(2);
    const Pictures before = picturesOf(s.art());
    s.dot(4, 4);
    EXPECT_EQ(picturesOf(s.art())[0], before[0]) << "frame 1 was made separate";
    EXPECT_EQ(picturesOf(s.art())[1], before[1]);
    EXPECT_EQ(pixelIn(s.art(), 2, 4, 4), kInk);
    s.expectSaveKeepsTheLinks("separate.frn");
    s.f.history().undo();
    EXPECT_EQ(picturesOf(s.art()), before);
    s.f.history().redo();
    EXPECT_EQ(pixelIn(s.art(), 2, 4, 4), kInk);
    // A stroke's step keeps no record of the cel it made: redone after the
    // deletion was undone and redone, it finds no cel to write.
    s.expectUndoWalksBack(3);

    // Where the layer still has a linked group, the new cel joins it: it
    // shows the group's picture and its stroke reaches the group.
    LinkedStrokes g(4);
    g.linkRow();
    g.click(1);
    g.unlinkSelected(); // frame 2 separate; frames 1, 3, 4 linked
    g.menu(3, "Delete Trace");
    g.click(3);
    const Pictures start = picturesOf(g.art());
    g.dot(4, 4);
    for (int fr = 0; fr < 4; ++fr) EXPECT_EQ(pixelIn(g.art(), fr, 4, 4) == kInk, fr != 1) << "frame " << fr + 1;
    EXPECT_EQ(pixelIn(g.art(), 3, 0, 0), pixelIn(g.art(), 0, 0, 0)) << "the group's picture";
    EXPECT_EQ(picturesOf(g.art())[1], start[1]);
    g.expectSaveKeepsTheLinks("group.frn");
    // Undone, the group's frames lose the dot and frame 2 keeps its own.
    g.f.history().undo();
    const Pictures undone = picturesOf(g.art());
    for (int fr = 0; fr < 3; ++fr) EXPECT_EQ(undone[std::size_t(fr)], start[std::size_t(fr)]) << "frame " << fr + 1;
    EXPECT_EQ(pixelIn(g.art(), 3, 4, 4), PixelColor {});
}

// The frame or cel the copies of a linked layer were made from goes (Delete
// Frame, Clear Cells): the copies left still share one picture, are shown
// linked, tie to a cel that is there, and undo gives every tie back.
TEST(LinkedCelStrokes, TheCopiesOfADeletedOrClearedSourceStayLinkedToACelThatIsThere)
{
    const auto expectTiesResolve = [](const Artwork& art, const std::string& when) {
        std::set<Uuid> ids;
        for (const Frame& frame : art.frames)
            if (const Trace* cel = frame.trace(art.layers[0].id)) ids.insert(cel->id);
        for (std::size_t fr = 0; fr < art.frames.size(); ++fr)
            if (const Trace* cel = art.frames[fr].trace(art.layers[0].id); cel && cel->isShared) {
                EXPECT_TRUE(cel->sharedSourceID && ids.count(*cel->sharedSourceID))
                    << when << ": frame " << fr + 1 << " is a copy of a cel that is gone";
            }
    };

    // Delete Frame on the source of three copies.
    LinkedStrokes d(4);
    d.linkRow();
    d.f.timeline->deleteFrames({0});
    d.recorded();
    ASSERT_EQ(d.art().frames.size(), 3u);
    expectTiesResolve(d.art(), "after Delete Frame");
    d.click(1);
    d.dot(4, 4);
    for (int fr = 0; fr < 3; ++fr) EXPECT_EQ(pixelIn(d.art(), fr, 4, 4), kInk) << "frame " << fr + 1;
    d.expectSaveKeepsTheLinks("deleted-source.frn");
    d.expectUndoWalksBack();
    expectTiesResolve(d.art(), "after the redos");
    d.f.history().undo();
    d.f.history().undo();
    ASSERT_EQ(d.art().frames.size(), 4u);
    d.click(0);
    d.dot(2, 6);
    for (int fr = 0; fr < 4; ++fr) EXPECT_EQ(pixelIn(d.art(), fr, 2, 6), kInk) << "undone: frame " << fr + 1;

    // Clear Cells on the source.
    LinkedStrokes c(3);
    c.linkRow();
    c.click(0);
    c.dot(3, 3);
    ASSERT_TRUE(clearCells(*c.f.session, {TraceCoordinate {0, 0}}));
    c.recorded();
    expectTiesResolve(c.art(), "after Clear Cells");
    EXPECT_EQ(pixelIn(c.art(), 0, 3, 3), PixelColor {});
    EXPECT_EQ(pixelIn(c.art(), 1, 3, 3), kInk) << "the copies keep their picture";
    c.click(2);
    c.dot(5, 1);
    EXPECT_EQ(pixelIn(c.art(), 1, 5, 1), kInk) << "the copies still share";
    EXPECT_EQ(pixelIn(c.art(), 0, 5, 1), PixelColor {}) << "the cleared cel is its own";
    c.expectSaveKeepsTheLinks("cleared-source.frn");
    c.expectUndoWalksBack();
    expectTiesResolve(c.art(), "after the redos");
}

} // namespace
} // namespace ferno
