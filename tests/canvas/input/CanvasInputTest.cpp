/*
 * Drives a canvas input with hand-made pointer, wheel and key events and checks what comes out:
 * tool calls, pixels in the document, undo steps, cursors, menus, warnings and notifications.
 * Fixtures wire a tool harness, a view model and a recording host to the input, with either a
 * single replaceable tool or a full tool manager behind it. A stroke runs from press through drags
 * to release in a working copy, and reaches the document through the host in a deferred step.
 * Tests therefore settle or run the main queue before they read pixels, commits or history. Each
 * fixture places the artwork at (10, 20) with zoom 4, and the expected coordinates are worked out
 * from that unless a test changes them.
 */
#include "support/tools/LineProbeTool.h"
#include "support/tools/ToolHarness.h"

#include "base/NotificationCenter.h"
#include "canvas/input/CanvasInput.h"
#include "canvas/CanvasViewModel.h"
#include "canvas/input/SingleToolSource.h"
#include "canvas/input/ZoomGestureState.h"
#include "documents/CommandNames.h"
#include "tools/KeyCode.h"
#include "tools/EraserTool.h"
#include "tools/PencilTool.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ferno::testing {
namespace {

// The tests expect black from the pencil where no foreground colour was set, and clear from a
// pixel that nothing has painted or that was erased.
constexpr PixelColor black {0, 0, 0, 255};
constexpr PixelColor red {255, 0, 0, 255};
constexpr PixelColor clear {0, 0, 0, 0};

// Records every call it gets, under any tool name.
class RecordingTool final : public Tool {
public:
    // The name is the one thing that differs between instances, since command() gives pencil for
    // all of them. Where a test gets different treatment for "Lasso" and "Line", or for "Fill" and
    // "Brush", the name must have decided it.
    explicit RecordingTool(std::string name) : name_(std::move(name)) {}
    std::string name() const override { return name_; }
    std::string iconName() const override { return "probe.icon"; }
    ToolCommand command() const override { return ToolCommand::pencil; }
    void pointerDown(ToolContext c, double x, double y) override { calls.push_back({'d', x, y, c}); }
    void pointerDragged(ToolContext c, double x, double y) override { calls.push_back({'m', x, y, c}); }
    void pointerUp(ToolContext c, double x, double y) override { calls.push_back({'u', x, y, c}); }
    void reset() override {}
    struct Call {
        char kind;
        double x, y;
        ToolContext context;
    };
    // Calls are kept in order of arrival with a copy of their context, so a test can look at the
    // pressure, modifiers or colours of an early event after later ones have come in.
    std::vector<Call> calls;
    // Joins the kinds into one string for whole-sequence checks: a press, two drags and a release
    // read "dmmu". An event that is dropped, doubled or out of order changes the string.
    std::string kinds() const
    {
        std::string s;
        for (const Call& c : calls) s += c.kind;
        return s;
    }

private:
    std::string name_;
};

// A view over the harness's document: artwork at (10, 20), zoom from the model.
struct FakeHost final : CanvasInputHost {
    // Both are references into the fixture, which has to declare the harness and the model before
    // this host so that they exist first and are destroyed last.
    ToolHarness& h;
    CanvasViewModel& model;
    // A test may move the artwork by setting this, but the fixture's at() keeps computing from
    // (10, 20). After a move, build view points by hand.
    Point origin {10, 20};
    int writes = 0, commits = 0, layerUpdates = 0, syncs = 0, redraws = 0, idleRenders = 0, focuses = 0;
    std::vector<std::string> warnings;
    std::vector<std::string> menus;
    CanvasCursor cursor = CanvasCursor::arrow;

    FakeHost(ToolHarness& harness, CanvasViewModel& m) : h(harness), model(m) {}
    // Computed anew on each call, so a zoom change shows up at once. A 16 x 16 artwork at zoom 4
    // gives a 64 x 64 rectangle from (10, 20) to (74, 84).
    Rect canvasRect() const override
    {
        const Artwork& a = h.artwork();
        return {origin, {a.width * model.zoomLevel, a.height * model.zoomLevel}};
    }
    bool hasDocument() const override { return true; }
    const Artwork& documentArtwork() const override { return h.artwork(); }
    // Stores the artwork just as commitStroke() does but counts apart, so a test can tell a direct
    // write from the end of a stroke even though the document looks the same afterwards.
    void writeDocumentArtwork(Artwork a) override
    {
        ++writes;
        h.artwork() = std::move(a);
    }
    void commitStroke(Artwork a, bool) override
    {
        ++commits;
        h.artwork() = std::move(a);
    }
    HistoryManager* historyManager() override { return &h.history(); }
    void layerChanged(const Artwork&, int) override { ++layerUpdates; }
    void syncRenderer() override { ++syncs; }
    void redraw() override { ++redraws; }
    void scheduleViewportIdleRender() override { ++idleRenders; }
    void showCanvasWarning(const std::string& text) override { warnings.push_back(text); }
    void setCursor(CanvasCursor c) override { cursor = c; }
    void warpPointer(Point p) override { warps.push_back(p); }
    std::vector<Point> warps;
    // Starts false, becomes true through focus(), and is cleared by hand in a test to imitate
    // another control taking the keyboard.
    bool focused = false;
    void focus() override
    {
        ++focuses;
        focused = true;
    }
    bool hasFocus() const override { return focused; }
    void showToolQuickMenu(Point) override { menus.push_back("tool"); }
    void showSelectionContextMenu(Point) override { menus.push_back("selection"); }
    // The flag ends up in the recorded text, so one list comparison checks both the order of the
    // menus and whether the flip entry was asked for.
    void showSymmetryMenu(Point, bool flip) override { menus.push_back(flip ? "symmetry+flip" : "symmetry"); }
};

// Member order matters here. Members are built from top to bottom, and the gesture, model, host
// and tool source each take references or pointers to ones above them. The input comes after
// everything it refers to and so is destroyed before it.
struct InputFixture {
    ToolHarness h;
    NotificationCenter center;
    ZoomGestureState gesture {h.mainQueue(), center};
    CanvasViewModel model {h.settings(), h.mainQueue(), gesture};
    FakeHost host {h, model};
    PencilTool pencil;
    SingleToolSource tools {&pencil};
    std::unique_ptr<CanvasInput> input;
    double time = 0;

