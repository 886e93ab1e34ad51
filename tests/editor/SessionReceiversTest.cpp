/*
 * Posts commands by name to the notification center of a test environment and checks what the
 * focused session does with them: its tools, frames, dialogs, panels, history and timelapse.
 * ReceiverFixture registers the routes, builds sessions with a loaded artwork and sets the focus;
 * CanvasSessionFixture adds a canvas input on top, so that real pointer strokes can be mixed with
 * commands. Time is a scheduler that the tests advance by hand, so deferred work such as folding a
 * stroke into the document happens at a chosen point. Tests therefore act, advance, and then read
 * the document, the history or the recorder.
 */
#include "DocumentCanvasHost.h"
#include "EditorTestSupport.h"
#include "docking/FakePanelLayoutEngine.h"

#include "canvas/CanvasViewModel.h"
#include "canvas/input/CanvasInput.h"
#include "canvas/input/CanvasInputHost.h"
#include "canvas/input/ToolManagerToolSource.h"
#include "commands/FrameCommands.h"
#include "commands/LayerCommandRoutes.h"
#include "documents/CommandNames.h"
#include "documents/DialogState.h"
#include "editor/CommandFrame.h"
#include "editor/SessionReceivers.h"
#include "export/TimelapseRecorder.h"
#include "history/HistoryManager.h"
#include "tools/KeyCode.h"
#include "tools/SelectionOperation.h"
#include "tools/ToolContext.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace ferno {
namespace {

using editortest::EditorTestEnvironment;

// A std::string, because the info maps handed to post are keyed by std::string.
const std::string objectKey(infoKey::object);

// Sessions with the receivers registered; the first is focused.
struct ReceiverFixture {
    // Declared before session, so it is constructed first and outlives the fixture's own session
    // handle.
    EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;

