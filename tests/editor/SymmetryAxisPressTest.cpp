// With drawing symmetry on, the axes lie across the picture: a press beside
// or on an axis goes to the tool, and only the axes' handle, outside the
// picture, moves them.

#include "DocumentCanvasHost.h"
#include "EditorTestSupport.h"

#include "canvas/overlays/SymmetryAxes.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using editortest::pointerAt;

// 64 x 64 at zoom 4, both straight axes through the centre (31.5).
struct DualAxis {
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session = env.makeSession(64, 64);
    std::unique_ptr<editortest::DocumentCanvas> canvas;

    DualAxis()
    {
        session->document().loadNewArtwork(Artwork::make(64, 64), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        canvas = std::make_unique<editortest::DocumentCanvas>(env, *session, 4);
        SymmetryState s;
        s.mode = SymmetryMode {std::uint8_t(SymmetryMode::vertical | SymmetryMode::horizontal)};
        s.enabled = true;
        tools().symmetryState.set(s);
    }
    ToolManager& tools() { return session->toolManager(); }
    const Artwork& art() { return session->document().shownArtwork(); }
    // A click at the centre of canvas pixel (x, y).
    void click(double x, double y)
    {
        canvas->input.mouseDown(pointerAt(4 * x + 2, 4 * y + 2));
        canvas->input.mouseUp(pointerAt(4 * x + 2, 4 * y + 2));
        env.documents.scheduler.advance(0);
        session->history().flushPendingStrokes();
        env.documents.scheduler.advance(1);
    }
};

TEST(SymmetryAxisPress, APressBesideOrOnAnAxisDraws)
{
    DualAxis f;
    f.tools().setCurrentTool(f.tools().pencilTool);
    // Rows 30, 31 and 33 lie 6, 2 and 6 view points from the horizontal
    // axis; row 31 at column 31 is on both. Row 33 is taken at another
    // column, as (50, 33) is the mirror of (50, 30), already painted.
    struct Case {
        int x, y;
    };
    for (const Case c : {Case {50, 30}, Case {50, 31}, Case {48, 33}, Case {31, 31}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const std::int64_t steps = f.session->history().entryCount();
        f.click(c.x, c.y);
        const Uuid layer = f.art().layers[0].id;
        EXPECT_EQ(f.art().pixel(layer, c.x, c.y).a, 255) << "the dot";
        EXPECT_EQ(f.art().pixel(layer, 63 - c.x, 63 - c.y).a, 255) << "its mirror across both axes";
        EXPECT_EQ(f.session->history().entryCount(), steps + 1) << "one step";
        EXPECT_FALSE(f.canvas->input.symmetryHandleDragging());
    }
    EXPECT_EQ(f.tools().symmetryState().axisY, -1) << "no axis moved";

    // The polygon selection's first vertices land there too.
    f.tools().setCurrentTool(f.tools().polygonalSelectTool);
    f.click(50, 30);
    f.click(56, 31);
    EXPECT_EQ(f.tools().polygonalSelectTool.vertices.size(), 2u);
}

TEST(SymmetryAxisPress, TheHandleStillMovesTheAxes)
{
    DualAxis f;
    f.tools().setCurrentTool(f.tools().pencilTool);
    const SymmetryAxesGeometry g
        = symmetryAxesGeometry(f.tools().symmetryState(), 64, 64, f.canvas->host.canvasRect(), 4);
    const Point handle = g.handleCentre;
    ASSERT_LT(handle.y, 0) << "above the picture";
    f.canvas->input.mouseDown(pointerAt(handle.x, handle.y));
    EXPECT_TRUE(f.canvas->input.symmetryHandleDragging());
    f.canvas->input.mouseDragged(pointerAt(handle.x + 40, handle.y));
    f.canvas->input.mouseUp(pointerAt(handle.x + 40, handle.y));
    EXPECT_NE(f.tools().symmetryState().axisX, -1) << "the vertical axis followed";
    const Artwork& art = f.art();
    const Trace* cel = art.frames[0].trace(art.layers[0].id);
    if (cel) {
        for (const std::uint8_t byte : cel->image.pixels()) ASSERT_EQ(byte, 0) << "nothing drawn";
    }
}

} // namespace
} // namespace ferno
