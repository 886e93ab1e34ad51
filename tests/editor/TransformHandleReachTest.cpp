// The transform box's handles take a press within a reach of view points,
// however far the canvas is zoomed in: at 1300 % a press a pixel or two
// inside the box moves the piece, and one on a handle's drawn square still
// grabs the handle.

#include "DocumentCanvasHost.h"
#include "EditorTestSupport.h"

#include "tools/ToolManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ferno {
namespace {

using editortest::pointerAt;

// A 64 x 64 document whose layer holds an opaque square over pixels
// 10...29, with the Transform tool lifted over it at the zoom.
struct TransformAtZoom {
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::optional<editortest::DocumentCanvas> canvas;
    double zoom;

    explicit TransformAtZoom(double z)
        : zoom(z)
    {
        session = env.makeSession(64, 64);
        Artwork art = Artwork::make(64, 64);
        Trace cel;
        cel.image = PixelBuffer(64, 64);
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 30; ++x) cel.image.writePixel(x, y, PixelColor {200, 40, 40, 255});
        art.frames[0].traces[art.layers[0].id] = std::move(cel);
        session->document().loadNewArtwork(std::move(art), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        canvas.emplace(env, *session, zoom);
        ToolManager& tools = session->toolManager();
        tools.setCurrentTool(tools.transformTool);
        // The first click lifts the piece.
        if (!tool().isActive()) {
            canvas->input.mouseDown(pointerAt(20 * zoom, 20 * zoom));
            canvas->input.mouseUp(pointerAt(20 * zoom, 20 * zoom));
        }
    }
    TransformTool& tool() { return session->toolManager().transformTool; }
    // A press at canvas point (x, y), in pixels, then a drag of 5 pixels
    // right and down.
    void pressAndDrag(double x, double y)
    {
        canvas->input.mouseDown(pointerAt(x * zoom, y * zoom));
        pressed = tool().activeHandle;
        canvas->input.mouseDragged(pointerAt((x + 5) * zoom, (y + 5) * zoom));
        canvas->input.mouseUp(pointerAt((x + 5) * zoom, (y + 5) * zoom));
    }
    std::optional<BoundingHandle> pressed;
};

TEST(TransformHandleReach, APressInsideTheCornerMovesAtHighZoomAndTheHandlesStillTakeTheirSquares)
{
    struct Case {
        const char* what;
        double zoom;
        double x, y; // canvas pixels; the box's top-left corner is (10, 10)
        BoundingHandle grabs;
    };
    const Case cases[] {
        {"two pixels inside the corner, 1300 %", 13, 11.5, 11.5, BoundingHandle::interior},
        {"a pixel inside the corner, 1300 %", 13, 10.8, 10.8, BoundingHandle::interior},
        {"a pixel inside the top edge, 1300 %", 13, 20, 11, BoundingHandle::interior},
        {"on the corner's square, inside, 1300 %", 13, 10 + 3 / 13.0, 10 + 3 / 13.0, BoundingHandle::topLeft},
        {"on the corner's square, outside, 1300 %", 13, 10 - 3 / 13.0, 10 - 3 / 13.0, BoundingHandle::topLeft},
        {"on the top edge's square, 1300 %", 13, 20, 10 + 2 / 13.0, BoundingHandle::top},
        {"a pixel inside the corner, 100 %", 1, 11, 11, BoundingHandle::topLeft},
        {"a pixel inside the corner, 400 %", 4, 11.5, 11.5, BoundingHandle::topLeft},
        {"three pixels inside the corner, 400 %", 4, 12.5, 12.5, BoundingHandle::interior},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransformAtZoom f(c.zoom);
        ASSERT_TRUE(f.tool().isActive());
        // The cursor names what the press then grabs.
        EXPECT_EQ(f.tool().handleUnderPointer(c.x, c.y, c.zoom), c.grabs);
        f.pressAndDrag(c.x, c.y);
        EXPECT_EQ(f.pressed, c.grabs);
        if (c.grabs == BoundingHandle::interior) {
            EXPECT_EQ(f.tool().translateOffset, (Point {5, 5})) << "the piece moves";
            EXPECT_EQ(f.tool().scaleX, 1);
            EXPECT_EQ(f.tool().scaleY, 1);
        } else {
            EXPECT_TRUE(f.tool().scaleX != 1 || f.tool().scaleY != 1) << "the handle scales";
        }
    }
}

} // namespace
} // namespace ferno