    // The focus is set last because it needs the id of the session just made. Sessions made later
    // through make() do not take the focus; a test that wants that assigns env.focused itself.
    explicit ReceiverFixture(int frames = 1, int active = 0)
    {
        registerSessionReceivers(env.routes);
        registerFrameCommands(env.routes);
        session = make(frames, active);
        env.focused = session->id();
    }
    // Fills the artwork up to `frames` frames and loads it into a new session. `active` is stored
    // unchecked, so callers keep it below `frames`: make(3, 1) gives frames 0 to 2 with the middle
    // one active.
    std::shared_ptr<EditorSession> make(int frames = 1, int active = 0, int width = 4, int height = 4)
    {
        auto s = env.makeSession(width, height);
        Artwork artwork = Artwork::make(width, height);
        while (int(artwork.frames.size()) < frames) artwork.frames.push_back(Frame {});
        artwork.activeFrameIndex = active;
        // Loaded with no file behind it (nullopt), which gives the test a document whose dirty
        // flag starts out false.
        s->document().loadNewArtwork(std::move(artwork), std::nullopt);
        // Lets the grace period after a load run out, so that what a test does next falls outside
        // it.
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        return s;
    }
    // The values travel as std::any, which gives back just the exact type put in. A text must be
    // passed as std::string("..."); a bare literal would be stored as a const char*.
    void post(std::string_view name, std::map<std::string, std::any> info = {})
    {
        env.center().post(std::string(name), nullptr, std::move(info));
    }
    // Reads through a CommandFrame, the same way paint writes. The tests call it again after each
    // command instead of holding on to the reference.
    static const Artwork& art(EditorSession& s) { return CommandFrame(s).artwork(); }
    // Records one step named `name` that sets pixel (0, 0) to `value`.
    static void paint(EditorSession& s, const std::string& name, std::uint8_t value)
    {
        // The callback returns true to report that it changed the artwork. It paints into frame 0
        // whatever frame is active.
        CommandFrame(s).run({name, "drop.fill"}, [value](Artwork& a, int&) {
            // The subscript creates the trace if this layer has none in the frame yet; that is why
            // the image size is checked next.
            Trace& cel = a.frames[0].traces[a.layers[0].id];
            // A cel that was never painted has an image of width 0. It needs a buffer of the full
            // canvas size before a pixel can be written.
            if (cel.image.width() == 0) cel.image = PixelBuffer(a.width, a.height);
            // `value` goes into the red channel, which the timelapse tests read back as byte 0 of
            // a captured picture.
            cel.image.writePixel(0, 0, PixelColor {value, 0, 0, 255});
            return true;
        });
    }
};

// ---- Tools ----------------------------------------------------------------

TEST(SessionReceiversTools, SelectionModeChangesOnlyOnARealChange)
{
    ReceiverFixture f;
    ToolManager& tools = f.session->toolManager();
    int told = 0;
    // Declared after the counter, so the connection is dropped before the variable its lambda
    // refers to.
    ScopedConnection watch(tools.selectionMode.changed, tools.selectionMode.changed.connect([&] { ++told; }));

    f.post(command::setSelectionMode, {{objectKey, SelectionOperation::subtract}});
    EXPECT_EQ(tools.selectionMode(), SelectionOperation::subtract);
    EXPECT_EQ(told, 1);
    // The same value a second time must not notify: the count stays at 1.
    f.post(command::setSelectionMode, {{objectKey, SelectionOperation::subtract}});
    EXPECT_EQ(told, 1);
    // Not an operation, or none: ignored.
    f.post(command::setSelectionMode, {{objectKey, std::string("add")}});
    // No info at all, so the key itself is absent, unlike the wrong type in the post above.
    f.post(command::setSelectionMode);
    EXPECT_EQ(tools.selectionMode(), SelectionOperation::subtract);
    EXPECT_EQ(told, 1);
}

TEST(SessionReceiversTools, TransformNeedsAContext)
{
    ReceiverFixture f;
    ToolManager& tools = f.session->toolManager();

    // No canvas yet: no context, so nothing is cancelled.
    f.post(command::cancelTransformIfActive);
    EXPECT_FALSE(tools.transformTool.isActive());

    // Stands in for the canvas. The pixel is set in the context's own copy of the artwork, so the
    // document stays empty while the tool still finds something to lift.
    f.session->toolContextSource = [&]() -> std::optional<ToolContext> {
        ToolContext context;
        context.artwork = ReceiverFixture::art(*f.session);
        context.artwork.setPixel(0, 1, 1, PixelColor {9, 9, 9, 255}); // something to transform
        return context;
    };
    // Nothing to cancel while no transform runs.
    f.post(command::cancelTransformIfActive);
    EXPECT_FALSE(tools.transformTool.isActive());

    f.post(command::activateTransformTool);
    // Compares addresses: the current tool has to be the manager's own transformTool object.
    EXPECT_EQ(&tools.currentTool(), &tools.transformTool);
    EXPECT_TRUE(tools.transformTool.isActive());
    // The lift is trimmed to its content: the canvas is 4 wide, but the single pixel at (1, 1)
    // gives a width of 1.
    EXPECT_EQ(tools.transformTool.source.width, 1); // the one pixel was lifted

    f.post(command::cancelTransformIfActive);
    EXPECT_FALSE(tools.transformTool.isActive());
    // Cancelling also lets go of the lifted source; being inactive is not enough.
    EXPECT_FALSE(tools.transformTool.source.width);
}

// ---- Frame steps ----------------------------------------------------------

TEST(SessionReceiversFrames, StepsStopAtTheEnds)
{
    // One step from frame `active` out of `frames`, and the index it should end on.
    struct Case {
        int frames;
        int active;
        std::string_view command;
        int expected;
    };
    const Case cases[] {
        {3, 0, command::frameForward, 1}, {3, 2, command::frameForward, 2}, // no wrap to the first
        {1, 0, command::frameForward, 0}, {3, 2, command::frameBackward, 1},
        {3, 0, command::frameBackward, 0}, // no wrap to the last
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so no step or focus carries over from the case before.
        ReceiverFixture f(c.frames, c.active);
        // Taken as a baseline after loading, so the check does not rely on the history starting at
        // zero.
        const std::int64_t steps = f.session->history().entryCount();
        f.post(c.command);
        EXPECT_EQ(ReceiverFixture::art(*f.session).activeFrameIndex, c.expected)
            << c.command << " from " << c.active << " of " << c.frames;
        EXPECT_EQ(f.session->history().entryCount(), steps) << "a frame step records nothing";
        EXPECT_FALSE(f.session->document().isDirty()) << "a frame step is no edit";
    }
}

TEST(SessionReceiversFrames, AnArrowKeyStepKeepsADirtyDocumentDirtyAndACleanOneClean)
{
    // The arrow keys of the canvas post the steps.
    ReceiverFixture f(3, 0);
    editortest::DocumentCanvasHost host {f.session->document()};
    ToolManagerToolSource source {f.session->toolManager()};
    // Wired to the same scheduler, center and session id as the fixture, so a key press takes the
    // same route as f.post.
    CanvasInput input {host, f.session->canvasViewModel(), source,
        CanvasInput::Environment {&f.env.documents.scheduler, &f.env.center(), f.env.documents.settings.get()},
        f.session->id()};
    // The keys are sent with the hand tool current; with it, right and left come out as frame
    // steps.
    f.session->toolManager().setCurrentTool(f.session->toolManager().handTool);
    CanvasKeyEvent right;
    right.keyCode = keyCode::rightArrow;
    input.keyDown(right);
    EXPECT_EQ(ReceiverFixture::art(*f.session).activeFrameIndex, 1);
    EXPECT_FALSE(f.session->document().isDirty());

    // Frame 1 is active here, but paint writes to frame 0. What matters is that the document is
    // now dirty before the next step.
    ReceiverFixture::paint(*f.session, "Fill", 3);
    ASSERT_TRUE(f.session->document().isDirty());
    CanvasKeyEvent left;
    left.keyCode = keyCode::leftArrow;
    input.keyDown(left);
    EXPECT_EQ(ReceiverFixture::art(*f.session).activeFrameIndex, 0);
    EXPECT_TRUE(f.session->document().isDirty()) << "the edit still waits to be saved";
}

TEST(SessionReceiversFrames, OnlyTheFocusedSessionMoves)
{
    ReceiverFixture f(3, 1);
    // Same frames and same active index as the first session, so a difference afterwards can come
    // only from the focus.
    auto other = f.make(3, 1);
    f.post(command::frameForward);
    EXPECT_EQ(ReceiverFixture::art(*f.session).activeFrameIndex, 2);
    EXPECT_EQ(ReceiverFixture::art(*other).activeFrameIndex, 1);
    EXPECT_FALSE(other->document().isDirty());

    // The same holds for an edit: "addFrame" adds to the focused one only.
    f.post(command::addFrame);
    // 3 frames plus the added one. The other session is checked too, since both are reached
    // through the same center.
    EXPECT_EQ(ReceiverFixture::art(*f.session).frames.size(), 4u);
    EXPECT_EQ(ReceiverFixture::art(*other).frames.size(), 3u);
    EXPECT_FALSE(other->document().isDirty());
}

// ---- Dialog openers -------------------------------------------------------

TEST(SessionReceiversDialogs, OpenersWriteTheirPresetsThenTheFlag)
{
    ReceiverFixture f(1, 0);
    // Width and height differ from each other and from the first session's 4 x 4, so swapped sizes
    // or sizes taken from the wrong session would show.
    auto wide = f.make(1, 0, 32, 24);
    // The focus moves to the session made second; f.session now plays the unfocused one that is
    // checked at the end.
    f.env.focused = wide->id();
    DialogState& d = wide->dialogs();
    const PixelColor fg {10, 20, 30, 255};
    const PixelColor bg {200, 100, 50, 255};
    wide->toolManager().setForegroundColor(fg);
    wide->toolManager().setBackgroundColor(bg);

    // Earlier uses leave other values behind.
    d.strokeRadius.set(5);
    d.strokeEnabledEdges.set({1});
    // Unlike the other values left behind here, this one is expected to survive the opener.
    d.strokeLocation.set(StrokeLocation::inside);
    d.fillSource.set(FillSource::custom);
    // The scale opener must overwrite this with 200.
    d.scaleSizePercentage.set(50.0);

    // The flag is set last: when it turns on, the presets are in place.
    bool strokeReady = false;
    // The lambda runs in the middle of the opener, at the moment the flag changes. Checking the
    // presets only after the post could not tell which was written first.
    ScopedConnection watch(d.showStrokeSelectionDialog.changed, d.showStrokeSelectionDialog.changed.connect([&] {
        strokeReady = d.strokeRadius() == 1 && d.strokeCustomColor() == fg;
    }));

    f.post(command::showStrokeSelectionDialog);
    EXPECT_TRUE(d.showStrokeSelectionDialog());
    EXPECT_TRUE(strokeReady);
    // The preset is 0 to 8 without 4, eight edges in all; the single edge chosen earlier does not
    // remain the selection.
    EXPECT_EQ(d.strokeEnabledEdges(), (std::set<std::int64_t> {0, 1, 2, 3, 5, 6, 7, 8}));
    EXPECT_EQ(d.strokePixelStyle(), StrokePixelStyle::pixelPerfect);
    EXPECT_EQ(rawValue(d.strokePixelStyle()), "Pixel Perfect");
    EXPECT_EQ(d.strokeSource(), FillSource::foreground);
    // The location was set to inside before the post and is not among the presets.
    EXPECT_EQ(d.strokeLocation(), StrokeLocation::inside) << "the location keeps its last choice";

    f.post(command::showFillSelectionDialog);
    EXPECT_TRUE(d.showFillSelectionDialog());
    EXPECT_EQ(rawValue(d.fillSource()), "Foreground");
    EXPECT_EQ(d.fillCustomColor(), fg);

    f.post(command::showCanvasSizeDialog);
    EXPECT_TRUE(d.showCanvasSizeDialog());
    EXPECT_EQ(d.canvasSizeNewWidth(), 32);
    EXPECT_EQ(d.canvasSizeNewHeight(), 24);
    EXPECT_EQ(d.canvasSizeAnchor(), AnchorPoint::center);

    f.post(command::showCanvasScaleDialog);
    EXPECT_TRUE(d.showCanvasScaleDialog());
    // Derived from the canvas and the preset percentage: 32 x 200 / 100 = 64, and 24 becomes 48 in
    // the same way.
    EXPECT_EQ(d.scaleSizeTargetWidth(), 64);
    EXPECT_EQ(d.scaleSizeTargetHeight(), 48);
    EXPECT_EQ(d.scaleSizePercentage(), 200.0);

    f.post(command::showModifySelectionDialog);
    EXPECT_TRUE(d.showModifySelectionDialog());
    EXPECT_EQ(d.modifySelectionMode(), SelectionModifyMode::expand);
    EXPECT_EQ(d.modifySelectionRadius(), 1);

    // In spite of its name, this command opens the quantize dialog with a preset.
    f.post(command::applyQuantize);
    EXPECT_TRUE(d.showQuantizeDialog());
    EXPECT_EQ(d.quantizeMaxColors(), 16);

    f.post(command::changeColorMode);
    EXPECT_TRUE(d.showColorModeSheet());

    f.post(command::showReplaceColorDialog);
    EXPECT_TRUE(d.showReplaceColorDialog());
    // The two colours come from the tools: foreground is what gets replaced, background is what
    // replaces it.
    EXPECT_EQ(d.replaceFromColor(), fg);
    EXPECT_EQ(d.replaceToColor(), bg);
    EXPECT_EQ(d.replaceTolerance(), 0);
    EXPECT_EQ(d.replaceLayerTarget(), ReplaceColorLayerTarget {});

    f.post(command::requestNewPaletteDialog);
    EXPECT_EQ(d.newPaletteName(), "New Palette");
    EXPECT_TRUE(d.showNewPaletteDialog());
    // Posted while the dialog is already showing: the name in the payload still replaces the
    // default one.
    f.post(command::requestNewPaletteDialog, {{objectKey, std::string("Shading")}});
    EXPECT_EQ(d.newPaletteName(), "Shading");

    f.post(command::requestTextLayerConvert);
    // Without a payload the tool name is empty, yet the notice opens all the same.
    EXPECT_EQ(d.textLayerBlockedToolName(), "");
    EXPECT_TRUE(d.showTextLayerToolBlocked());
    f.post(command::requestTextLayerConvert, {{objectKey, std::string("Fill")}});
    EXPECT_EQ(d.textLayerBlockedToolName(), "Fill");

    f.post(command::requestUnlockPaletteConfirm);
    EXPECT_TRUE(d.showUnlockPaletteConfirm());

    // The unfocused session opened nothing.
    const DialogState& other = f.session->dialogs();
    for (const auto* flag : other.presentedDialogFlags()) EXPECT_FALSE((*flag)());
    // Asked on its own, in addition to the flags in the list above.
    EXPECT_FALSE(other.showColorModeSheet());
}

TEST(SessionReceiversDialogs, TabletNoticeOpensOnce)
{
    ReceiverFixture f;
    // The stored setting decides: while it is on the post is ignored, and once it is cleared the
    // same post opens the notice.
    f.env.documents.settings->setHasShownTabletNotice(true);
    f.post(command::tabletDetected);
    EXPECT_FALSE(f.session->dialogs().showTabletDetectedNotice());
    f.env.documents.settings->setHasShownTabletNotice(false);
    f.post(command::tabletDetected);
    EXPECT_TRUE(f.session->dialogs().showTabletDetectedNotice());
}

// ---- Panel focus ----------------------------------------------------------

TEST(SessionReceiversPanels, FocusPostsReachTheFocusedEngineOnce)
{
    ReceiverFixture f;
    auto other = f.make();
    dockingtest::FakePanelLayoutEngine mine;
    dockingtest::FakePanelLayoutEngine theirs;
    // One engine per session, so a post that went to the wrong session, or to both, would show up
    // in the recorded calls.
    f.session->panelEngine = &mine;
    other->panelEngine = &theirs;

    f.post(command::focusNextPanel);
    f.post(command::focusPreviousPanel);
    // Comparing the whole list checks the order and also that neither call came twice.
    EXPECT_EQ(mine.calls, (std::vector<std::string> {"focusNextPanel", "focusPreviousPanel"}));
    EXPECT_TRUE(theirs.calls.empty());

    mine.calls.clear();
    mine.focused = Uuid::random();
    mine.highlighted = Uuid::random();
    f.post(command::unfocusPanels);
    EXPECT_EQ(mine.focused, std::nullopt);
    EXPECT_EQ(mine.highlighted, std::nullopt);
    // Focus is cleared before the highlight, with one setter call for each.
    EXPECT_EQ(mine.calls, (std::vector<std::string> {"setFocusedPanelId", "setHighlightedPanelId"}));
    // Nothing focused: no setter runs, so nobody is told.
    mine.calls.clear();
    f.post(command::unfocusPanels);
    EXPECT_TRUE(mine.calls.empty());

    // A session without an engine takes the keys without effect.
    f.env.focused = f.make()->id();
    // There is nothing to compare here; the test passes if the post returns without an exception
    // or a crash.
    f.post(command::focusNextPanel);
}

// ---- Timelapse and the history hooks ----------------------------------------

TEST(SessionReceiversTimelapse, ToggleCapturesTheOriginalWhenTurnedOn)
{
    ReceiverFixture f;
    TimelapseRecorder& recorder = f.session->timelapse();
    int told = 0;
    ScopedConnection watch(recorder.isEnabled.changed, recorder.isEnabled.changed.connect([&] { ++told; }));
    f.post(command::toggleTimelapse);
    EXPECT_TRUE(recorder.isEnabled());
    f.post(command::toggleTimelapse);
    EXPECT_FALSE(recorder.isEnabled());
    // One notification for turning on and one for turning off.
    EXPECT_EQ(told, 2);
    // Turning on captured one picture, and turning off neither adds another nor drops it.
    ASSERT_EQ(recorder.frames().size(), 1u);
    EXPECT_EQ(recorder.frames()[0].actionName, "Original");
    EXPECT_EQ(recorder.frames()[0].iconName, "doc");
    // 4 pixels wide x 4 high x 4 bytes per pixel = 64 bytes.
    EXPECT_EQ(recorder.frames()[0].pixels.size(), 4u * 4u * 4u);
}

TEST(SessionReceiversTimelapse, HistoryMovesFeedTheRecorderOnceEach)
{
    ReceiverFixture f;
    EditorSession& s = *f.session;
    TimelapseRecorder& recorder = s.timelapse();
    auto& scheduler = f.env.documents.scheduler;
    toggleTimelapse(s);
    // Writes each captured picture as "action@history index", so one comparison covers names,
    // positions, order and duplicates.
    const auto names = [&] {
        std::vector<std::string> out;
        for (const auto& frame : recorder.frames())
            out.push_back(frame.actionName + "@" + std::to_string(frame.historyIndex));
        return out;
    };

    ReceiverFixture::paint(s, "Fill", 200);
    // No time passes, but work that is due now gets to run. The moves below are followed by the
    // same call before the recorder is read.
    scheduler.advance(0);
    EXPECT_EQ(names(), (std::vector<std::string> {"Original@0", "Fill@1"})) << "a record feeds once, by the hook";
    // Byte 0 is the red channel of pixel (0, 0), the value just painted. It shows that the picture
    // was taken after the step, not before it.
    EXPECT_EQ(recorder.frames().back().pixels[0], 200);

    s.history().undo();
    scheduler.advance(0);
    ASSERT_EQ(recorder.frames().size(), 3u);
    EXPECT_EQ(recorder.frames().back().actionName, "Undo Fill");
    EXPECT_EQ(recorder.frames().back().iconName, "arrow.uturn.backward");
    // The index is the position after the move: undoing step 1 lands on 0.
    EXPECT_EQ(recorder.frames().back().historyIndex, 0);

    s.history().redo();
    scheduler.advance(0);
    // A redo is captured under the step's own name and icon, with no prefix as undo has.
    EXPECT_EQ(names().back(), "Fill@1");
    EXPECT_EQ(recorder.frames().back().iconName, "drop.fill");
    EXPECT_EQ(recorder.frames().size(), 4u);

    // A jump back over several steps is one move, named after the last
    // step it undid.
    ReceiverFixture::paint(s, "Line", 1);
    ReceiverFixture::paint(s, "Erase", 2);
    scheduler.advance(0);
    // Goes from index 3 to 1, past "Erase" and "Line". That yields a single picture, "Undo
    // Erase@1", named after the newest of the two.
    s.history().jump(1);
    scheduler.advance(0);
    EXPECT_EQ(names(),
        (std::vector<std::string> {
            "Original@0", "Fill@1", "Undo Fill@0", "Fill@1", "Line@2", "Erase@3", "Undo Erase@1"}));

    // Off: nothing more is fed.
    toggleTimelapse(s);
    s.history().undo();
    scheduler.advance(0);
    // The seven pictures listed above; the undo after turning off adds none.
    EXPECT_EQ(recorder.frames().size(), 7u);
}

// A session shown by a canvas, as the editor window shows it.
struct CanvasSessionFixture : ReceiverFixture {
    // The base class is already built at this point, so *session is valid. The members below
    // depend on each other in this order: host and tools have to exist before input.
    EditorSession& s = *session;
    editortest::DocumentCanvasHost host {s.document()};
    ToolManagerToolSource tools {s.toolManager()};
    CanvasInput input {host, s.canvasViewModel(), tools,
        CanvasInput::Environment {&env.documents.scheduler, &env.center(), env.documents.settings.get()}, s.id()};

