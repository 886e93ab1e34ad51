// A tool switched while the button is still held (a tool's key pressed in
// the middle of a drag) takes the gesture back: the pixels of the press
// return, no step is recorded and the document is not marked, and the rest
// of the press reaches neither tool.

#include "DocumentCanvasHost.h"
#include "EditorTestSupport.h"

#include "canvas/input/CanvasInput.h"
#include "canvas/input/ToolManagerToolSource.h"
#include "editor/CommandFrame.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using editortest::EditorTestEnvironment;
using editortest::pointerAt;

// A 16 x 16 artwork whose one layer is a checker of two greys, shown on a
// canvas at zoom 1, as the editor window wires it.
struct SwitchFixture {
    EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session = env.makeSession(16, 16);
    // Members are built in this order and destroyed in reverse: input is constructed from host,
    // source and the session's view model, so it has to stay declared after them.
    editortest::DocumentCanvasHost host {session->document()};
    ToolManagerToolSource source {session->toolManager()};
    CanvasInput input {host, session->canvasViewModel(), source,
        CanvasInput::Environment {&env.documents.scheduler, &env.center(), env.documents.settings.get()},
        session->id()};
    ToolManager& tools = session->toolManager();

    SwitchFixture()
    {
        Artwork art = Artwork::make(16, 16);
        Trace& cel = art.frames[0].traces[art.layers[0].id];
        cel.image = PixelBuffer(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Neighbours alternate, with 160 at (0, 0) and 90 at (1, 0). Both greys are opaque
                // and differ from the two tool colours set below, so paint in either colour, or an
                // erased alpha, shows in a byte comparison.
                const std::uint8_t v = (x + y) % 2 ? 90 : 160;
                cel.image.writePixel(x, y, PixelColor {v, v, v, 255});
            }
        // cel refers into art, so it must not be used once art has been moved from.
        session->document().loadNewArtwork(std::move(art), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        // At zoom 1 a view point equals a canvas pixel, so a pointer at (2.5, 3.5) is the centre
        // of pixel (2, 3).
        session->canvasViewModel().zoomLevel = 1;
        session->strokeAwaitingCommit = [this] { return input.holdsUncommittedStroke(); };
        session->toolContextSource
            = [this] { return std::optional<ToolContext>(input.makeToolContext({}, false, nullptr, false)); };
        tools.setForegroundColor(PixelColor {250, 20, 20, 255});
        tools.setBackgroundColor(PixelColor {20, 20, 250, 255});
    }
    ~SwitchFixture()
    {
        // Both callbacks reach input through this, and input is destroyed before session. Clearing
        // them first keeps the session from calling into a dead object during teardown or through
        // another shared owner.
        session->strokeAwaitingCommit = nullptr;
        session->toolContextSource = nullptr;
    }
    // Returns a copy, so a result taken before a gesture stays fixed while the artwork changes.
    // The trace is dereferenced unchecked: frame 0 must still hold the cel that the constructor
    // filled.
    std::vector<std::uint8_t> pixels() const
    {
        const Artwork& art = session->document().shownArtwork();
        const auto p = art.frames[0].trace(art.layers[0].id)->image.pixels();
        return {p.begin(), p.end()};
    }
    HistoryManager& history() const { return session->history(); }
};

TEST(ToolSwitchMidGesture, TheCutGestureLeavesThePixelsOfThePress)
{
    // The tool is looked up through a function because each case has its own ToolManager. The
    // explicit Tool& return type matters: without it the lambda would return the tool by value. A
    // null setUp leaves the tool's settings as they are.
    const struct {
        const char* name;
        Tool& (*tool)(ToolManager&);
        void (*setUp)(ToolManager&);
    } cases[] = {
        {"Pencil", [](ToolManager& m) -> Tool& { return m.pencilTool; }, nullptr},
        {"Brush", [](ToolManager& m) -> Tool& { return m.brushTool; }, nullptr},
        {"Eraser", [](ToolManager& m) -> Tool& { return m.eraserTool; }, nullptr},
        {"Line", [](ToolManager& m) -> Tool& { return m.lineTool; }, nullptr},
        {"Rectangle", [](ToolManager& m) -> Tool& { return m.rectangleTool; }, nullptr},
        {"Ellipse", [](ToolManager& m) -> Tool& { return m.ellipseTool; }, nullptr},
        {"Fill", [](ToolManager& m) -> Tool& { return m.fillTool; }, nullptr},
        {"Gradient, live preview", [](ToolManager& m) -> Tool& { return m.gradientTool; },
            [](ToolManager& m) { m.gradientTool.previewMode.set(GradientTool::PreviewMode::live); }},
        {"Gradient, line preview", [](ToolManager& m) -> Tool& { return m.gradientTool; },
            [](ToolManager& m) { m.gradientTool.previewMode.set(GradientTool::PreviewMode::line); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture per case keeps pixels, history and tool settings from carrying over to the
        // next tool.
        SwitchFixture f;
        Tool& tool = c.tool(f.tools);
        if (c.setUp) c.setUp(f.tools);
        f.tools.setCurrentTool(tool);
        const std::vector<std::uint8_t> pressed = f.pixels();
        const auto steps = f.history().currentIndex();

        f.input.mouseDown(pointerAt(2.5, 3.5));
        f.input.mouseDragged(pointerAt(6.5, 7.5));
        f.input.mouseDragged(pointerAt(12.5, 9.5));
        // The pencil's key with the button still held.
        f.tools.setCurrentTool(&tool == &f.tools.pencilTool ? static_cast<Tool&>(f.tools.eraserTool)
                                                            : static_cast<Tool&>(f.tools.pencilTool));
        // These events still belong to the old press. If the newly chosen tool took them up, it
        // could mark pixels near (14, 2) and the comparison below would fail.
        f.input.mouseDragged(pointerAt(14.5, 2.5));
        f.input.mouseUp(pointerAt(14.5, 2.5));
        f.env.documents.scheduler.advance(1);
        // Pending strokes are flushed before the checks, so a step still waiting to be recorded
        // can't slip past the history comparison.
        f.history().flushPendingStrokes();

        EXPECT_EQ(f.pixels(), pressed) << "nothing of the gesture stays";
        EXPECT_EQ(f.history().currentIndex(), steps) << "and nothing is recorded";
        EXPECT_FALSE(f.session->document().isDirty());

        // The next gesture of the tool draws and records as ever.
        f.tools.setCurrentTool(tool);
        // The same tool object is used again, so anything left over from the cut gesture would
        // surface here.
        f.input.mouseDown(pointerAt(2.5, 3.5));
        f.input.mouseDragged(pointerAt(9.5, 11.5));
        f.input.mouseUp(pointerAt(9.5, 11.5));
        f.env.documents.scheduler.advance(1);
        f.history().flushPendingStrokes();
        EXPECT_NE(f.pixels(), pressed);
        EXPECT_EQ(f.history().currentIndex(), steps + 1);
        f.history().undo();
        // Undo has to land on the pixels from before the first press, which shows that the
        // recorded step started from the restored picture and not from remains of the cut gesture.
        EXPECT_EQ(f.pixels(), pressed);
    }
}

} // namespace
} // namespace ferno
