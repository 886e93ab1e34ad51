// A document with tens of thousands of long-named slices: the copies of its
// artwork made for every pointer event, every view and every undo step share
// one slice list, and an edit gives the document a list of its own while
// every copy made before keeps the old one.

#include "DocumentCanvasHost.h"
#include "EditorTestSupport.h"
#include "support/PeakMemory.h"

#include "editor/CommandFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ferno {
namespace {

using editortest::EditorTestEnvironment;
using editortest::pointerAt;
using test::peakMemoryOf;

constexpr std::size_t sliceCount = 20000;
constexpr std::size_t nameLength = 1000;
// A third of the names' own bytes: far less than one copy of the list, and
// more than what the same work takes without slices varies.
constexpr std::uint64_t memoryBound = sliceCount * nameLength / 3;

// 2 x 2 slices over a 64 x 64 canvas, each named by its number and padding.
std::vector<Slice> longNamedSlices()
{
    std::vector<Slice> slices;
    slices.reserve(sliceCount);
    for (std::size_t i = 0; i < sliceCount; ++i) {
        std::string name = "Slice " + std::to_string(i + 1) + " ";
        name.resize(nameLength, 'n');
        slices.push_back(Slice {
            Uuid::random(), std::move(name), {0, 200, 255, 255}, Rect {{double(i % 60), double(i / 60 % 60)}, {2, 2}}});
    }
    return slices;
}

TEST(ManySlices, CopiesOfAnArtworkShareItsSlicesUntilOneIsEdited)
{
    Artwork art = Artwork::make(64, 64);
    art.slices = longNamedSlices();
    const std::uint64_t copying = peakMemoryOf([&] {
        std::vector<Artwork> copies(16, art);
        ASSERT_EQ(copies.back().slices.size(), sliceCount);
    });
    EXPECT_LT(copying, memoryBound) << "16 copies of the artwork took " << copying << " bytes";

    // An edit of one copy leaves the others as they were.
    const Artwork kept = art;
    Artwork edited = art;
    edited.slices.mutableItems()[5].name = "Hero";
    edited.slices.mutableItems().pop_back();
    EXPECT_EQ(art.slices.size(), sliceCount);
    EXPECT_EQ(kept.slices[5].name, art.slices[5].name);
    EXPECT_NE(art.slices[5].name, "Hero");
    EXPECT_EQ(edited.slices[5].name, "Hero");
    EXPECT_EQ(edited.slices.size(), sliceCount - 1);
    EXPECT_TRUE(kept.slices.sharesWith(art.slices));
    EXPECT_FALSE(edited.slices.sharesWith(art.slices));
    // Equal lists compare equal whether they share or not.
    Artwork rebuilt = art;
    rebuilt.slices = std::vector<Slice>(art.slices.begin(), art.slices.end());
    EXPECT_FALSE(rebuilt.slices.sharesWith(art.slices));
    EXPECT_EQ(rebuilt.slices, art.slices);
    EXPECT_NE(edited.slices, art.slices);
}

// A document in an editor session with the slice tool on its canvas.
struct SlicedCanvas {
    EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session = env.makeSession(64, 64);
    std::unique_ptr<editortest::DocumentCanvas> canvas;

    explicit SlicedCanvas(std::vector<Slice> slices)
    {
        Artwork start = Artwork::make(64, 64);
        start.slices = std::move(slices);
        session->document().loadNewArtwork(std::move(start), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        canvas = std::make_unique<editortest::DocumentCanvas>(env, *session);
        ToolManager& tools = session->toolManager();
        tools.setCurrentTool(tools.sliceTool);
    }
    CanvasInput& input() { return canvas->input; }
    const Artwork& shown() { return session->document().shownArtwork(); }
    HistoryManager& history() { return session->document().historyManager(); }

    // The memory that hovering and a click (which selects a slice, if there
    // is one under it) take.
    std::uint64_t hoverAndClickMemory()
    {
        return peakMemoryOf([&] {
            for (int i = 0; i < 8; ++i) input().mouseMoved(pointerAt(10.5 + i, 20.5));
            input().mouseDown(pointerAt(30.5, 20.5));
            input().mouseUp(pointerAt(30.5, 20.5));
        });
    }
};

TEST(ManySlices, PointerEventsCopyNoSliceAndAToolEditStillDetaches)
{
    // Hovering and a click that selects a slice change nothing, and copy
    // nothing: they take what they take without slices.
    const std::uint64_t withoutSlices = SlicedCanvas({}).hoverAndClickMemory();
    SlicedCanvas c(longNamedSlices());
    const std::uint64_t hoverAndClick = c.hoverAndClickMemory();
    EXPECT_LT(hoverAndClick, withoutSlices + memoryBound)
        << "hovering and a click took " << hoverAndClick << " bytes, " << withoutSlices << " without slices";
    CanvasInput& input = c.input();
    input.mouseDown(pointerAt(30.5, 20.5));
    input.mouseUp(pointerAt(30.5, 20.5));
    EXPECT_TRUE(c.session->toolManager().sliceTool.selectedSliceID);
    EXPECT_TRUE(c.history().entries().empty());
    // A press on a small selected slice takes a handle: deselected, it moves.
    c.session->toolManager().sliceTool.selectedSliceID.reset();

    // A three-move drag moves the topmost slice under the press: the document
    // gets a list of its own, a copy taken before keeps the old one, and
    // undo and redo give back exactly each list.
    const Artwork before = c.shown();
    const std::vector<Slice> original(before.slices.begin(), before.slices.end());
    input.mouseDown(pointerAt(30.5, 20.5));
    input.mouseDragged(pointerAt(31.5, 20.5));
    input.mouseDragged(pointerAt(32.5, 21.5));
    input.mouseDragged(pointerAt(33.5, 22.5));
    input.mouseUp(pointerAt(33.5, 22.5));
    c.env.documents.scheduler.advance(0);
    ASSERT_EQ(c.history().entries().size(), 1u);
    EXPECT_EQ(c.history().entries()[0].actionName, "Move Slice");

    const Artwork after = c.shown();
    ASSERT_EQ(after.slices.size(), sliceCount);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < sliceCount; ++i) {
        if (after.slices[i] == before.slices[i]) continue;
        ++changed;
        EXPECT_EQ(after.slices[i].id, before.slices[i].id);
        EXPECT_EQ(after.slices[i].bounds.origin.x, before.slices[i].bounds.origin.x + 3);
        EXPECT_EQ(after.slices[i].bounds.origin.y, before.slices[i].bounds.origin.y + 2);
    }
    EXPECT_EQ(changed, 1u);
    EXPECT_TRUE(std::equal(before.slices.begin(), before.slices.end(), original.begin(), original.end()))
        << "the copy taken before the drag changed";

    c.history().undo();
    EXPECT_EQ(c.shown().slices, before.slices);
    c.history().redo();
    EXPECT_EQ(c.shown().slices, after.slices);
    EXPECT_EQ(after.slices.size(), sliceCount);
}

} // namespace
} // namespace ferno