    CanvasSessionFixture()
    {
        // At zoom 1 view coordinates and canvas pixels agree, which dot() relies on.
        s.canvasViewModel().zoomLevel = 1;
        // Both hooks call into `input`. Through them the session learns of a stroke not yet
        // committed and gets a tool context from the canvas.
        s.strokeAwaitingCommit = [this] { return input.holdsUncommittedStroke(); };
        s.toolContextSource = [this] { return std::optional<ToolContext>(input.makeToolContext({}, false, nullptr, false)); };
    }
    // The session belongs to the base class and outlives `input`. Without clearing the hooks it
    // would keep lambdas that refer to a destroyed object.
    ~CanvasSessionFixture()
    {
        s.strokeAwaitingCommit = nullptr;
        s.toolContextSource = nullptr;
    }
    // A click of the current tool on pixel (x, y), settled.
    void dot(int x, int y)
    {
        PointerEvent e;
        // Aims at the middle of the pixel: (1, 1) becomes (1.5, 1.5), away from the borders where
        // rounding could choose a neighbour.
        e.location = {x + 0.5, y + 0.5};
        e.pressure = 1;
        input.mouseDown(e);
        input.mouseUp(e);
        // Runs what is due at once but lets no time pass, so the fold of the stroke into the
        // document is still pending when dot() returns.
        env.documents.scheduler.advance(0);
    }
};

// A command that comes while a finished stroke still waits to be folded into
// the document (the canvas shows it, the document has not heard of it yet)
// takes the stroke in first, then acts: both stay, in the history in order,
// and the fold that was due changes nothing afterwards.
TEST(SessionReceiversLiveEdit, ACommandRightAfterAStrokeKeepsBothInOrder)
{
    // For each command, the name of its history step and the frame and layer counts expected after
    // it, starting from one of each.
    const struct {
        const char* command;
        const char* step;
        int frames, layers;
    } cases[] = {
        {"addFrame", "Add Frame", 2, 1},
        {"addLayer", "Add Layer", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        CanvasSessionFixture f;
        // The fixture registers the session receivers and the frame commands; the layer commands
        // are added here for "addLayer".
        registerLayerCommands(f.env.routes, {});
        // The id is kept by value because "Add Layer" changes the layer list, where an index could
        // come to mean another layer.
        const Uuid painted = f.s.document().document().artwork.layers[0].id;
        const std::size_t before = f.s.history().entries().size();
        f.dot(1, 1);
        ASSERT_TRUE(f.s.document().silentArtwork()) << "the stroke waits for its fold";
        // The history already lists the stroke although the document has not taken it in yet.
        ASSERT_EQ(f.s.history().entries().size(), before + 1);
        // Copied now, so the later check does not depend on what the current tool calls its step.
        const std::string stroke = f.s.history().entries().back().actionName;

        // A short wait that leaves the fold pending, so the command arrives between the stroke and
        // its fold.
        f.env.documents.scheduler.advance(0.1);
        f.post(c.command);
        f.env.documents.scheduler.advance(1); // well past the fold

        const Artwork& art = f.s.document().document().artwork;
        EXPECT_EQ(int(art.frames.size()), c.frames);
        EXPECT_EQ(int(art.layers.size()), c.layers);
        // A copy with frame 0 made active, because pixel() takes no frame. After "addFrame" it
        // would otherwise look into the new frame.
        Artwork firstFrame = art; // New Frame makes the new frame active
        firstFrame.activeFrameIndex = 0;
        EXPECT_EQ(firstFrame.pixel(painted, 1, 1).a, 255) << "the stroke is in the document";
        EXPECT_EQ(f.s.document().shownArtwork().frames.size(), art.frames.size()) << "the canvas shows the command";
        // Exactly two steps more: the stroke, then the command. A late fold that recorded the
        // stroke again would make three.
        ASSERT_EQ(f.s.history().entries().size(), before + 2);
        EXPECT_EQ(f.s.history().entries()[before].actionName, stroke);
        EXPECT_EQ(f.s.history().entries()[before + 1].actionName, c.step);

        // Undo takes the command away and leaves the stroke.
        f.s.history().undo();
        f.env.documents.scheduler.advance(0);
        // Fetched again, since the undo has changed the document.
        const Artwork& undone = f.s.document().document().artwork;
        EXPECT_EQ(undone.frames.size(), 1u);
        EXPECT_EQ(undone.layers.size(), 1u);
        EXPECT_EQ(undone.pixel(painted, 1, 1).a, 255);
    }
}

TEST(SessionReceiversTimelapse, AStrokeIsCapturedWithItsOwnPixels)
{
    CanvasSessionFixture f;
    TimelapseRecorder& recorder = f.s.timelapse();
    toggleTimelapse(f.s);
    const auto alphaAt = [&](const TimelapseFrame& frame, int x, int y) {
        // Four bytes per pixel, row by row, with alpha last. On the 4 wide canvas pixel (1, 1)
        // gives (1 * 4 + 1) * 4 + 3 = 23.
        return frame.pixels[(std::size_t(y) * std::size_t(frame.width) + std::size_t(x)) * 4 + 3];
    };
    f.dot(1, 1);
    // "Original" from turning the recorder on, then the stroke.
    ASSERT_EQ(recorder.frames().size(), 2u);
    EXPECT_EQ(alphaAt(recorder.frames()[1], 1, 1), 255) << "the first stroke is in its own picture";
    f.dot(2, 2);
    ASSERT_EQ(recorder.frames().size(), 3u);
    EXPECT_EQ(alphaAt(recorder.frames()[2], 2, 2), 255) << "each picture shows its step, not the one before";
    // The earlier picture holds its own pixels; the second stroke must not appear in it.
    EXPECT_EQ(alphaAt(recorder.frames()[1], 2, 2), 0);
}

TEST(SessionReceiversTools, SavingAndCommandsPutALiftedTransformDownFirst)
{
    CanvasSessionFixture f;
    ToolManager& tools = f.s.toolManager();
    // Gives the transform something to lift.
    f.dot(1, 1);
    const auto lastStep = [&] { return f.s.history().entries().back().actionName; };

    // Saving: the transform lands as its step, and the saved file is the
    // document as it stands, so nothing is left unsaved.
    f.post(command::activateTransformTool);
    ASSERT_TRUE(tools.transformTool.isActive());
    // Sets the offset directly, as a drag would change it. A transform left untouched records no
    // step, so there would be nothing to look for.
    tools.transformTool.translateOffset = {1, 0}; // moved one pixel
    const auto file = std::filesystem::path(::testing::TempDir()) / "lifted-transform.frn";
    // The save itself has to put the transform down. Were the step recorded after the writing, the
    // document would be dirty again right away.
    f.s.document().writeAs(file);
    EXPECT_FALSE(tools.transformTool.isActive());
    EXPECT_EQ(lastStep(), "Transform");
    EXPECT_FALSE(f.s.document().isDirty());
    std::filesystem::remove(file);

    // A document command: the transform's step comes before the command's.
    f.post(command::activateTransformTool);
    ASSERT_TRUE(tools.transformTool.isActive());
    tools.transformTool.translateOffset = {0, 1};
    // Counted while the piece is still lifted, so its step is not included yet.
    const std::size_t steps = f.s.history().entries().size();
    ReceiverFixture::paint(f.s, "Fill", 7);
    EXPECT_FALSE(tools.transformTool.isActive());
    // One command from outside, two steps: "Transform" at index `steps`, then "Fill" after it.
    ASSERT_EQ(f.s.history().entries().size(), steps + 2);
    EXPECT_EQ(f.s.history().entries()[steps].actionName, "Transform");
    EXPECT_EQ(lastStep(), "Fill");
}

TEST(SessionReceiversTools, ALockedLayerRefusesTheTransformAndAnUntouchedOneRecordsNothing)
{
    CanvasSessionFixture f;
    f.s.runSetup(); // the tools' warnings and posts, as the window installs them
    ToolManager& tools = f.s.toolManager();
    DocumentState& document = f.s.document();
    f.dot(1, 1);
    // Changes the lock through CommandFrame::write instead of a tool or a posted command. The
    // callers save right afterwards, so that the dirty checks start from a clean document.
    const auto setLocked = [&](bool locked) {
        Artwork a = ReceiverFixture::art(f.s);
        a.layers[0].isLocked = locked;
        CommandFrame(f.s).write(std::move(a));
    };
    const auto file = std::filesystem::path(::testing::TempDir()) / "transform-refusals.frn";
    // The scheduler is advanced before the check, so that work still pending after the save cannot
    // turn the document dirty unnoticed. A failing ASSERT leaves this lambda, not the whole test.
    const auto save = [&] {
        document.writeAs(file);
        f.env.documents.scheduler.advance(1);
        ASSERT_FALSE(document.isDirty());
    };
    // Reads the shown artwork, where a lifted piece is missing: alpha is 0 while lifted and 255
    // when the pixel is in place.
    const auto painted = [&] {
        const Artwork& a = document.shownArtwork();
        return a.pixel(a.layers[0].id, 1, 1).a;
    };

    // Locked: Ctrl+T, the options row's Rotate and Apply, and a press all
    // refuse; nothing is lifted, recorded or marked.
    setLocked(true);
    save();
    const std::size_t steps = f.s.history().entries().size();
    f.post(command::activateTransformTool);
    EXPECT_FALSE(tools.transformTool.isActive());
    // Gives the commit a real change to apply, so that the refusal is due to the lock and not to
    // an untouched transform.
    tools.transformTool.rotation = 1.5707963267948966;
    tools.transformTool.commitTransform(*f.s.toolContextSource());
    f.dot(1, 1);
    EXPECT_FALSE(tools.transformTool.isActive());
    // Each of the three is told.
    EXPECT_EQ(f.host.warnings, (std::vector<std::string>(3, "Layer is locked.")));
    EXPECT_EQ(painted(), 255);
    EXPECT_EQ(f.s.history().entries().size(), steps);
    EXPECT_FALSE(document.isDirty());

    // Unlocked, then left for another tool untouched, or cancelled: the
    // pixels are back, and there is no step and nothing to save.
    tools.setCurrentTool(tools.pencilTool);
    setLocked(false);
    save();
    // Counted again after unlocking and saving, as the baseline for both ways of leaving the tool.
    const std::size_t unlockedSteps = f.s.history().entries().size();
    // Both ways must restore everything, so the second round starts from the same state as the
    // first.
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "Escape" : "another tool");
        f.post(command::activateTransformTool);
        ASSERT_TRUE(tools.transformTool.isActive());
        EXPECT_EQ(painted(), 0) << "lifted";
        if (cancel)
            f.post(command::cancelTransformIfActive);
        else
            tools.setCurrentTool(tools.pencilTool);
        EXPECT_FALSE(tools.transformTool.isActive());
        EXPECT_EQ(painted(), 255);
        EXPECT_EQ(f.s.history().entries().size(), unlockedSteps);
        EXPECT_FALSE(document.isDirty());
    }