    explicit InputFixture(Artwork art = Artwork::make(16, 16)) : h(std::move(art))
    {
        model.zoomLevel = 4;
        // With this size the view's centre is (100, 50), the point the zoom test measures canvas
        // positions from.
        model.canvasViewSize = {200, 100};
        input = std::make_unique<CanvasInput>(
            host, model, tools, CanvasInput::Environment {&h.mainQueue(), &center, &h.settings()}, Uuid::random());
    }
    // The view point at the centre of a pixel.
    Point at(double px, double py) const { return {10 + 4 * px + 2, 20 + 4 * py + 2}; }
    // Builds an event at the centre of a pixel and moves the fixture's clock on by 10 ms for each
    // event built, whether or not it is sent. Speeds depend on this: one pixel per event is 4 view
    // points in 0.01 s, or 400 points a second.
    PointerEvent event(double px, double py, std::uint64_t mods = 0, float pressure = 1,
        PointerDevice device = PointerDevice::mouse)
    {
        PointerEvent e;
        e.location = at(px, py);
        e.modifiers = {mods};
        e.pressure = pressure;
        e.device = device;
        e.timestamp = (time += 0.01);
        return e;
    }
    // Reads the host's document and not the working copy, so in the middle of a stroke it still
    // gives the old colour.
    PixelColor pixel(int x, int y) { return h.artwork().pixel(h.artwork().layers[0].id, x, y); }
    // Presses at the first point, drags through the rest and releases at the last, so one point
    // makes a click without a drag. The list must not be empty, because front() and back() are
    // read unchecked. The commit is still pending on return; the caller has to run the queue
    // before reading the result.
    void stroke(const std::vector<std::pair<int, int>>& points, std::uint64_t mods = 0)
    {
        input->mouseDown(event(points.front().first, points.front().second, mods));
        for (std::size_t i = 1; i < points.size(); ++i)
            input->mouseDragged(event(points[i].first, points[i].second, mods));
        input->mouseUp(event(points.back().first, points.back().second, mods));
    }
};

// ---- Refusals ----------------------------------------------------------------

TEST(CanvasInput, PencilIsRefusedOnLockedAndReferenceLayersWithoutAChange)
{
    // One row for each kind of refusal. Each gets its own fixture, so warnings and history cannot
    // leak from one row to the next.
    struct Case {
        const char* what;
        bool locked, reference;
        std::string warning;
    };
    for (const Case& c : {Case {"locked", true, false, CanvasInput::lockedWarning},
             Case {"reference", false, true, CanvasInput::referenceWarning}}) {
        SCOPED_TRACE(c.what);
        Artwork art = Artwork::make(16, 16);
        art.layers[0].isLocked = c.locked;
        art.layers[0].isReference = c.reference;
        InputFixture f(art);
        f.stroke({{2, 2}, {5, 2}});
        f.h.settle();
        // The stroke sends a press, a drag and a release, yet exactly one warning is expected: the
        // refusal is announced once and the later events stay quiet.
        EXPECT_EQ(f.host.warnings, std::vector<std::string> {c.warning});
        EXPECT_EQ(f.pixel(2, 2), clear);
        EXPECT_EQ(f.pixel(4, 2), clear);
        EXPECT_EQ(f.h.history().entryCount(), 0);
        EXPECT_FALSE(f.input->isMousePressed());
    }
    // The three escapes are the UTF-8 bytes of an em dash. The space after the last one is needed,
    // since a hex escape swallows any hex digits that follow it directly.
    EXPECT_EQ(CanvasInput::referenceWarning, "Reference layer is read-only \xE2\x80\x94 pick the Move tool to slide it.");
}

// Picking reads a pixel and writes a colour setting, not the layer, so the lock has nothing to
// refuse. The pencil remains the selected tool; Option alone turns the press into a pick, and no
// undo step comes of it.
TEST(CanvasInput, OptionWithAPaintingToolPicksTheColourEvenOnALockedLayer)
{
    Artwork art = Artwork::make(16, 16);
    art.setPixel(0, 3, 3, red);
    art.layers[0].isLocked = true;
    InputFixture f(art);
    f.input->mouseDown(f.event(3, 3, ModifierFlags::option));
    f.input->mouseUp(f.event(3, 3, ModifierFlags::option));
    f.h.settle();
    EXPECT_TRUE(f.host.warnings.empty());
    EXPECT_EQ(f.tools.settings().foregroundColor, red);
    EXPECT_EQ(f.h.history().entryCount(), 0);
}

TEST(CanvasInput, NoValidActiveLayerCountsAsLockedExceptForExemptTools)
{
    InputFixture f;
    // No layer has index -1, so the lookup for the layer's lock fails. "Line" is then refused with
    // the locked warning, while "Lasso" still gets its press.
    f.tools.setActiveLayerIndex(-1);
    RecordingTool lasso("Lasso");
    RecordingTool line("Line");
    f.tools.selectTool(line);
    f.input->mouseDown(f.event(1, 1));
    f.input->mouseUp(f.event(1, 1));
    EXPECT_EQ(f.host.warnings, std::vector<std::string> {CanvasInput::lockedWarning});
    EXPECT_EQ(line.kinds(), "u"); // the release still reaches the tool; it ignores a stroke it did not start
    f.tools.selectTool(lasso);
    f.input->mouseDown(f.event(1, 1));
    EXPECT_EQ(lasso.kinds(), "d");
}

TEST(CanvasInput, ABrushOnATextLayerAsksForAConversion)
{
    Artwork art = Artwork::make(16, 16);
    art.layers[0].isText = true;
    InputFixture f(art);
    RecordingTool brush("Brush");
    f.tools.selectTool(brush);
    std::vector<std::string> asked;
    // The connection is held in a local for the rest of the test so that the handler stays
    // attached. The "object" entry is dereferenced without a check, so the notification must carry
    // it; it holds the name of the tool that was pressed.
    auto watch = f.center.observe(std::string(command::requestTextLayerConvert),
        [&](const Notification& n) { asked.push_back(*n.info<std::string>("object")); });
    f.input->mouseDown(f.event(1, 1));
    EXPECT_EQ(asked, std::vector<std::string> {"Brush"});
    EXPECT_TRUE(f.host.warnings.empty());
    // The press is answered by the notification alone: the tool must not see even the press, or it
    // would start a stroke on the text layer.
    EXPECT_TRUE(brush.calls.empty());
}

TEST(CanvasInput, AReleaseUnderACardRaisedByThePressStillEndsThePress)
{
    // The press on a text layer raises the card that offers a conversion;
    // the card blocks the canvas before the button comes up.
    Artwork art = Artwork::make(16, 16);
    art.layers[0].isText = true;
    InputFixture f(art);
    RecordingTool brush("Brush");
    f.tools.selectTool(brush);
    // The handler runs inside mouseDown(), so the canvas is already blocked when mouseUp() is
    // called. If the blocking check swallowed that release, the input would think the button was
    // still down.
    auto watch = f.center.observe(
        std::string(command::requestTextLayerConvert), [&](const Notification&) { f.model.setIsModalBlocking(true); });
    f.input->mouseDown(f.event(1, 1));
    f.input->mouseUp(f.event(1, 1));
    EXPECT_TRUE(brush.calls.empty());
    // The block must not keep the press alive. A press left open would send later writes into a
    // working copy that no release is going to commit.
    EXPECT_FALSE(f.input->isMousePressed());
    f.model.setIsModalBlocking(false);
    f.h.settle();
    // A write from outside a stroke (an undo, a command) reaches the
    // document at once, not a working copy awaiting the release.
    const int writes = f.host.writes;
    // The edit is made on a copy and handed over by move, so a renamed layer in the document
    // proves that the write itself arrived.
    Artwork edited = f.h.artwork();
    edited.layers[0].name = "Edited";
    // No event and empty modifiers give a context as a command would use it. Its updateArtwork
    // callback has to raise the host's write count by one immediately, without a queue run.
    f.input->makeToolContext({}, false, nullptr, false)->updateArtwork(std::move(edited));
    EXPECT_EQ(f.host.writes, writes + 1);
    EXPECT_EQ(f.h.artwork().layers[0].name, "Edited");
    EXPECT_FALSE(f.input->holdsUncommittedStroke());
}

// ---- The stroke --------------------------------------------------------------

TEST(CanvasInput, EveryDragEventReachesTheToolWithItsOwnPressure)
{
    // The press has pressure 0.1, which none of the drags share, so a drag that wrongly reused the
    // press's value would fail the comparison.
    InputFixture f;
    RecordingTool probe("Pencil");
    f.tools.selectTool(probe);
    f.input->mouseDown(f.event(1, 1, 0, 0.1f, PointerDevice::tabletPoint));
    const std::vector<float> pressures {0.2f, 0.5f, 0.9f, 0.3f};
    // Two arrive one by one, two in one batch.
    f.input->mouseDragged(f.event(2, 1, 0, pressures[0], PointerDevice::tabletPoint));
    f.input->mouseDragged(f.event(3, 1, 0, pressures[1], PointerDevice::tabletPoint));
    // Elements of a braced list are evaluated from left to right, so the two batched events carry
    // rising timestamps just like the ones sent singly.
    f.input->mouseDragged({f.event(4, 1, 0, pressures[2], PointerDevice::tabletPoint),
        f.event(5, 1, ModifierFlags::shift, pressures[3], PointerDevice::tabletPoint)});
    // The release reports pressure 0. It must not overwrite the values recorded for the drags.
    f.input->mouseUp(f.event(5, 1, 0, 0, PointerDevice::tabletPoint));
    ASSERT_EQ(probe.kinds(), "dmmmmu");
    // The press is calls[0], so drag i is calls[i + 1]. It lies over pixel i + 2: the first drag
    // over pixel 2, the last over pixel 5.
    for (std::size_t i = 0; i < pressures.size(); ++i) {
        const RecordingTool::Call& call = probe.calls[i + 1];
        EXPECT_FLOAT_EQ(call.context.tabletPressure, pressures[i]);
        EXPECT_TRUE(call.context.isTabletInput);
        EXPECT_EQ(call.x, f.at(double(i + 2), 1).x);
    }
    // calls[4] and calls[3] came from the same batch, and just the second had Shift down. Each
    // event therefore has to bring its own modifiers and not those of the batch.
    EXPECT_TRUE(probe.calls[4].context.modifierFlags.hasShift());
    EXPECT_FALSE(probe.calls[3].context.modifierFlags.hasShift());
    // 4 view points per pixel every 10 ms.
    EXPECT_DOUBLE_EQ(probe.calls[2].context.cursorSpeed, 400);
}

TEST(CanvasInput, AReleaseCommitsOnceOneTurnLaterAndRecordsOnePencilStroke)
{
    InputFixture f;
    f.input->mouseDown(f.event(2, 2));
    f.input->mouseDragged(f.event(3, 2));
    f.input->mouseDragged(f.event(6, 2));
    EXPECT_EQ(f.pixel(2, 2), clear); // the stroke lives in the working copy
    // At least one layer update for the press and for each of the two drags: the renderer follows
    // the working copy while the document stays as it was.
    EXPECT_GE(f.host.layerUpdates, 3);
    f.input->mouseUp(f.event(6, 2));
    // Between the release and the deferred step the document does not have the stroke yet. The
    // flag covers that gap and falls again once the commit has happened.
    EXPECT_TRUE(f.input->deferBindingFlush());
    EXPECT_EQ(f.host.commits, 0);
    f.h.settle();
    EXPECT_EQ(f.host.commits, 1);
    // The stroke arrives through commitStroke() alone. A direct write in addition would store the
    // same artwork twice.
    EXPECT_EQ(f.host.writes, 0);
    EXPECT_FALSE(f.input->deferBindingFlush());
    EXPECT_TRUE(f.input->strokeJustEnded());
    EXPECT_FALSE(f.input->workingArtwork());
    // Events came over pixels 2, 3 and 6 only, so 4 and 5 are black because the pencil joins one
    // drag position to the next.
    for (int x = 2; x <= 6; ++x) EXPECT_EQ(f.pixel(x, 2), black) << x;
    ASSERT_EQ(f.h.history().entryCount(), 1);
    EXPECT_EQ(f.h.history().entries()[0].actionName, "Pencil Stroke");

    // Undo reaches the document; the next stroke starts from it.
    f.h.undo();
    EXPECT_EQ(f.pixel(2, 2), clear);
    // A one-point stroke after the undo. If the input had kept the old working copy, this commit
    // would bring the undone pixels back, which the check of (2, 2) would show.
    f.stroke({{8, 8}});
    f.h.settle();
    EXPECT_EQ(f.pixel(8, 8), black);
    EXPECT_EQ(f.pixel(2, 2), clear);
}

TEST(CanvasInput, ASecondPressBeforeTheDeferredStepCommitsOnlyOnce)
{
    InputFixture f;
    f.stroke({{1, 1}, {2, 1}});
    f.input->mouseDown(f.event(5, 5));
    // This runs the step left over from the first release while the second press is held. It must
    // not commit now, because the new stroke builds on the same working copy; the second release
    // then commits both strokes in one go, as pixels (1, 1) and (5, 5) show.
    f.h.mainQueue().runPending();
    EXPECT_EQ(f.host.commits, 0);
    EXPECT_FALSE(f.input->deferBindingFlush());
    f.input->mouseUp(f.event(5, 5));
    f.h.settle();
    EXPECT_EQ(f.host.commits, 1);
    EXPECT_EQ(f.pixel(1, 1), black);
    EXPECT_EQ(f.pixel(5, 5), black);
}

TEST(CanvasInput, DragsWriteIntoTheDocumentsOwnPixelsWithoutCopyingTheCel)
{
    InputFixture f;
    LineProbeTool probe;
    f.tools.selectTool(probe);
    f.input->mouseDown(f.event(1, 1));
    f.input->mouseDragged(f.event(3, 1));
    f.input->mouseDragged(f.event(5, 4));
    // The flag is read after the second and the third drag; the press and the first drag are left
    // unchecked. Both reads must be false, so a drag that is under way keeps writing to the same
    // pixels.
    EXPECT_FALSE(probe.lastEventCopiedCel);
    f.input->mouseDragged(f.event(7, 9));
    EXPECT_FALSE(probe.lastEventCopiedCel);
    f.input->mouseUp(f.event(7, 9));
    f.h.settle();
    EXPECT_EQ(f.host.commits, 1);
}

// Mend: a pen stroke does not also arrive as the mouse events made from it.
TEST(CanvasInput, APenStrokeIsNotRepeatedByItsMouseEvents)
{
    InputFixture f;
    RecordingTool probe("Pencil");
    f.tools.selectTool(probe);
    // Both helpers go through event(), so pen and mouse events share one rising clock. The mouse
    // helper can also set the synthesized mark, because duplicates arrive with and without it.
    auto pen = [&](double x) { return f.event(x, 1, 0, 0.5f, PointerDevice::tabletPoint); };
    auto mouse = [&](double x, bool synthesized) {
        PointerEvent e = f.event(x, 1);
        e.synthesizedFromPen = synthesized;
        return e;
    };
    // Of the three presses the first, from the pen, is the one that counts. After it the pen's
    // points make the two drags, the mouse drags are dropped whether marked or not, and the pen's
    // release ends the stroke. The unmarked mouse release that follows must not add a second "u".
    f.input->mouseDown(pen(1));
    f.input->mouseDown(mouse(1, true));
    f.input->mouseDown(mouse(1, false));
    f.input->tabletPoint(pen(2));
    f.input->mouseDragged(mouse(2, false));
    f.input->mouseDragged(mouse(3, true));
    f.input->tabletPoint(pen(3));
    f.input->mouseUp(mouse(3, true));
    f.input->mouseUp(pen(3));
    f.input->mouseUp(mouse(3, false));
    EXPECT_EQ(probe.kinds(), "dmmu");
    // Outside a press the pen's points change nothing.
    f.input->tabletPoint(pen(4));
    EXPECT_EQ(probe.kinds(), "dmmu");
}

// ---- Right button ----------------------------------------------------------------

TEST(CanvasInput, RightDragPaintsTheBackgroundColour)
{
    InputFixture f;
    f.h.settings().setPencilRightClickBehavior(PencilRightClickBehavior::paintBackground);
    f.tools.editSettings().backgroundColor = red;
    // True means the canvas took the press, so the caller should not handle it as an ordinary
    // right click.
    EXPECT_TRUE(f.input->rightMouseDown(f.event(2, 3)));
    f.input->rightMouseDragged(f.event(4, 3));
    f.input->rightMouseUp(f.event(4, 3));
    f.h.settle();
    for (int x = 2; x <= 4; ++x) EXPECT_EQ(f.pixel(x, 3), red) << x;
    ASSERT_EQ(f.h.history().entryCount(), 1);
    EXPECT_EQ(f.h.history().entries()[0].actionName, "Pencil Stroke");
    // The right button's stroke takes the same road as the left one's: a single commit after the
    // release and a single step with the pencil's name.
    EXPECT_EQ(f.host.commits, 1);
    EXPECT_FALSE(f.input->isMousePressed());
}

// "Erase" and "Pick Color" do what they say with the pencil's right button:
// an eraser stroke (one "Erase" step, the colours kept), or the colour under
// the pointer taken as the foreground (no step).
TEST(CanvasInput, RightButtonErasesOrPicksAsTheSettingSays)
{
    InputFixture f;
    EraserTool eraser;
    f.tools.setEraserTool(&eraser);
    f.tools.editSettings().foregroundColor = red;
    // Draws red over x 1 to 6 in row 3. The erase below removes 2 to 4, which leaves 1 and 5 as
    // untouched neighbours and 6 for the pick.
    f.stroke({{1, 3}, {6, 3}});
    f.h.settle();
    ASSERT_EQ(f.pixel(3, 3), red);
    const int before = f.h.history().entryCount();

    f.h.settings().setPencilRightClickBehavior(PencilRightClickBehavior::erase);
    // Foreground and background now both differ from the red on the layer and from clear. If the
    // right button painted with either of them instead of erasing, the pixel checks would tell.
    f.tools.editSettings().foregroundColor = black;
    f.tools.editSettings().backgroundColor = PixelColor {0, 255, 0, 255};
    EXPECT_TRUE(f.input->rightMouseDown(f.event(2, 3)));
    f.input->rightMouseDragged(f.event(4, 3));
    f.input->rightMouseUp(f.event(4, 3));
    f.h.settle();
    for (int x = 2; x <= 4; ++x) EXPECT_EQ(f.pixel(x, 3), clear) << x;
    EXPECT_EQ(f.pixel(1, 3), red);
    EXPECT_EQ(f.pixel(5, 3), red);
    // Counted from the total after the red stroke, so this is the erase alone: one step for press,
    // drag and release together.
    ASSERT_EQ(f.h.history().entryCount(), before + 1);
    EXPECT_EQ(f.h.history().entries().back().actionName, "Erase");
    EXPECT_EQ(f.tools.currentTool(), &f.pencil) << "the pencil stays the tool";
    EXPECT_FALSE(f.input->isMousePressed());

    f.h.settings().setPencilRightClickBehavior(PencilRightClickBehavior::pickColor);
    EXPECT_TRUE(f.input->rightMouseDown(f.event(6, 3)));
    f.input->rightMouseUp(f.event(6, 3));
    f.h.settle();
    // The foreground was black before this press, so red can have come from nowhere but pixel (6,
    // 3).
    EXPECT_EQ(f.tools.settings().foregroundColor, red);
    EXPECT_EQ(f.h.history().entryCount(), before + 1) << "a pick records nothing";
    EXPECT_EQ(f.pixel(6, 3), red);
}

// Mend: the right button is refused on the same layers as the left.
TEST(CanvasInput, RightButtonRespectsLockedAndReferenceLayers)
{
    for (bool reference : {false, true}) {
        Artwork art = Artwork::make(16, 16);
        (reference ? art.layers[0].isReference : art.layers[0].isLocked) = true;
        InputFixture f(art);
        f.h.settings().setPencilRightClickBehavior(PencilRightClickBehavior::paintBackground);
        // A refused press still returns true: the canvas has dealt with it by warning, and passing
        // it on would bring up something else on top. The drag and release that follow add no
        // second warning.
        EXPECT_TRUE(f.input->rightMouseDown(f.event(2, 3)));
        f.input->rightMouseDragged(f.event(4, 3));
        f.input->rightMouseUp(f.event(4, 3));
        f.h.settle();
        EXPECT_EQ(f.host.warnings,
            std::vector<std::string> {reference ? CanvasInput::referenceWarning : CanvasInput::lockedWarning});
        EXPECT_EQ(f.pixel(2, 3), clear);
        EXPECT_EQ(f.h.history().entryCount(), 0);
        EXPECT_FALSE(f.input->isMousePressed());
    }
}

TEST(CanvasInput, RightButtonChoosesBetweenMenusPaintingAndPassingOn)
{
    struct Case {
        const char* tool;
        PencilRightClickBehavior behavior;
        InkType ink;
        std::uint64_t mods;
        bool selected;
        bool taken;
        std::string menu; // "" none, "paint" a stroke
    };
    using B = PencilRightClickBehavior;
    // Reading the rows: the context-menu setting gives the tool menu, or the selection menu when
    // the press is inside a selection, but ramp shading turns it into a stroke. "Fill" without
    // Command is passed on for each of the three settings tried. With Command held, "Brush" gets
    // the tool menu, while "Fill" gets a menu just when there is a selection under the pointer.
    const Case cases[] = {
        {"Pencil", B::contextMenu, InkType::normal, 0, false, true, "tool"},
        {"Pencil", B::contextMenu, InkType::normal, 0, true, true, "selection"},
        {"Pencil", B::contextMenu, InkType::rampShading, 0, false, true, "paint"},
        {"Fill", B::erase, InkType::normal, 0, false, false, ""},
        {"Fill", B::pickColor, InkType::normal, 0, false, false, ""},
        {"Brush", B::paintBackground, InkType::normal, ModifierFlags::command, false, true, "tool"},
        {"Fill", B::paintBackground, InkType::normal, ModifierFlags::command, true, true, "selection"},
        {"Fill", B::paintBackground, InkType::normal, ModifierFlags::command, false, false, ""},
        {"Fill", B::paintBackground, InkType::normal, 0, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.menu);
        Artwork art = Artwork::make(16, 16);
        if (c.selected) art.selection = Selection {Rect {{0, 0}, {4, 4}}};
        InputFixture f(art);
        RecordingTool tool(c.tool);
        f.tools.selectTool(tool);
        f.tools.editSettings().inkType = c.ink;
        f.h.settings().setPencilRightClickBehavior(c.behavior);
        // Pixel (1, 1) lies inside the 4 x 4 selection of the rows that have one, so those rows
        // test a press on the selection and not beside it.
        EXPECT_EQ(f.input->rightMouseDown(f.event(1, 1, c.mods)), c.taken);
        if (c.menu == "paint") {
            ASSERT_EQ(tool.kinds(), "d");
            EXPECT_TRUE(tool.calls[0].context.isRightClick);
            EXPECT_EQ(tool.calls[0].context.foregroundColor, black); // ramp reverse keeps the colours
            EXPECT_TRUE(f.host.menus.empty());
        } else {
            EXPECT_TRUE(tool.calls.empty());
            // An empty menu text stands for no menu at all, so the expected list is empty and not
            // a list with one empty string.
            EXPECT_EQ(f.host.menus, c.menu.empty() ? std::vector<std::string> {} : std::vector<std::string> {c.menu});
        }
    }
}

// ---- Symmetry axes ---------------------------------------------------------------

// 16 x 16 at zoom 4 from (10, 20): the centred vertical axis is at view x 40
// and its handle at (40, 6).
TEST(CanvasInput, DraggingTheSymmetryHandleMovesTheAxisWithoutAStroke)
{
    InputFixture f;
    f.tools.editSettings().symmetryState.enabled = true;
    f.tools.editSettings().symmetryState.mode.rawValue = SymmetryMode::vertical;
    // Places an event at canvas x cx with the view's y fixed at 60. For a vertical axis the x
    // alone matters: 5.2 becomes view x 30.8.
    const auto drag = [&](double cx, std::uint64_t mods = 0) {
        PointerEvent e = f.event(0, 0, mods);
        e.location = {10 + 4 * cx, 60};
        return e;
    };
    // The centred axis is at canvas x 8, view x 10 + 4 * 8 = 42, and its handle sits 14 points
    // above the artwork's top edge at y 20. A press at (40, 6) is thus 2 points beside the handle
    // and still grabs it.
    PointerEvent press = f.event(0, 0);
    press.location = {40, 6};
    f.input->mouseDown(press);
    EXPECT_TRUE(f.input->symmetryHandleDragging());

    f.input->mouseDragged(drag(5.2));
    // Without Shift the axis goes to the nearest half pixel: 5.2 becomes 5.0, and 9.26 further
    // down becomes 9.5.
    EXPECT_EQ(f.tools.settings().symmetryState.axisX, 5.0);
    // Within 1/60 s of the last move: held back...
    f.h.mainQueue().advance(0.01);
    f.input->mouseDragged(drag(9.26));
    EXPECT_EQ(f.tools.settings().symmetryState.axisX, 5.0);
    // ...and applied by the release, wherever the release happens.
    f.input->mouseUp(drag(2));
    EXPECT_EQ(f.tools.settings().symmetryState.axisX, 9.5);
    EXPECT_EQ(f.tools.settings().symmetryState.axisY, -1); // not an axis of the mode
    EXPECT_FALSE(f.input->symmetryHandleDragging());
    f.h.mainQueue().runPending();
    // Moving the axis changes a tool setting and not the artwork, so even after the queue has run
    // there is nothing to undo and nothing was committed.
    EXPECT_FALSE(f.h.history().canUndo());
    EXPECT_EQ(f.host.commits, 0);
    EXPECT_EQ(f.pixel(9, 10), clear);

    // Shift snaps to a fraction.
    press.location.x = 10 + 4 * 9.5;
    // The handle followed the axis to 9.5, so the press has to be at view x 48. The full second on
    // the queue clears the 1/60 s limit, and the next drag is applied directly.
    f.input->mouseDown(press);
    f.h.mainQueue().advance(1);
    f.input->mouseDragged(drag(5.5, ModifierFlags::shift));
    f.input->mouseUp(drag(5.5, ModifierFlags::shift));
    // Canvas x 5.5 is already a half and would have been kept without Shift. With Shift it goes to
    // 16 / 3, about 5.33.
    EXPECT_DOUBLE_EQ(f.tools.settings().symmetryState.axisX, 16.0 / 3); // a third of the canvas
    // A press on the axis line inside the picture is the tool's.
    PointerEvent onAxis = f.event(0, 8);
    // One view point to the right of the axis line but in row 8 of the picture. Close as it is,
    // the handle lies outside the artwork, so no axis drag may start and the axis must stay at 16
    // / 3.
    onAxis.location.x = 10 + 4 * (16.0 / 3) + 1;
    f.input->mouseDown(onAxis);
    EXPECT_FALSE(f.input->symmetryHandleDragging());
    f.input->mouseUp(onAxis);
    EXPECT_DOUBLE_EQ(f.tools.settings().symmetryState.axisX, 16.0 / 3);
    // Off the axis the pencil draws as ever.
    f.stroke({{2, 2}});
    f.h.mainQueue().runPending();
    EXPECT_EQ(f.pixel(2, 2), black);
}

// The menu comes from the axes' handle, outside the picture, as the left
// button's drag does; beside the axis, or on its line across the picture
// at any zoom, the right button paints as ever.
TEST(CanvasInput, RightPressOnTheSymmetryHandleOpensItsMenuAndBesideTheAxisPaints)
{
    // The larger zoom guards against a grab distance measured in the wrong unit: the centre of
    // pixel 7 is half a pixel from the axis, 2 view points at zoom 4 but 6.5 at zoom 13.
    for (const double zoom : {4.0, 13.0}) {
        SCOPED_TRACE(zoom);
        InputFixture f;
        f.model.zoomLevel = zoom;
        f.h.settings().setPencilRightClickBehavior(PencilRightClickBehavior::paintBackground);
        f.tools.editSettings().backgroundColor = red;
        f.tools.editSettings().symmetryState.enabled = true;
        f.tools.editSettings().symmetryState.mode.rawValue = SymmetryMode::vertical;
        // Sends a full right click and settles, so that a stroke is committed before the next
        // check. It returns what the press returned, which is true for painting and for the menu
        // alike; the menus and the history tell the two apart.
        const auto right = [&](Point p) {
            PointerEvent e = f.event(0, 0);
            e.location = p;
            const bool taken = f.input->rightMouseDown(e);
            f.input->rightMouseUp(e);
            f.h.settle();
            return taken;
        };
        // Pixel 7 lies against the axis at x 8; the handle is 14 pt above the picture.
        const auto pixelCentre = [&](double px, double py) {
            return Point {10 + zoom * (px + 0.5), 20 + zoom * (py + 0.5)};
        };
        EXPECT_TRUE(right(pixelCentre(7, 3)));
        EXPECT_TRUE(f.host.menus.empty());
        EXPECT_EQ(f.pixel(7, 3), red);
        EXPECT_EQ(f.pixel(8, 3), red); // the mirror
        EXPECT_TRUE(right({10 + zoom * 8, 20 + zoom * 10}));
        EXPECT_TRUE(f.host.menus.empty());
        // Two strokes so far: the one beside the axis, whose mirrored pixel belongs to the same
        // step, and the one exactly on the axis line in row 10. The handle's menu below adds none.
        EXPECT_EQ(f.h.history().entryCount(), 2);
        EXPECT_TRUE(right({10 + zoom * 8, 6}));
        EXPECT_EQ(f.host.menus, std::vector<std::string> {"symmetry"});
        EXPECT_EQ(f.h.history().entryCount(), 2);
    }
}

TEST(CanvasInput, RightPressOnTheSymmetryHandleOpensItsMenuFirst)
{
    Artwork art = Artwork::make(16, 16);
    art.selection = Selection {Rect {{0, 0}, {16, 16}}};
    InputFixture f(art);
    f.tools.editSettings().symmetryState.enabled = true;
    f.tools.editSettings().symmetryState.mode.rawValue = SymmetryMode::vertical;
    // Command and a selection over the whole artwork would normally lead to the selection menu.
    // The handle is asked first, so the symmetry menu has to win.
    PointerEvent e = f.event(7, 3, ModifierFlags::command);
    e.location = {40, 6};
    EXPECT_TRUE(f.input->rightMouseDown(e));
    // With a diagonal axis in the mode as well, the same press asks for the menu with its flip
    // entry.
    f.tools.editSettings().symmetryState.mode.rawValue = SymmetryMode::vertical | SymmetryMode::diagonal;
    EXPECT_TRUE(f.input->rightMouseDown(e));
    EXPECT_EQ(f.host.menus, (std::vector<std::string> {"symmetry", "symmetry+flip"}));
    EXPECT_FALSE(f.input->isRightClickDrawing());

    // The three menu actions touch different things. Flipping turns the diagonal; centring puts
    // axisX back to -1 and leaves the flip alone; resetting takes the flip away too. None of them
    // changes which axes are in the mode.
    f.tools.editSettings().symmetryState.axisX = 3;
    f.input->flipDiagonalSymmetry();
    EXPECT_TRUE(f.tools.settings().symmetryState.diagonalFlipped);
    f.input->centerSymmetry();
    EXPECT_EQ(f.tools.settings().symmetryState.axisX, -1);
    EXPECT_TRUE(f.tools.settings().symmetryState.diagonalFlipped);
    f.input->resetSymmetry();
    EXPECT_FALSE(f.tools.settings().symmetryState.diagonalFlipped);
    EXPECT_EQ(f.tools.settings().symmetryState.mode.rawValue, SymmetryMode::vertical | SymmetryMode::diagonal);

    // Symmetry off: the press is the ordinary right button again.
    f.tools.editSettings().symmetryState.enabled = false;
    // The earlier symmetry menus are cleared first so that the list compared below holds just this
    // press.
    f.host.menus.clear();
    e.location = f.at(7, 3);
    EXPECT_TRUE(f.input->rightMouseDown(e));
    EXPECT_EQ(f.host.menus, std::vector<std::string> {"selection"});
}

// ---- Keys ---------------------------------------------------------------------------

TEST(CanvasInput, ArrowKeysNudgeASelectionAsOneStepEach)
{
    Artwork art = Artwork::make(16, 16);
    art.selection = Selection {Rect {{2, 3}, {4, 4}}};
    InputFixture f(art);
    RecordingTool select("Rectangle Select");
    f.tools.selectTool(select);
    EXPECT_TRUE(f.input->keyDown({keyCode::rightArrow, {}}));
    EXPECT_EQ(f.h.artwork().selection->bounds.origin, (Point {3, 3}));
    // Shift makes the step 8 pixels: y goes from 3 to -5. The selection may leave the artwork and
    // keeps its full size; cutting it at the edge would lose area that a nudge back could not
    // restore.
    EXPECT_TRUE(f.input->keyDown({keyCode::upArrow, {ModifierFlags::shift}}));
    EXPECT_EQ(f.h.artwork().selection->bounds.origin, (Point {3, -5}));
    EXPECT_EQ(f.h.artwork().selection->bounds.size, (Size {4, 4}));
    f.h.settle();
    // Each key press is its own step, so undo goes back one nudge at a time, from (3, -5) to (3,
    // 3) to (2, 3). The positions changed at once, before the queue was settled.
    ASSERT_EQ(f.h.history().entryCount(), 2);
    EXPECT_EQ(f.h.history().entries()[0].actionName, "Move Selection");
    // The step's icon is taken from the current tool, here the recording tool's fixed text.
    EXPECT_EQ(f.h.history().entries()[0].iconName, "probe.icon");
    f.h.undo();
    EXPECT_EQ(f.h.artwork().selection->bounds.origin, (Point {3, 3}));
    f.h.undo();
    EXPECT_EQ(f.h.artwork().selection->bounds.origin, (Point {2, 3}));
    f.h.redo();
    EXPECT_EQ(f.h.artwork().selection->bounds.origin, (Point {3, 3}));
}

TEST(CanvasInput, KeysWithoutASelectionStepFramesOrGoOn)
{
    InputFixture f;
    RecordingTool select("Rectangle Select");
    f.tools.selectTool(select);
    std::vector<std::string> posted;
    // Holds the four connections until the test ends, so that the handlers stay attached while the
    // keys are sent.
    std::vector<ScopedConnection> watches;
    for (auto name : {command::frameForward, command::frameBackward, command::focusNextPanel,
             command::focusPreviousPanel})
        watches.push_back(f.center.observe(std::string(name), [&](const Notification& n) { posted.push_back(n.name); }));
    // Without a selection to nudge, right and left step through the frames. Up has no such use and
    // returns false, which leaves the key to others. A handled key returns true and posts one
    // notification.
    EXPECT_TRUE(f.input->keyDown({keyCode::rightArrow, {}}));
    EXPECT_TRUE(f.input->keyDown({keyCode::leftArrow, {}}));
    EXPECT_FALSE(f.input->keyDown({keyCode::upArrow, {}}));
    EXPECT_TRUE(f.input->keyDown({keyCode::tab, {ModifierFlags::option}}));
    EXPECT_EQ(posted, (std::vector<std::string> {"frameForward", "frameBackward", "focusPreviousPanel"}));
    EXPECT_EQ(f.h.history().entryCount(), 0);
}

TEST(CanvasInput, APressTellsThePanelsWheneverTheCanvasTakesTheFocusBack)
{
    InputFixture f;
    RecordingTool select("Rectangle Select");
    f.tools.selectTool(select);
    std::vector<std::string> posted;
    std::vector<ScopedConnection> watches;
    for (auto name : {command::unfocusPanels, command::canvasFocused})
        watches.push_back(
            f.center.observe(std::string(name), [&](const Notification& n) { posted.push_back(n.name); }));
    // The release belongs to the click: without it the next press would arrive while the button
    // still counts as down.
    auto click = [&] {
        f.input->mouseDown(f.event(1, 1));
        f.input->mouseUp(f.event(1, 1));
    };
    click();
    // The order is fixed: panels are told to let go before the canvas announces itself. The host's
    // focus() then sets its flag, which is why the second click posts nothing.
    EXPECT_EQ(posted, (std::vector<std::string> {"unfocusPanels", "canvasFocused"}));
    click(); // still focused: nothing new
    EXPECT_EQ(posted.size(), 2u);
    f.host.focused = false; // a panel field took the keyboard focus
    click();
    EXPECT_EQ(posted, (std::vector<std::string> {"unfocusPanels", "canvasFocused", "unfocusPanels", "canvasFocused"}));
}

TEST(CanvasInput, DigitKeysDriveTheTemporaryBrushSlotsOfDrawingTools)
{
    InputFixture f;
    // The fixture's pencil counts as a drawing tool. Plain, Shift and Shift with Option each reach
    // a different slot call, recorded as 'a', 's' and 'c' with the digit. Option alone and Command
    // alone return false and call nothing, so those shortcuts remain free.
    EXPECT_TRUE(f.input->keyDown({keyCode::digit3, {}}));
    EXPECT_TRUE(f.input->keyDown({keyCode::digit3, {ModifierFlags::shift}}));
    EXPECT_TRUE(f.input->keyDown({keyCode::digit0, {ModifierFlags::shift | ModifierFlags::option}}));
    EXPECT_FALSE(f.input->keyDown({keyCode::digit3, {ModifierFlags::option}}));
    EXPECT_FALSE(f.input->keyDown({keyCode::digit3, {ModifierFlags::command}}));
    EXPECT_EQ(f.tools.slotCalls, (std::vector<std::pair<char, int>> {{'a', 3}, {'s', 3}, {'c', 0}}));
    RecordingTool fill("Fill");
    f.tools.selectTool(fill);
    EXPECT_FALSE(f.input->keyDown({keyCode::digit3, {}}));
}

// ---- Scroll, pinch and zoom ----------------------------------------------------------

TEST(CanvasInput, CommandWheelZoomsOneSnapLevelAroundThePointer)
{
    InputFixture f;
    // With the setting off, Command is what makes the wheel zoom. It is set here because the
    // default is the reverse.
    f.h.settings().setZoomWithScrollWheel(false);
    f.model.panOffset = {6, -4};
    const Point pointer {150, 30};
    // Undoes the view transform: take away the view's centre (100, 50) and the pan, then divide by
    // the zoom. With pan (6, -4) and zoom 4, the pointer at (150, 30) is over (11, -4), measured
    // from the canvas centre. That value must survive the zoom, so the pan has to change with it.
    auto canvasPointUnder = [&](Point p) {
        return Point {(p.x - 100 - f.model.panOffset.width) / f.model.zoomLevel,
            (p.y - 50 - f.model.panOffset.height) / f.model.zoomLevel};
    };
    const Point before = canvasPointUnder(pointer);
    const std::vector<double>& levels = f.model.snapLevels();
    // The first level above 4. Searching from 4.001 steps over the level 4 itself, and
    // dereferencing the result needs at least one higher level in the sorted list.
    const double up = *std::upper_bound(levels.begin(), levels.end(), 4.001);

    f.input->scrollWheel({pointer, {ModifierFlags::command}, 0, 1});
    EXPECT_DOUBLE_EQ(f.model.zoomLevel, up);
    EXPECT_NEAR(canvasPointUnder(pointer).x, before.x, 1e-9);
    EXPECT_NEAR(canvasPointUnder(pointer).y, before.y, 1e-9);
    EXPECT_EQ(f.host.idleRenders, 1);

    f.input->scrollWheel({pointer, {ModifierFlags::command}, 0, -1});
    // One notch back lands on exactly 4, since 4 is itself a snap level. The pan is corrected
    // again, so the same canvas point stays under the pointer.
    EXPECT_DOUBLE_EQ(f.model.zoomLevel, 4);
    EXPECT_NEAR(canvasPointUnder(pointer).x, before.x, 1e-9);

    // At the last level it stays; a zero delta only schedules the idle render.
    f.model.zoomLevel = levels.back();
    f.input->scrollWheel({pointer, {ModifierFlags::command}, 0, 1});
    EXPECT_DOUBLE_EQ(f.model.zoomLevel, levels.back());
    f.input->scrollWheel({pointer, {ModifierFlags::command}, 0, 0});
    // Four wheel events, four requests: one up, one down, one stopped at the last level and one
    // with zero delta. The request does not depend on whether the zoom changed.
    EXPECT_EQ(f.host.idleRenders, 4);
}

TEST(CanvasInput, ScrollWithoutCommandPansByTheRawDeltas)
{
    InputFixture f;
    f.h.settings().setZoomWithScrollWheel(false);
    f.model.panOffset = {1, 2};
    f.input->scrollWheel({{50, 50}, {}, 3, -7});
    // The deltas are added as they are, (1 + 3, 2 - 7), with no scaling by the zoom. Panning
    // leaves the scale alone and asks for no idle render.
    EXPECT_EQ(f.model.panOffset, (Size {4, -5}));
    EXPECT_EQ(f.host.idleRenders, 0);
}

// The Scroll Wheel setting: "Zoom" (the default) zooms with the plain wheel
// and pans with Ctrl; "Pan" the other way round.
TEST(CanvasInput, TheWheelZoomsOrPansAsTheSettingSays)
{
    // The temporary fixture lives until the end of the full expression, long enough for its
    // setting to be read before anything has changed it.
    EXPECT_TRUE(InputFixture().h.settings().zoomWithScrollWheel()) << "Zoom is the default";
    const struct {
        bool zoomSetting;
        std::uint64_t modifiers;
        bool zooms;
    } cases[] = {
        {true, 0, true},
        {true, ModifierFlags::command, false},
        {false, 0, false},
        {false, ModifierFlags::command, true},
    };
    for (const auto& c : cases) {
        InputFixture f;
        f.h.settings().setZoomWithScrollWheel(c.zoomSetting);
        f.model.panOffset = {1, 2};
        // One event serves both outcomes. Where it pans, the 15 is added to the vertical offset, 2
        // + 15 = 17; where it zooms, just the direction is checked, as the exact level is tested
        // elsewhere.
        f.input->scrollWheel({{150, 30}, {c.modifiers}, 0, 15});
        const std::string name = std::string(c.zoomSetting ? "Zoom" : "Pan") + (c.modifiers ? " with Ctrl" : "");
        if (c.zooms) {
            EXPECT_GT(f.model.zoomLevel, 4) << name;
        } else {
            EXPECT_DOUBLE_EQ(f.model.zoomLevel, 4) << name;
            EXPECT_EQ(f.model.panOffset, (Size {1, 17})) << name;
        }
    }
}

TEST(CanvasInput, PinchEndSnapsToTheNearestLevel)
{
    InputFixture f;
    f.input->magnify({{100, 50}, 0.0, GesturePhase::began});
    // Written straight to the model in place of the pinch's own changes, so the test depends on
    // what the end of the gesture does with a zoom between two levels.
    f.model.zoomLevel = 4.4;
    f.input->magnify({{100, 50}, 0.0, GesturePhase::ended});
    EXPECT_DOUBLE_EQ(f.model.zoomLevel, f.model.nearestSnapLevel(4.4));
    EXPECT_EQ(f.host.idleRenders, 1);
}

TEST(CanvasInput, ZoomToolClickStepsInOrOutAtThePointer)
{
    InputFixture f;
    RecordingTool zoom("Zoom");
    f.tools.selectTool(zoom);
    const std::vector<double>& levels = f.model.snapLevels();
    // As in the wheel test, 4.001 finds the next level above 4 and not 4 itself.
    const double up = *std::upper_bound(levels.begin(), levels.end(), 4.001);
    f.input->mouseDown(f.event(1, 1));
    f.input->mouseUp(f.event(1, 1));
    EXPECT_DOUBLE_EQ(f.model.zoomLevel, up);
    // The zoom happens on the press, so this and the following presses are checked without a
    // release in between.
    f.input->mouseDown(f.event(1, 1, ModifierFlags::option));
    EXPECT_DOUBLE_EQ(f.model.zoomLevel, 4);
    // In the Out mode a click zooms out and Option zooms in.
    f.tools.editSettings().zoomModeOut = true;
    f.input->mouseDown(f.event(1, 1));
    // lower_bound finds 4 itself and the step back gives the level just below it, which needs 4
    // not to be the first level. The Option press after it climbs back to 4.
    EXPECT_DOUBLE_EQ(f.model.zoomLevel, *(std::lower_bound(levels.begin(), levels.end(), 4.0) - 1));
    f.input->mouseDown(f.event(1, 1, ModifierFlags::option));
    EXPECT_DOUBLE_EQ(f.model.zoomLevel, 4);
    // The input does the zooming itself; the tool named "Zoom" gets neither the presses nor the
    // release.
    EXPECT_TRUE(zoom.calls.empty());
}

TEST(CanvasInput, HandToolPansByTheDragDeltas)
{
    InputFixture f;
    RecordingTool hand("Hand");
    f.tools.selectTool(hand);
    f.input->mouseDown(f.event(1, 1));
    EXPECT_EQ(f.host.cursor, CanvasCursor::closedHand);
    PointerEvent e = f.event(2, 2);
    // The event's position moved by 4 points each way, but its delta says (5, -3). The pan has to
    // follow the delta: once the canvas moves under the hand, positions are no steady measure.
    e.delta = {5, -3};
    f.input->mouseDragged(e);
    f.input->mouseUp(f.event(2, 2));
    EXPECT_EQ(f.model.panOffset, (Size {5, -3}));
    EXPECT_EQ(f.host.cursor, CanvasCursor::openHand);
    EXPECT_TRUE(hand.calls.empty());
}

// ---- Tool contexts ----------------------------------------------------------------------

TEST(CanvasInput, ContextsCarryTheEventTheColoursAndTheStampWord)
{
    InputFixture f;
    f.tools.editSettings().foregroundColor = red;
    // Bit 29 is set in the tile word before any flip is switched on. The stamp word checked below
    // is 5 with bits 29 and 31 set and bit 30 clear, so the flips are added by bit operations and
    // not by sums, which would carry bit 29 into bit 30.
    f.tools.editSettings().selectedTileID = (1u << 29) | 5u;
    f.tools.editSettings().stampFlipX = true;
    f.tools.editSettings().stampFlipD = true;

    auto none = f.input->makeToolContext({ModifierFlags::option}, false, nullptr, false);
    ASSERT_TRUE(none);
    // Without an event there is no pressure to report, so it is 0 and the input does not count as
    // a tablet. The other fields still come from the tool settings, the model and the host: the
    // offset is the origin of the canvas rectangle.
    EXPECT_EQ(none->tabletPressure, 0);
    EXPECT_FALSE(none->isTabletInput);
    EXPECT_TRUE(none->isOptionClick);
    EXPECT_EQ(none->foregroundColor, red);
    EXPECT_EQ(none->stampPackedTileID, 5u | (1u << 29) | (1u << 31));
    EXPECT_EQ(none->zoomLevel, 4);
    EXPECT_EQ(none->canvasOffset, (Point {10, 20}));
    EXPECT_EQ(none->brushFlow, 1);
    EXPECT_TRUE(none->brushPressureEnabled);
    EXPECT_EQ(none->brushPressureSensitivity, 0.5);

    const PointerEvent mouse = f.event(1, 1, 0, 0.7f);
    // The second argument swaps the two colours and the last one, used further down, does not;
    // either of them marks the context as a right click. White is the background a fresh fixture
    // starts with.
    auto swapped = f.input->makeToolContext({}, true, &mouse, false);
    EXPECT_EQ(swapped->foregroundColor, (PixelColor {255, 255, 255, 255}));
    EXPECT_EQ(swapped->backgroundColor, red);
    EXPECT_TRUE(swapped->isRightClick);
    // The mouse event carries pressure 0.7, and that is passed through, but a pressure alone does
    // not make it tablet input; the device decides.
    EXPECT_FALSE(swapped->isTabletInput);
    EXPECT_FLOAT_EQ(swapped->tabletPressure, 0.7f);
    auto reversed = f.input->makeToolContext({}, false, &mouse, true);
    EXPECT_EQ(reversed->foregroundColor, red);
    EXPECT_TRUE(reversed->isRightClick);
    PointerEvent proximity = mouse;
    proximity.device = PointerDevice::tabletProximity;
    EXPECT_TRUE(f.input->makeToolContext({}, false, &proximity, false)->isTabletInput);
}

TEST(CanvasInput, AGroupAsActiveLayerRedirectsToADrawableLayerInside)
{
    // Layers: 0 normal, 1 group holding what the case puts at 2 and 3.
    struct Case {
        const char* what;
        bool reference2, reference3, group2, group3, empty;
        int expected;
    };
    // Index 3 is preferred over 2 when both are equally suitable, as the rows with two references
    // or two groups show. A normal layer beats a reference, so the first row gives 2. An empty
    // group has nothing to offer and remains active itself.
    const Case cases[] = {
        {"normal and reference", false, true, false, false, false, 2},
        {"only references", true, true, false, false, false, 3},
        {"only groups", false, false, true, true, false, 3},
        {"empty group", false, false, false, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Artwork art = Artwork::make(16, 16);
        // The group is copied into the artwork first and the children name its id as parent, which
        // works because the copy keeps the id.
        ArtworkLayer group = ArtworkLayer::make("Group", 16, 16);
        group.isGroup = true;
        art.layers.push_back(group);
        if (!c.empty) {
            for (int k = 2; k <= 3; ++k) {
                ArtworkLayer l = ArtworkLayer::make("Child", 16, 16);
                l.parentGroupId = group.id;
                l.isReference = k == 2 ? c.reference2 : c.reference3;
                l.isGroup = k == 2 ? c.group2 : c.group3;
                art.layers.push_back(l);
            }
        }
        InputFixture f(art);
        f.tools.setActiveLayerIndex(1);
        auto context = f.input->makeToolContext({}, false, nullptr, false);
        EXPECT_EQ(context->activeLayerIndex, c.expected);
        // The redirect is written back to the tool source too. Were it in the context alone, the
        // tool and the rest of the program would disagree about the active layer.
        EXPECT_EQ(f.tools.activeLayerIndex(), c.expected);

        // The hand keeps the group.
        RecordingTool hand("Hand");
        f.tools.selectTool(hand);
        f.tools.setActiveLayerIndex(1);
        EXPECT_EQ(f.input->makeToolContext({}, false, nullptr, false)->activeLayerIndex, 1);
    }
}

TEST(CanvasInput, CallbacksOfAContextThatOutlivesItsCanvasDoNothing)
{
    InputFixture f;
    auto context = f.input->makeToolContext({}, false, nullptr, false);
    // Destroys the input while the context still holds callbacks made by it. Each call below would
    // leave a trace if it got through: a 2 x 2 document, a warning or active layer 4.
    f.input.reset();
    context->updateArtwork(Artwork::make(2, 2));
    context->showCanvasWarning("late");
    context->setActiveLayerIndex(4);
    EXPECT_EQ(f.h.artwork().width, 16);
    EXPECT_TRUE(f.host.warnings.empty());
    EXPECT_EQ(f.tools.activeLayerIndex(), 0);
}

TEST(CanvasInput, ControlClickOpensTheSelectionOrTheToolMenu)
{
    Artwork art = Artwork::make(16, 16);
    art.selection = Selection {Rect {{0, 0}, {4, 4}}};
    InputFixture f(art);
    // Pixel (1, 1) is inside the selection and (9, 9) outside, which decides between the two
    // menus. Neither click begins a press, so no releases are sent and the input is still idle at
    // the end.
    f.input->mouseDown(f.event(1, 1, ModifierFlags::control));
    f.input->mouseDown(f.event(9, 9, ModifierFlags::control));
    EXPECT_EQ(f.host.menus, (std::vector<std::string> {"selection", "tool"}));
    EXPECT_FALSE(f.input->isMousePressed());
}

TEST(CanvasInput, FillOutsideTheArtworkClearsTheSelectionAsOneUndoableStep)
{
    Artwork art = Artwork::make(16, 16);
    art.selection = Selection {Rect {{0, 0}, {4, 4}}};
    InputFixture f(art);
    RecordingTool fill("Fill");
    f.tools.selectTool(fill);
    // Pixel -3 is at view x 10 - 12 + 2 = 0, left of the artwork's edge at 10. The press is used
    // up by the deselection, so the tool sees the release alone.
    f.input->mouseDown(f.event(-3, 1));
    f.input->mouseUp(f.event(-3, 1));
    f.h.settle();
    EXPECT_FALSE(f.h.artwork().selection);
    ASSERT_EQ(f.h.history().entryCount(), 1);
    EXPECT_EQ(f.h.history().entries().back().actionName, "Deselect");
    EXPECT_EQ(fill.kinds(), "u");
    f.h.history().undo();
    ASSERT_TRUE(f.h.artwork().selection);
    // The selection comes back with its old width of 4, so the step must have kept the whole
    // selection and not just the fact that there was one.
    EXPECT_EQ(f.h.artwork().selection->integerWidth(), 4);
    f.h.redo();
    EXPECT_FALSE(f.h.artwork().selection);
    // Without a selection a press outside records nothing.
    f.input->mouseDown(f.event(-3, 1));
    f.input->mouseUp(f.event(-3, 1));
    f.h.settle();
    EXPECT_EQ(f.h.history().entryCount(), 1);
}

// ---- Tile mode ---------------------------------------------------------------------------

TEST(CanvasInput, TileModeWrapsPressesOntoTheArtworkAndMovesThePointer)
{
    // The artwork at (100, 50), 64 x 64 view points.
    struct Case {
        TileMode mode;
        Point in, out;
        bool warped;
    };
    // The artwork covers x 100 to 164 and y 50 to 114, and a wrap adds or takes away 64. In
    // horizontal mode 180 becomes 116 while y 130 stays, though it lies below the artwork. 99.6 is
    // less than a point outside and still wraps, to 163.6.
    const Case cases[] = {
        {TileMode::horizontal, {180, 70}, {116, 70}, true},
        {TileMode::horizontal, {180, 130}, {116, 130}, true},
        {TileMode::both, {90, 40}, {154, 104}, true},
        {TileMode::both, {99.6, 60}, {163.6, 60}, true},
        {TileMode::both, {120, 60}, {120, 60}, false},
        {TileMode::off, {180, 70}, {180, 70}, false},
    };
    for (const Case& c : cases) {
        InputFixture f;
        f.host.origin = {100, 50};
        f.model.setTileMode(c.mode);
        PointerEvent e;
        e.location = c.in;
        const Point got = f.input->wrapPointForTileMode(e);
        EXPECT_NEAR(got.x, c.out.x, 1e-9);
        EXPECT_NEAR(got.y, c.out.y, 1e-9);
        // The real pointer is moved just when the point changed; otherwise an ordinary move inside
        // the artwork would keep pushing the pointer about.
        EXPECT_EQ(f.host.warps.size(), c.warped ? 1u : 0u);
    }
}

TEST(CanvasInput, OptionStopsTheTileWrapUntilThePointerIsBackInside)
{
    InputFixture f;
    f.host.origin = {100, 50};
    f.model.setTileMode(TileMode::both);
    PointerEvent e;
    e.location = {180, 70};
    e.modifiers = {ModifierFlags::option};
    // The same point is tried twice, first with Option and then without. It passes unchanged both
    // times, so letting go of the key does not make the pointer jump. A visit to (120, 70), inside
    // the artwork, turns the wrap on again.
    EXPECT_EQ(f.input->wrapPointForTileMode(e), (Point {180, 70}));
    e.modifiers = {};
    EXPECT_EQ(f.input->wrapPointForTileMode(e), (Point {180, 70}));
    e.location = {120, 70};
    EXPECT_EQ(f.input->wrapPointForTileMode(e), (Point {120, 70}));
    e.location = {180, 70};
    EXPECT_EQ(f.input->wrapPointForTileMode(e), (Point {116, 70}));
    // During a press points pass unchanged.
    f.input->mouseDown(f.event(1, 1));
    // The press above went through at(), which assumes the artwork at (10, 20), so it is not over
    // pixel (1, 1) here. The test needs nothing from it but the pressed state.
    EXPECT_EQ(f.input->wrapPointForTileMode(e), (Point {180, 70}));
}

} // namespace
} // namespace ferno::testing

