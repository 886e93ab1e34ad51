// Only an edit marks a document unsaved: a press of a painting tool beside
// the canvas paints nothing and leaves the document as clean as it was; a
// stroke that reaches the canvas marks it.

#include "DocumentCanvasHost.h"
#include "EditorTestSupport.h"

#include "canvas/input/CanvasInput.h"
#include "canvas/input/ToolManagerToolSource.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using editortest::EditorTestEnvironment;

PointerEvent at(double x, double y)
{
    PointerEvent e;
    e.location = {x, y};
    e.pressure = 1;
    return e;
}

struct PressFixture {
    EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session = env.makeSession(16, 16);
    editortest::DocumentCanvasHost host {session->document()};
    ToolManagerToolSource source {session->toolManager()};
    std::unique_ptr<CanvasInput> input;

    PressFixture()
    {
        session->document().loadNewArtwork(Artwork::make(16, 16), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        // View and canvas agree at zoom 1: the canvas spans 0...16.
        session->canvasViewModel().zoomLevel = 1;
        input = std::make_unique<CanvasInput>(host, session->canvasViewModel(), source,
            CanvasInput::Environment {&env.documents.scheduler, &env.center(), env.documents.settings.get()},
            session->id());
    }
    void drag(std::vector<Point> points)
    {
        input->mouseDown(at(points.front().x, points.front().y));
        for (std::size_t i = 1; i < points.size(); ++i) input->mouseDragged(at(points[i].x, points[i].y));
        input->mouseUp(at(points.back().x, points.back().y));
        // The stroke's hand-over, the step's preparation and the fold.
        env.documents.scheduler.advance(0);
        session->document().historyManager().flushPendingStrokes();
        env.documents.scheduler.advance(1);
    }
    bool dirty() const { return session->document().isDirty(); }
    std::int64_t steps() const { return session->document().historyManager().entryCount(); }
};

TEST(CanvasPressMark, APressBesideTheCanvasLeavesTheDocumentClean)
{
    struct Case {
        const char* name;
        Tool& (*tool)(ToolManager&);
    };
    const Case cases[] {
        {"Pencil", [](ToolManager& t) -> Tool& { return t.pencilTool; }},
        {"Brush", [](ToolManager& t) -> Tool& { return t.brushTool; }},
        {"Eraser", [](ToolManager& t) -> Tool& { return t.eraserTool; }},
        {"Line", [](ToolManager& t) -> Tool& { return t.lineTool; }},
        {"Rectangle", [](ToolManager& t) -> Tool& { return t.rectangleTool; }},
        {"Ellipse", [](ToolManager& t) -> Tool& { return t.ellipseTool; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PressFixture f;
        ToolManager& tools = f.session->toolManager();
        tools.setCurrentTool(c.tool(tools));
        // A click in the grey area left of the canvas, then a short drag there.
        f.drag({{-6.5, 5.5}});
        f.drag({{-9.5, 3.5}, {-4.5, 8.5}});
        // The tools may note a no-op step; the document is not marked.
        EXPECT_FALSE(f.dirty());
        EXPECT_EQ(f.session->document().shownArtwork().pixel(f.session->document().shownArtwork().layers[0].id, 0, 5),
            (PixelColor {0, 0, 0, 0}));
    }
}

TEST(CanvasPressMark, AStrokeThatReachesTheCanvasMarksIt)
{
    PressFixture f;
    ToolManager& tools = f.session->toolManager();
    tools.setCurrentTool(tools.pencilTool);
    f.drag({{-3.5, 5.5}, {4.5, 5.5}});
    EXPECT_TRUE(f.dirty());
    EXPECT_EQ(f.steps(), 1);
    const Artwork& art = f.session->document().shownArtwork();
    EXPECT_NE(art.pixel(art.layers[0].id, 2, 5).a, 0);
}

} // namespace
} // namespace ferno