    // A transform that moved the piece is an edit.
    f.post(command::activateTransformTool);
    // Moves the piece from (1, 1) to (2, 1), which is why the old place reads 0 below.
    tools.transformTool.translateOffset = {1, 0};
    tools.setCurrentTool(tools.pencilTool);
    // Choosing another tool commits the moved piece, where the untouched one above was simply put
    // back.
    ASSERT_EQ(f.s.history().entries().size(), unlockedSteps + 1);
    EXPECT_EQ(f.s.history().entries().back().actionName, "Transform");
    EXPECT_TRUE(document.isDirty());
    EXPECT_EQ(painted(), 0);
    std::filesystem::remove(file);
}

TEST(SessionReceiversTimelapse, CaptureIntervalCountsMoves)
{
    // A recorder on its own, with no session: the moves are handed to it directly.
    TimelapseRecorder recorder;
    recorder.captureInterval = 3;
    const Artwork artwork = Artwork::make(2, 2);
    for (int i = 1; i <= 7; ++i) recorder.recordAction(i, artwork, "Step", "doc");
    EXPECT_TRUE(recorder.frames().empty()) << "disabled: nothing counted";
    // Set directly and not through toggleTimelapse, so no "Original" picture is taken and the list
    // starts empty.
    recorder.isEnabled.set(true);
    for (int i = 1; i <= 7; ++i) recorder.recordAction(i, artwork, "Step", "doc");
    // Moves 3 and 6 are captured, and 7 begins the next interval. Had the seven disabled calls
    // been counted, one would be left over and the captures would fall on 2 and 5.
    ASSERT_EQ(recorder.frames().size(), 2u);
    EXPECT_EQ(recorder.frames()[0].historyIndex, 3);
    EXPECT_EQ(recorder.frames()[1].historyIndex, 6);
}