#include "canvas/input/ToolManagerToolSource.h"
#include "documents/DocumentNotifications.h"
#include "text/PixelFont.h"
#include "tools/ToolManager.h"

namespace ferno::testing {
namespace {

// A canvas input over the harness's document at (10, 20), zoom 4, whose
// tools are a tool manager's.
struct ManagedInputFixture {
    // Initialization follows the order of these members. makeInput() is called while the fixture
    // is still being built and uses the host, model and tools, so they must stand above owned, and
    // input can be bound once owned holds something.
    ToolHarness h;
    NotificationCenter center;
    ZoomGestureState gesture {h.mainQueue(), center};
    CanvasViewModel model {h.settings(), h.mainQueue(), gesture};
    FakeHost host {h, model};
    ToolManager manager;
    ToolManagerToolSource tools {manager};
    std::unique_ptr<CanvasInput> owned;
    CanvasInput& input;

    explicit ManagedInputFixture(Artwork art)
        : h(std::move(art))
        , manager(services(h))
        , owned(makeInput())
        , input(*owned)
    {
        // Set in the constructor body, before any event is sent, so that the steps made by the
        // manager's tools land in the same history the tests read.
        manager.historyManager = &h.history();
    }
    // Static because it runs in the initializer list, and it takes the harness as an argument so
    // that it cannot touch members that are not built yet.
    static ToolManager::Services services(ToolHarness& harness)
    {
        ToolManager::Services s;
        s.settings = &harness.settings();
        return s;
    }
    // The view point at the centre of a pixel.
    static PointerEvent at(double px, double py)
    {
        PointerEvent e;
        e.location = {10 + 4 * px + 2, 20 + 4 * py + 2};
        return e;
    }
    std::unique_ptr<CanvasInput> makeInput()
    {
        // The zoom is set before the input is created, so the input starts with the scale that
        // at() computes with.
        model.zoomLevel = 4;
        return std::make_unique<CanvasInput>(
            host, model, tools, CanvasInput::Environment {&h.mainQueue(), &center, &h.settings()}, Uuid::random());
    }
};

// The tool manager as the source: its current tool, colours and settings reach the strokes.
TEST(CanvasInputWithToolManager, StrokesUseTheManagersToolColoursAndSymmetry)
{
    ManagedInputFixture f(Artwork::make(16, 16));

    f.manager.setForegroundColor(red);
    // The state is read as a whole, changed in a copy and written back through set(), so the
    // manager receives one complete new value.
    SymmetryState symmetry = f.manager.symmetryState();
    symmetry.enabled = true;
    symmetry.mode = SymmetryMode {SymmetryMode::vertical};
    f.manager.symmetryState.set(symmetry);
    f.h.settle();
    // Counted after settling, so that anything the setup recorded is left out of the comparison
    // below.
    const auto before = f.h.history().entryCount();

    f.input.mouseDown(f.at(2, 3));
    f.input.mouseUp(f.at(2, 3));
    f.h.settle();
    const Uuid layer = f.h.artwork().layers[0].id;
    EXPECT_EQ(f.h.artwork().pixel(layer, 2, 3), red);
    // In a 16-pixel row the mirror of x is 15 - x, so 2 lands on 13. Both pixels belong to one
    // stroke and to one undo step.
    EXPECT_EQ(f.h.artwork().pixel(layer, 13, 3), red); // mirrored across the vertical axis
    ASSERT_EQ(f.h.history().entryCount(), before + 1);
    EXPECT_EQ(f.h.history().entries().back().actionName, "Pencil Stroke");

    // The adapter hands out the manager's own tools.
    EXPECT_EQ(f.tools.currentTool(), &f.manager.pencilTool);
    EXPECT_EQ(f.tools.moveTool(), &f.manager.moveTool);
    EXPECT_EQ(f.tools.eyedropperTool(), &f.manager.eyedropperTool);
}

// A rubber band through the canvas: the tool state the canvas reads while it
// is dragged, and the selection and its one step after the release.
TEST(CanvasInputWithToolManager, TheRectangleSelectToolsDragReachesTheCanvasAndTheDocument)
{
    ManagedInputFixture f(Artwork::make(16, 16));
    f.manager.setCurrentTool(f.manager.rectangleSelectTool);
    f.h.settle();
    const auto before = f.h.history().entryCount();

    f.input.mouseDown(f.at(2, 2));
    f.input.mouseDragged({f.at(5, 3)});
    // A copy taken in the middle of the drag. It has to be read before the release, because the
    // preview is gone afterwards.
    const CanvasToolSettings dragging = f.tools.settings();
    EXPECT_TRUE(dragging.selectionToolDragging);
    // Both corner pixels are included: from (2, 2) to (5, 3) is 5 - 2 + 1 = 4 wide and 3 - 2 + 1 =
    // 2 high. The final selection has the same size, so what was previewed is what is selected.
    EXPECT_EQ(dragging.selectionPreviewRect, (Rect {{2, 2}, {4, 2}}));
    f.input.mouseUp(f.at(5, 3));
    f.h.settle();
    ASSERT_TRUE(f.h.artwork().selection);
    EXPECT_EQ(f.h.artwork().selection->bounds, (Rect {{2, 2}, {4, 2}}));
    ASSERT_EQ(f.h.history().entryCount(), before + 1);
    EXPECT_EQ(f.h.history().entries().back().actionName, "Rectangular Selection");
    EXPECT_FALSE(f.tools.settings().selectionPreviewRect);
}

// The move tool on a text layer, through the canvas: a drag moves the text
// box by whole pixels as one "Move text" step, and the arrow keys nudge it
// one step each, also while a selection is there (which stays put).
TEST(CanvasInputWithToolManager, TheMoveToolSlidesATextLayersBox)
{
    // A lambda called on the spot builds the artwork, because the fixture takes a finished one.
    // The box starts at (2, 3) with size 9 x 8, and the drag below begins inside it at (4, 4).
    ManagedInputFixture f([] {
        Artwork art = Artwork::make(16, 16);
        ArtworkLayer& layer = art.layers[0];
        layer.isText = true;
        TextContent text;
        text.runs = {{PixelFont::builtinRef(), PixelColor {255, 0, 0, 255}}};
        text.content = {{"A", 0}};
        text.boxMode = BoxMode::box(IntPoint {2, 3}, 9, 8);
        layer.text = text;
        return art;
    }());
    f.manager.setCurrentTool(f.manager.moveTool);
    f.h.settle();
    const auto before = f.h.history().entryCount();
    const auto origin = [&] { return f.h.artwork().layers[0].text->boxMode.origin; };

    f.input.mouseDown(f.at(4, 4));
    f.input.mouseDragged(f.at(5, 4));
    f.input.mouseDragged(f.at(7, 6));
    // The offset is measured from the press, (7 - 4, 6 - 4), not from the previous drag. On
    // release it is added to the box's origin: (2 + 3, 3 + 2) = (5, 5), with the box's width and
    // kind unchanged.
    EXPECT_EQ(f.tools.settings().moveOffset, (IntPoint {3, 2}));
    f.input.mouseUp(f.at(7, 6));
    f.h.settle();
    EXPECT_EQ(origin(), (IntPoint {5, 5}));
    EXPECT_EQ(f.h.artwork().layers[0].text->boxMode.width, 9);
    EXPECT_EQ(f.h.artwork().layers[0].text->boxMode.kind, BoxMode::Kind::box);
    ASSERT_EQ(f.h.history().entryCount(), before + 1);
    EXPECT_EQ(f.h.history().entries().back().actionName, "Move text");
    EXPECT_EQ(f.h.history().entries().back().iconName, "arrow.up.and.down.and.arrow.left.and.right");
    f.h.undo();
    EXPECT_EQ(origin(), (IntPoint {2, 3}));
    f.h.redo();
    EXPECT_EQ(origin(), (IntPoint {5, 5}));

    // A click without a move records nothing.
    f.input.mouseDown(f.at(6, 6));
    f.input.mouseUp(f.at(6, 6));
    f.h.settle();
    EXPECT_EQ(f.h.history().entryCount(), before + 1);

    // Put straight into the document, so it adds no step of its own to the count below.
    f.h.artwork().selection = Selection {Rect {{0, 0}, {4, 4}}};
    EXPECT_TRUE(f.input.keyDown({keyCode::rightArrow, {}}));
    EXPECT_TRUE(f.input.keyDown({keyCode::upArrow, {ModifierFlags::shift}}));
    f.h.settle();
    // From (5, 5), right adds 1 to x and Shift with up takes 8 from y. The drag and the two key
    // presses make the three steps counted from before.
    EXPECT_EQ(origin(), (IntPoint {6, -3}));
    EXPECT_EQ(f.h.artwork().selection->bounds.origin, (Point {0, 0}));
    ASSERT_EQ(f.h.history().entryCount(), before + 3);
    EXPECT_EQ(f.h.history().entries().back().actionName, "Move text");
    f.h.undo();
    f.h.undo();
    EXPECT_EQ(origin(), (IntPoint {5, 5}));
}

// A 64 × 32 artwork at (10, 20), zoom 4, two frames, with a gradient and a
// light on its layer, edited through the tool manager's selections.
struct EffectHandleFixture {
    // The order of the effects matters: the constructor takes the gradient's id from index 0 and
    // the light's from index 1. Both frames get a cel for the layer, the second by copying the
    // first's, so a test can edit one and check that the other is unaffected.
    ToolHarness h {[] {
        Artwork art = Artwork::make(64, 32);
        Trace cel;
        cel.image = PixelBuffer(64, 32);
        art.frames[0].traces[art.layers[0].id] = cel;
        Frame second;
        second.traces = art.frames[0].traces;
        art.frames.push_back(std::move(second));
        LayerEffect gradient;
        gradient.type = LayerEffectType::gradient;
        LayerEffect light;
        light.type = LayerEffectType::dynamicLight;
        art.layers[0].effects = {gradient, light};
        return art;
    }()};
    NotificationCenter center;
    ZoomGestureState gesture {h.mainQueue(), center};
    CanvasViewModel model {h.settings(), h.mainQueue(), gesture};
    FakeHost host {h, model};
    // Created in the constructor body but declared in order of dependence: the source refers to
    // the manager and the input to the source, so they are destroyed from the input back to the
    // manager.
    std::unique_ptr<ToolManager> manager;
    std::unique_ptr<ToolManagerToolSource> tools;
    std::unique_ptr<CanvasInput> input;
    Uuid gradientID, lightID;
    std::vector<std::string> posts;

