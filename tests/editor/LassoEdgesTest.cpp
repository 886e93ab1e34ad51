// A lasso drawn on the canvas takes the pixels its outline encloses, the
// same on every side: the status bar's W and H and Delete both agree with
// what is selected.

#include "DocumentCanvasHost.h"
#include "EditorTestSupport.h"

#include "commands/SelectionCommands.h"
#include "kit/StatusReadout.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using editortest::pointerAt;

TEST(LassoEdges, BothEdgesTreatAVertexPixelAlike)
{
    editortest::EditorTestEnvironment env;
    auto session = env.makeSession(64, 64);
    // An opaque layer, so Delete shows what it took.
    Artwork art = Artwork::make(64, 64);
    Trace cel;
    cel.image = PixelBuffer(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) cel.image.writePixel(x, y, PixelColor {20, 90, 160, 255});
    art.frames[0].traces[art.layers[0].id] = std::move(cel);
    session->document().loadNewArtwork(std::move(art), std::nullopt);
    env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    editortest::DocumentCanvas canvas {env, *session, 4};
    ToolManager& tools = session->toolManager();
    tools.setCurrentTool(tools.lassoSelectTool);
    ASSERT_EQ(tools.lassoSelectTool.lassoMode, "contour");

    // Through the pixels (40, 10), (50, 10), (58, 14), (58, 24), (50, 28),
    // (40, 28) and back to (40, 11), the pointer a quarter into each.
    const std::vector<Point> through {{40, 10}, {50, 10}, {58, 14}, {58, 24}, {50, 28}, {40, 28}, {40, 11}};
    const auto view = [](Point p) { return pointerAt(4 * p.x + 1, 4 * p.y + 1); };
    canvas.input.mouseDown(view(through.front()));
    for (std::size_t i = 1; i < through.size(); ++i) canvas.input.mouseDragged(view(through[i]));
    canvas.input.mouseUp(view(through.back()));
    env.documents.scheduler.advance(1);

    const Artwork& shown = session->document().shownArtwork();
    ASSERT_TRUE(shown.selection);
    const Selection selected = *shown.selection;
    // The outline runs along the corners 40...58 and 10...28: it encloses
    // the columns 40...57 and the rows 10...27.
    EXPECT_EQ(statusText::selection(StatusFacts::of(shown)), std::optional<std::string>("W: 18  H: 18"));
    for (int x = 38; x < 61; ++x) EXPECT_EQ(selected.contains(x, 20), x >= 40 && x <= 57) << "column " << x;
    for (int y = 8; y < 31; ++y) EXPECT_EQ(selected.contains(45, y), y >= 10 && y <= 27) << "row " << y;

    selection::deleteSelected(*session);
    const Artwork& after = session->document().shownArtwork();
    int cleared = 0, selectedCount = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool gone = after.pixel(after.layers[0].id, x, y).a == 0;
            cleared += gone;
            selectedCount += selected.contains(x, y);
            EXPECT_EQ(gone, selected.contains(x, y)) << x << "," << y;
        }
    EXPECT_EQ(cleared, selectedCount);
    // The vertex column and the vertex row alike: neither is taken.
    EXPECT_EQ(after.pixel(after.layers[0].id, 58, 20).a, 255);
    EXPECT_EQ(after.pixel(after.layers[0].id, 45, 28).a, 255);
}

} // namespace
} // namespace ferno