TEST(SessionReceiversTimelapse, RebuildReplaysTheHistoryAndComesBack)
{
    ReceiverFixture f;
    EditorSession& s = *f.session;
    ReceiverFixture::paint(s, "Fill", 10);
    ReceiverFixture::paint(s, "Line", 20);
    ReceiverFixture::paint(s, "Erase", 30);
    // Three steps are recorded, but the history now stands at index 2.
    s.history().undo();
    TimelapseRecorder& recorder = s.timelapse();
    // Walks the history from its start and calls the reader at each position to get the pixels.
    // The recorder was never enabled here; a rebuild does not need it.
    recorder.rebuildFromHistory(s.history(), [&] { return ReceiverFixture::art(s); });
    // Up to where the history is: the undone "Erase" is left out.
    ASSERT_EQ(recorder.frames().size(), 3u);
    EXPECT_EQ(recorder.frames()[0].actionName, "Original");
    // The picture from before the first step: pixel (0, 0) is still empty.
    EXPECT_EQ(recorder.frames()[0].pixels[0], 0);
    EXPECT_EQ(recorder.frames()[2].actionName, "Line");
    EXPECT_EQ(recorder.frames()[2].pixels[0], 20);
    // The walk has to end where it began; the document is checked as well as the index, since both
    // move along with it.
    EXPECT_EQ(s.history().currentIndex(), 2);
    EXPECT_EQ(
        ReceiverFixture::art(s).frames[0].traces.at(ReceiverFixture::art(s).layers[0].id).image.pixelColor(0, 0).r, 20);
}

