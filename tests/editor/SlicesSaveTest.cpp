// Slices are part of what a person saves: drawn with the slice tool on the
// canvas or added from the Slices panel, with a nine-slice centre and a
// pivot from the tool's settings row, they come back when the file is
// opened again.

#include "DocumentCanvasHost.h"
#include "EditorTestSupport.h"

#include "canvas/input/CanvasInput.h"
#include "canvas/input/ToolManagerToolSource.h"
#include "commands/SliceCommands.h"
#include "commands/SliceUpdateCommand.h"
#include "editor/CommandFrame.h"
#include "tools/SliceEditSession.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using editortest::EditorTestEnvironment;
using editortest::pointerAt;

TEST(SlicesSave, SlicesOfTheToolAndThePanelSurviveSaveAndReopen)
{
    EditorTestEnvironment env;
    auto session = env.makeSession(32, 32);
    session->document().loadNewArtwork(Artwork::make(32, 32), std::nullopt);
    env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    const auto slices = [&] { return CommandFrame(*session).artwork().slices; };

    // A drag of the slice tool on the canvas (view and canvas agree at zoom 1).
    editortest::DocumentCanvas canvas {env, *session};
    CanvasInput& input = canvas.input;
    ToolManager& tools = session->toolManager();
    tools.setCurrentTool(tools.sliceTool);
    input.mouseDown(pointerAt(2.5, 3.5));
    input.mouseDragged(pointerAt(8.5, 6.5));
    input.mouseDragged(pointerAt(14.5, 11.5));
    input.mouseUp(pointerAt(14.5, 11.5));
    env.documents.scheduler.advance(0);
    ASSERT_EQ(slices().size(), 1u) << "the drag made a slice";

    // "Add Slice" of the Slices panel, then the tool's settings row gives
    // the first a nine-slice centre and the second a pivot and a name.
    ASSERT_TRUE(sliceEdit::addSlice(*session));
    SliceEditSession edits(tools, env.documents.scheduler,
        SliceDocumentPorts {[&]() -> const Artwork& { return session->document().shownArtwork(); },
            [&](SliceList list) { putSlices(*session, list); },
            [&](SliceList before, SliceList after) {
                recordSlicesStep(*session, std::move(before), std::move(after), "Edit Slice");
            }});
    edits.toggleNineSliceCenter(0);
    edits.togglePivot(1);
    edits.renameSlice(1, "Hero");
    edits.flush();
    const SliceList made = slices();
    ASSERT_EQ(made.size(), 2u);
    ASSERT_TRUE(made[0].center);
    ASSERT_TRUE(made[1].pivot);
    EXPECT_EQ(made[1].name, "Hero");

    const auto path = env.documents.file("sliced.frn");
    session->document().writeAs(path);
    EXPECT_FALSE(session->document().isDirty());

    auto reopened = env.documents.makeState();
    reopened->load(path);
    env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    // Equal slices: the same ids, names, colours, bounds, centres and pivots.
    ASSERT_EQ(reopened->shownArtwork().slices, made);
    EXPECT_EQ(reopened->shownArtwork().slices[0].bounds, made[0].bounds);
    EXPECT_FALSE(reopened->isDirty());
}

} // namespace
} // namespace ferno