    EffectHandleFixture()
    {
        model.zoomLevel = 4;
        ToolManager::Services services;
        services.settings = &h.settings();
        manager = std::make_unique<ToolManager>(std::move(services));
        manager->historyManager = &h.history();
        tools = std::make_unique<ToolManagerToolSource>(*manager);
        input = std::make_unique<CanvasInput>(host, model, *tools, CanvasInput::Environment {&h.mainQueue(), &center, &h.settings()}, Uuid::random());
        gradientID = h.artwork().layers[0].effects[0].id;
        lightID = h.artwork().layers[0].effects[1].id;
        // Settling comes before the observer is attached, so posts caused by the setup do not end
        // up in the list.
        h.settle();
        observer = center.observe(std::string(documentMutatedNotification), [this](const Notification& n) {
            if (auto aspect = n.info<std::string>(std::string(infoKey::aspect))) posts.push_back(*aspect);
        });
    }
    // A view point at canvas position (x, y), the pixel's corner.
    static PointerEvent at(double x, double y)
    {
        PointerEvent e;
        e.location = {10 + 4 * x, 20 + 4 * y};
        return e;
    }
    // The effect as the active frame's cel holds it.
    LayerEffect effect(const Uuid& id, int frame = -1)
    {
        // A negative frame means the active one. Tests that switch frames pass the index, since
        // otherwise the helper would follow the switch and look at the wrong cel.
        const Artwork& a = h.artwork();
        const int f = frame < 0 ? a.activeFrameIndex : frame;
        for (const LayerEffect& e : a.effectiveEffects(0, f))
            if (e.id == id) return e;
        // Marks the test as failed but lets it run on with a blank effect, so the checks that
        // follow may fail as well; this message is the one to look at first.
        ADD_FAILURE() << "no effect";
        return {};
    }
    // Declared after posts, and so destroyed before it. The handler captures the fixture and
    // appends to posts, so the connection must not outlive that list.
    ScopedConnection observer;
};

TEST(CanvasInputEffectHandles, AGradientHandleDragEditsTheCelAndRecordsOneStep)
{
    EffectHandleFixture f;
    f.manager->selectedGradientEffect.set(ToolManager::GradientEffectHandle {0, f.gradientID});
    const auto before = f.h.history().entryCount();
    // A press away from the handles does nothing at all.
    f.input->mouseDown(f.at(30, 30));
    f.input->mouseDragged(f.at(31, 30));
    f.input->mouseUp(f.at(31, 30));
    f.h.settle();
    // This covers the current tool too: with an effect selected, a drag beside its handles must
    // not turn into a stroke, which would add a step.
    EXPECT_EQ(f.h.history().entryCount(), before);

    // The default line runs from (-4, 16) to (68, 16): grab its start.
    f.input->mouseDown(f.at(-3.5, 16.5));
    // The press is half a pixel, 2 view points, off the start in each direction and still takes
    // hold of it.
    EXPECT_EQ(f.input->gradientHandleDragTarget(), GradientHandleDragTarget::start);
    f.input->mouseDragged(std::vector<PointerEvent> {f.at(2, 2), f.at(4.9, 7.2)});
    // Only the working copy changed so far.
    EXPECT_FALSE(f.effect(f.gradientID).gradientStartX);
    // The batch ended at (4.9, 7.2), which is floored to pixel (4, 7). The earlier position (2, 2)
    // leaves no trace.
    f.input->mouseUp(f.at(4.9, 7.2));
    f.h.settle();
    const LayerEffect edited = f.effect(f.gradientID);
    EXPECT_EQ(edited.gradientStartX, 4);
    EXPECT_EQ(edited.gradientStartY, 7);
    // The end was not dragged, yet it now holds 68 and 16 explicitly. Once one end is edited, the
    // whole default line is written down.
    EXPECT_EQ(edited.gradientEndX, 68);
    EXPECT_EQ(edited.gradientEndY, 16);
    // The layer's own list and the other frame keep the old line.
    EXPECT_FALSE(f.h.artwork().layers[0].effects[0].gradientStartX);
    // The edit belongs to the active frame's cel. The second frame started with the same content
    // and must not change along with it.
    EXPECT_FALSE(f.effect(f.gradientID, 1).gradientStartX);
    ASSERT_EQ(f.h.history().entryCount(), before + 1);
    EXPECT_EQ(f.h.history().entries().back().actionName, "Adjust Gradient");
    // One post for the whole drag. The press beside the handles above, and the two batched moves,
    // add none.
    EXPECT_EQ(f.posts, std::vector<std::string> {"effects"});

    // Undo takes the field away again instead of filling in the default, so the cel is back to
    // following the default line.
    f.h.undo();
    EXPECT_FALSE(f.effect(f.gradientID).gradientStartX);
    f.h.redo();
    EXPECT_EQ(f.effect(f.gradientID).gradientStartX, 4);

    // Past the canvas the end stops on the last pixel.
    f.input->mouseDown(f.at(68.5, 16.5));
    // The target is clamped to the 64 x 32 artwork: 500 becomes 63 and -40 becomes 0. The
    // untouched default end at 68 lies outside; the limit applies to a dragged position.
    f.input->mouseDragged(f.at(500, -40));
    f.input->mouseUp(f.at(500, -40));
    f.h.settle();
    EXPECT_EQ(f.effect(f.gradientID).gradientEndX, 63);
    EXPECT_EQ(f.effect(f.gradientID).gradientEndY, 0);
}

// An empty layer has no cel: its own list is what the frame shows and what the drag edits.
TEST(CanvasInputEffectHandles, OnALayerWithoutACelTheDragEditsTheLayersList)
{
    EffectHandleFixture f;
    // Clears the cels of both frames in a copy and puts it back, which leaves the layer's own
    // effect list as the one place the effects are held.
    Artwork art = f.h.artwork();
    for (Frame& frame : art.frames) frame.traces.clear();
    f.h.artwork() = art;
    f.manager->selectedDynamicLightEffect.set(ToolManager::GradientEffectHandle {0, f.lightID});
    // The light starts at the middle of the artwork, (32, 16), and the press is half a pixel off
    // it. Dropped at (20.5, 4.5), its origin is floored to x 20.
    f.input->mouseDown(f.at(32.5, 16.5));
    f.input->mouseDragged(f.at(20.5, 4.5));
    f.input->mouseUp(f.at(20.5, 4.5));
    f.h.settle();
    EXPECT_EQ(f.h.artwork().layers[0].effects[1].dlOriginX, 20);
    EXPECT_EQ(f.h.history().entries().back().actionName, "Adjust Dynamic Light");
    f.h.undo();
    EXPECT_FALSE(f.h.artwork().layers[0].effects[1].dlOriginX);
}

TEST(CanvasInputEffectHandles, ALightDragIsOneStepThatUndoesInTheFrameOfTheDrag)
{
    EffectHandleFixture f;
    f.manager->selectedDynamicLightEffect.set(ToolManager::GradientEffectHandle {0, f.lightID});
    // The setting would keep layer operations out of the history. An effect drag must be undoable
    // regardless.
    f.h.settings().setHistoryRecordLayerOps(false); // the step is kept all the same
    const auto before = f.h.history().entryCount();

    f.input->mouseDown(f.at(32.5, 16.5)); // the origin
    EXPECT_EQ(f.input->dynamicLightHandleDragTarget(), DynamicLightHandleDragTarget::origin);
    f.input->mouseDragged(f.at(10.2, 5.7));
    f.input->mouseUp(f.at(10.2, 5.7));
    f.h.settle();
    LayerEffect moved = f.effect(f.lightID);
    // (10.2, 5.7) is floored to (10, 5), and the anchor's y takes the same 5. The magnitude of 32
    // is written out too, so all fields are present for the next drag.
    EXPECT_EQ(moved.dlOriginX, 10);
    EXPECT_EQ(moved.dlAnchorY, 5);
    EXPECT_EQ(moved.dlMagnitude, 32);
    ASSERT_EQ(f.h.history().entryCount(), before + 1);
    EXPECT_EQ(f.h.history().entries().back().actionName, "Adjust Dynamic Light");
    EXPECT_EQ(f.h.history().entries().back().iconName, "sun.max");

    // A drag that ends where it began, with every field present, records nothing.
    f.input->mouseDown(f.at(10.5, 5.5));
    f.input->mouseDragged(f.at(20, 20));
    f.input->mouseDragged(f.at(10.5, 5.5));
    f.input->mouseUp(f.at(10.5, 5.5));
    f.h.settle();
    // The pointer went to (20, 20) and back, and what counts is the start against the end. The
    // first drag had already filled in every field, so nothing differs; defaults being written out
    // for the first time would have been a change.
    EXPECT_EQ(f.h.history().entryCount(), before + 1);

    // Undo after switching frames still restores the frame the drag edited.
    Artwork switched = f.h.artwork();
    // The frame is switched directly in the document, with no step in the history, so the undo
    // below takes back the light drag and not the switch.
    switched.activeFrameIndex = 1;
    f.h.artwork() = switched;
    f.h.undo();
    EXPECT_FALSE(f.effect(f.lightID, 0).dlOriginX);
    f.h.redo();
    EXPECT_EQ(f.effect(f.lightID, 0).dlOriginX, 10);
    // Redo ran while frame 1 was active and must still have left that frame alone.
    EXPECT_FALSE(f.effect(f.lightID, 1).dlOriginX);
}

TEST(CanvasInputEffectHandles, PixelsUnderThePointerFloorAndWrapOnlyWhilePressed)
{
    EffectHandleFixture f;
    f.model.zoomLevel = 10;
    f.host.origin = {100, 0};
    // (99 - 100) / 10 is -0.1, which has to be floored to -1. Plain truncation gives 0 and would
    // count a strip outside the artwork as its first column.
    EXPECT_EQ(f.input->canvasPixelAtViewPoint({99, 5}).x, -1);
    EXPECT_EQ(f.input->canvasPixelAtViewPoint({100, 5}).x, 0);
    EXPECT_EQ(f.input->canvasPixelAtViewPoint({105, 5}).x, 0);
    f.model.setTileMode(TileMode::horizontal);
    // The tile mode is on but no button is down, so x stays at -1. The y of -2.5 is floored to -3.
    EXPECT_EQ(f.input->canvasPixelAtViewPoint({99, -25}), (IntPoint {-1, -3}));
    f.manager->setCurrentTool(f.manager->sliceTool);
    PointerEvent press;
    press.location = {105, 5};
    press.modifiers = {ModifierFlags::option}; // no tile wrap of the press itself
    f.input->mouseDown(press);
    // With the button down, column -1 wraps to 63 in the 64-pixel width, and column 70 below wraps
    // to 6. The row stays at -3, as the mode repeats in the horizontal direction only.
    EXPECT_EQ(f.input->canvasPixelAtViewPoint({99, -25}), (IntPoint {63, -3}));
    EXPECT_EQ(f.input->canvasPixelAtViewPoint({100 + 10 * 70, 5}).x, 6);
    f.input->mouseUp(press);
}

TEST(CanvasInputEffectHandles, SliceAndTextCursorsFollowWhatIsUnderThePointer)
{
    EffectHandleFixture f;
    Artwork art = f.h.artwork();
    Slice s;
    s.bounds = {{4, 4}, {10, 16}};
    art.slices.mutableItems().push_back(s);
    f.h.artwork() = art;
    f.manager->setCurrentTool(f.manager->sliceTool);
    // cursorFor() takes a tool and modifiers but no position, so the pointer has to be moved first
    // for the answer to refer to (x, y).
    auto cursorAt = [&](double x, double y) {
        f.input->mouseMoved(f.at(x, y));
        return f.input->cursorFor(&f.manager->currentTool(), {});
    };
    // The slice covers x 4 up to 14 and y 4 up to 20, with the far edges excluded. (8, 6) is
    // inside, while x 14 is the first column past it.
    EXPECT_EQ(cursorAt(8, 6), CanvasCursor::move);
    EXPECT_EQ(cursorAt(14, 6), CanvasCursor::slice); // the right edge lies outside
    EXPECT_EQ(cursorAt(30, 30), CanvasCursor::slice);
    // Selecting the slice brings its edge handles into play. They sit at the middle of the sides:
    // (9, 4) on top and (14, 12) on the right. The corner (4, 4) has none and shows the plain
    // slice cursor.
    f.manager->sliceTool.selectedSliceID = s.id;
    EXPECT_EQ(cursorAt(9, 4), CanvasCursor::resizeUpDown);
    EXPECT_EQ(cursorAt(14, 12), CanvasCursor::resizeLeftRight);
    EXPECT_EQ(cursorAt(4, 4), CanvasCursor::slice);

    f.manager->setCurrentTool(f.manager->textTool);
    EXPECT_EQ(cursorAt(30, 30), CanvasCursor::text);
    // The button covers view x 126 to 166 and y 136 to 158. Canvas point (30, 30) is at view (130,
    // 140), inside it, so the arrow replaces the text cursor that the same point gave before.
    f.manager->textTool.commitButtonScreenRect = {{10 + 4 * 29, 20 + 4 * 29}, {40, 22}};
    EXPECT_EQ(cursorAt(30, 30), CanvasCursor::arrow);
}

// The text tool's Done and cancel buttons hang beside the open text, above
// the canvas or past its edge: a press there still reaches them, and any
// other press outside the canvas commits the text.
TEST(CanvasInputEffectHandles, TheTextButtonsTakeTheirPressOutsideTheCanvas)
{
    enum class Press { done, cancel, elsewhere };
    for (const Press where : {Press::done, Press::cancel, Press::elsewhere}) {
        // A press elsewhere is expected to end like Done. Cancel is the one case that throws the
        // text away.
        const bool commit = where != Press::cancel;
        EffectHandleFixture f;
        f.manager->setCurrentTool(f.manager->textTool);
        TextTool& text = f.manager->textTool;
        // Counted before the click that opens the text, because that click is what brings the new
        // layer in.
        const std::size_t layers = f.h.artwork().layers.size();
        f.input->mouseDown(f.at(50.5, 2.5));
        f.input->mouseUp(f.at(50.5, 2.5));
        CanvasKeyEvent key;
        // The code matches no known key, so the characters are what is left to act on, and "Hi"
        // goes into the text as typed input.
        key.keyCode = keyCode::unknown;
        key.characters = key.charactersIgnoringModifiers = "Hi";
        f.input->keyDown(key);
        // Stops here if the click opened no text: the closing checks would otherwise pass for
        // cancel without having tested anything.
        ASSERT_TRUE(text.isEditing());
        // Where the overlay drew them: above the canvas's top edge and 17
        // points past its right edge (the canvas ends at x 266, y 20).
        text.commitButtonScreenRect = {{250, -6}, {50, 22}};
        text.cancelButtonScreenRect = {{304, -6}, {22, 22}};

        PointerEvent press;
        // All three points are right of the canvas edge at x 266. (283, 5) is in the Done
        // rectangle, x 250 to 300; (315, 5) is in the cancel one, x 304 to 326; (340, 5) misses
        // both.
        press.location = where == Press::done ? Point {283, 5}
            : where == Press::cancel          ? Point {315, 5}
                                              : Point {340, 5};
        f.input->mouseDown(press);
        f.input->mouseUp(press);
        f.h.settle();
        EXPECT_FALSE(text.isEditing()) << commit;
        // Done keeps the new text; cancel takes the new layer away again.
        EXPECT_EQ(f.h.artwork().layers.size(), commit ? layers + 1 : layers) << commit;
    }
}

} // namespace
} // namespace ferno::testing