TEST(SessionReceiversTimelapse, RebuildComesBackWhenReadingFails)
{
    ReceiverFixture f;
    EditorSession& s = *f.session;
    ReceiverFixture::paint(s, "Fill", 10);
    ReceiverFixture::paint(s, "Line", 20);
    ReceiverFixture::paint(s, "Erase", 30);
    s.history().undo();
    TimelapseRecorder& recorder = s.timelapse();
    std::vector<double> progress;
    recorder.rebuildProgress = [&](double p) { progress.push_back(p); };
    int reads = 0;
    EXPECT_THROW(recorder.rebuildFromHistory(s.history(),
                     [&] {
                         // The reads are for index 0, 1 and 2, so this fails on the last one, with
                         // the history already moved by the rebuild.
                         if (++reads == 3) throw std::runtime_error("read failed");
                         return ReceiverFixture::art(s);
                     }),
        std::runtime_error);
    EXPECT_EQ(s.history().currentIndex(), 2) << "the history is back where it was";
    EXPECT_EQ(
        ReceiverFixture::art(s).frames[0].traces.at(ReceiverFixture::art(s).layers[0].id).image.pixelColor(0, 0).r, 20)
        << "and so is the document";
    // The flag must be cleared on the way out through the exception too.
    EXPECT_FALSE(recorder.isRebuilding());
    // Two steps to replay: 0/2 and 1/2 were reported, and the failed third read comes before 2/2.
    EXPECT_EQ(progress, (std::vector<double> {0.0, 0.5}));

    progress.clear();
    // The same recorder again, now with a reader that works: a failed rebuild must not block or
    // spoil the next one.
    recorder.rebuildFromHistory(s.history(), [&] { return ReceiverFixture::art(s); });
    EXPECT_EQ(recorder.frames().size(), 3u);
    // A rebuilt first picture has another icon than the "doc" it gets when the timelapse is
    // toggled on.
    EXPECT_EQ(recorder.frames()[0].iconName, "circle");
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_EQ(s.history().currentIndex(), 2);
}

} // namespace
} // namespace ferno
