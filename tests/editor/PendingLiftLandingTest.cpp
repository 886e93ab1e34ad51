// A layer or frame command run from the Layers panel or the timeline while
// a Transform, or a Move of selected pixels, is still pending: the pending
// edit lands first as its own step, so the command works on the pixels
// where the person put them, and undo walks back through the command, the
// landed edit and the original picture without losing a pixel.

#include "DocumentCanvasHost.h"

#include "base/AllocationFaults.h"
#include "commands/ArtworkCommands.h"
#include "commands/ColorModeCommands.h"
#include "documents/CommandNames.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "editor/CommandFrame.h"
#include "editor/SessionReceivers.h"
#include "formats/ArtworkCelWriter.h"
#include "formats/FernoFileDocument.h"
#include "formats/FileLimits.h"
#include "libraries/PaletteManager.h"
#include "libraries/PaletteSortOrder.h"
#include "panels/layers/LayersController.h"
#include "timeline/TimelineController.h"
#include "timeline/TimelinePlayback.h"
#include "timeline/TimelineToolbarActions.h"
#include "tools/KeyCode.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ferno {
namespace {

constexpr PixelColor kRed {220, 20, 20, 255};
constexpr PixelColor kGreen {20, 200, 40, 255};
constexpr PixelColor kBlue {20, 20, 220, 255};
constexpr int kSide = 24;
constexpr int kArt = 1; // the layer the piece is lifted from, on top
constexpr int kLower = 0;
constexpr double kZoom = 8; // view points per canvas pixel

enum class Pending { transform, move };

// Every frame, every layer: its name and each opaque pixel where it shows
// on the canvas. Ids are left out: a redo may make a frame anew.
std::string pictureOf(const Artwork& art)
{
    std::string out;
    for (std::size_t f = 0; f < art.frames.size(); ++f)
        for (const ArtworkLayer& layer : art.layers) {
            out += "frame " + std::to_string(f) + " " + layer.name + ":";
            if (const Trace* cel = art.frames[f].trace(layer.id))
                for (int y = 0; y < cel->image.height(); ++y)
                    for (int x = 0; x < cel->image.width(); ++x)
                        if (const std::uint32_t p = cel->image.pixelColor(x, y).packed())
                            out += " " + std::to_string(x + int(cel->position.x)) + ","
                                + std::to_string(y + int(cel->position.y)) + "=" + std::to_string(p);
            out += "\n";
        }
    return out;
}

// A 24 x 24 artwork of two frames: on frame 0 layer "Art" holds a red 8 x 8
// square at (2, 2) and "Lower" a green pixel; on frame 1 "Art" holds a blue
// pixel. The session has its canvas, timeline and Layers panel.
struct Scene {
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<editortest::DocumentCanvas> canvas;
    std::unique_ptr<TimelineController> timeline;
    std::unique_ptr<TimelinePlayback> playback;
    std::unique_ptr<TimelineToolbarActions> toolbar;
    std::unique_ptr<LayersController> layers;

    Scene()
    {
        registerSessionReceivers(env.routes);
        session = EditorSession::make(env.documents.makeDocument(kSide, kSide), env.services());
        env.focused = session->id();
        Artwork art = Artwork::make(kSide, kSide);
        art.layers[0].name = "Lower";
        art.addLayer("Art");
        art.insertFrame(1, 100);
        Trace square;
        square.image = PixelBuffer(kSide, kSide);
        for (int y = 2; y < 10; ++y)
            for (int x = 2; x < 10; ++x) square.image.writePixel(x, y, kRed);
        art.frames[0].traces[art.layers[kArt].id] = square;
        Trace lower;
        lower.image = PixelBuffer(kSide, kSide);
        lower.image.writePixel(0, kSide - 1, kGreen);
        art.frames[0].traces[art.layers[kLower].id] = lower;
        Trace dot;
        dot.image = PixelBuffer(kSide, kSide);
        dot.image.writePixel(kSide - 1, 0, kBlue);
        art.frames[1].traces[art.layers[kArt].id] = dot;
        art.activeFrameIndex = 0;
        art.activeLayerIndex = kArt;
        session->document().loadNewArtwork(std::move(art), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        session->toolManager().activeLayerIndex.set(kArt);
        canvas = std::make_unique<editortest::DocumentCanvas>(env, *session, kZoom);
        session->strokeAwaitingCommit = [this] { return canvas->input.holdsUncommittedStroke(); };
        session->toolContextSource
            = [this] { return std::optional<ToolContext>(canvas->input.makeToolContext({}, false, nullptr, false)); };
        timeline = std::make_unique<TimelineController>(*session, nullptr);
        playback = std::make_unique<TimelinePlayback>(env.documents.scheduler, env.center());
        toolbar = std::make_unique<TimelineToolbarActions>(*session, *playback, *timeline);
        layers = std::make_unique<LayersController>(*session, env.documents.scheduler);
    }
    ~Scene()
    {
        session->strokeAwaitingCommit = nullptr;
        session->toolContextSource = nullptr;
    }

    ToolManager& tools() { return session->toolManager(); }
    PaletteManager& palettes() { return session->palettes().manager(); }
    HistoryManager& history() { return session->history(); }
    // The document as it stands, with a Move's live edit taken in, read
    // without landing anything.
    const Artwork& art() { return CommandFrame::read(*session); }
    void settle()
    {
        env.documents.scheduler.advance(0);
        history().flushPendingStrokes();
    }
    // A drag with the current tool from the middle of pixel (x0, y0) to
    // that of (x1, y1).
    void drag(int x0, int y0, int x1, int y1)
    {
        CanvasInput& input = canvas->input;
        const auto at = [](double x, double y) { return editortest::pointerAt((x + 0.5) * kZoom, (y + 0.5) * kZoom); };
        input.mouseDown(at(x0, y0));
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 1; i <= steps; ++i)
            input.mouseDragged(at(x0 + (x1 - x0) * i / double(steps), y0 + (y1 - y0) * i / double(steps)));
        input.mouseUp(at(x1, y1));
        env.documents.scheduler.advance(0);
    }

    // The square taken 10 pixels right and down, and left pending.
    void makePending(Pending kind)
    {
        if (kind == Pending::transform) {
            env.center().post(std::string(command::activateTransformTool));
            env.documents.scheduler.advance(0);
            // Inside the box, clear of its handles and pivot.
            drag(4, 8, 14, 18);
            ASSERT_TRUE(tools().transformTool.isActive());
        } else {
            tools().setCurrentTool(tools().rectangleSelectTool);
            drag(2, 2, 10, 10);
            tools().setCurrentTool(tools().moveTool);
            drag(5, 5, 15, 15);
            ASSERT_TRUE(tools().moveTool.isFloating());
        }
    }
    // The step the pending edit makes, as it ends.
    static std::string stepName(Pending kind) { return kind == Pending::transform ? "Transform" : "Move"; }
    // Where the pending edit's step stands in the history; -1 when absent.
    std::int64_t stepIndex(Pending kind)
    {
        const auto& entries = history().entries();
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].actionName == stepName(kind)) return std::int64_t(i);
        return -1;
    }
};

// The picture before anything and the one the pending edit leaves once it
// is committed by itself (Return for the Transform; the Move is a step at
// its drag's end).
struct References {
    std::string original;
    std::string landed;
};

// Puts the pending edit down by itself: Return for the Transform; the Move
// is a step at its drag's end, and landing only lets go of the float.
void landByItself(Scene& s, Pending kind)
{
    if (kind == Pending::transform)
        s.canvas->input.keyDown([] {
            CanvasKeyEvent key;
            key.keyCode = keyCode::returnKey;
            return key;
        }());
    else
        s.tools().landPendingEdits();
    s.settle();
}

References referencesFor(Pending kind)
{
    Scene s;
    References r;
    r.original = pictureOf(s.art());
    s.makePending(kind);
    landByItself(s, kind);
    r.landed = pictureOf(s.art());
    return r;
}

struct Row {
    std::string name;
    std::function<void(Scene&)> run;
};

std::vector<Row> panelAndTimelineRows()
{
    // A Ctrl-click on the other row selects it beside the active one.
    const auto both = [](Scene& s) { s.layers->selectLayer(kLower, ModifierFlags {ModifierFlags::command}); };
    return {
        // The Layers panel.
        {"panel: add layer above", [](Scene& s) { s.layers->addLayer(ModifierFlags {}); }},
        {"panel: Ctrl-click add layer (below)",
            [](Scene& s) { s.layers->addLayer(ModifierFlags {ModifierFlags::command}); }},
        {"panel: add layer at top", [](Scene& s) { s.layers->addLayerAtTop(); }},
        {"panel: new group", [](Scene& s) { s.layers->newGroup(); }},
        {"panel: group two layers",
            [both](Scene& s) {
                both(s);
                s.layers->newGroup();
            }},
        {"panel: duplicate the lifted layer", [](Scene& s) { s.layers->duplicateLayer(kArt); }},
        {"panel: delete the layer below", [](Scene& s) { s.layers->deleteLayer(kLower); }},
        {"panel: delete the lifted layer", [](Scene& s) { s.layers->deleteLayer(kArt); }},
        {"panel: merge down", [](Scene& s) { s.layers->mergeDown(); }},
        {"panel: merge selected",
            [both](Scene& s) {
                both(s);
                s.layers->mergeSelected();
            }},
        {"panel: drag the lifted layer below the other",
            [](Scene& s) {
                // A copy: the drag lands the pending edit, which rewrites the document.
                const Uuid id = s.art().layers[kArt].id;
                s.layers->layerDragChanged(id, 0, s.layers->rowHeights().row * 1.5);
                s.layers->layerDragEnded();
            }},
        // The timeline's toolbar and its add-frame menu.
        {"toolbar: Add Frame at Start", [](Scene& s) { s.toolbar->addFrame(-1); }},
        {"toolbar: add frame", [](Scene& s) { s.toolbar->addFrameAfterActive(); }},
        {"toolbar: duplicate frame", [](Scene& s) { s.toolbar->duplicateActiveFrame(); }},
        {"toolbar: delete the lifted frame", [](Scene& s) { s.toolbar->deleteFrames(); }},
        // The timeline's frame header, grid and layer rows.
        {"timeline: insert frame after", [](Scene& s) { s.timeline->addFrame(0); }},
        {"timeline: duplicate frame", [](Scene& s) { s.timeline->duplicateFrame(0); }},
        {"timeline: move the lifted frame after the other", [](Scene& s) { s.timeline->moveFrames({0}, 2); }},
        {"timeline: move the other frame first", [](Scene& s) { s.timeline->moveFrames({1}, 0); }},
        {"timeline: reverse frames",
            [](Scene& s) {
                s.timeline->reverseFrames({0, 1});
            }},
        {"timeline: delete the other frame", [](Scene& s) { s.timeline->deleteFrames({1}); }},
        {"timeline: delete the lifted frame", [](Scene& s) { s.timeline->deleteFrames({0}); }},
        {"timeline: drag the lifted layer's row down",
            [](Scene& s) { s.timeline->layerRowDragEnded(kArt, s.timeline->cellSize); }},
        {"timeline: link the lifted layer", [](Scene& s) { s.timeline->toggleLayerLink(kArt); }},
        {"timeline: link two cels",
            [](Scene& s) {
                s.timeline->selectCels({{kArt, 0}, {kArt, 1}});
                s.timeline->linkSelectedTraces();
            }},
        // The Palette panel's swatch edits, on the artwork's own colours: an
        // edit makes its editable copy, which the landed edit must not hold.
        {"palette: add a swatch", [](Scene& s) { s.palettes().addSwatch(kBlue); }},
        {"palette: remove a swatch",
            [](Scene& s) {
                s.palettes().selectedColorIndex.set(0);
                s.palettes().removeSelectedSwatch();
            }},
        {"palette: rename a swatch", [](Scene& s) { s.palettes().renameSwatch(0, "Sky"); }},
        {"palette: sort by hue", [](Scene& s) { s.palettes().sortActivePalette(PaletteSortOrder::hue, &s.art()); }},
    };
}

// The row's command over the pending edit: nothing stays pending, the
// document is what the command makes of the edit put down by itself, the
// edit is a step of its own before the command's, and undo and redo walk
// through the command, the landed edit and the original picture.
void checkRow(Pending kind, const Row& row, const References& refs)
{
    SCOPED_TRACE(Scene::stepName(kind) + " pending, " + row.name);
    Scene s;
    s.makePending(kind);
    row.run(s);
    s.settle();
    EXPECT_FALSE(s.tools().transformTool.isActive());
    EXPECT_FALSE(s.tools().moveTool.isFloating());
    const std::string after = pictureOf(s.art());
    {
        // The same command run once the edit was put down by itself.
        Scene landedFirst;
        landedFirst.makePending(kind);
        landByItself(landedFirst, kind);
        row.run(landedFirst);
        landedFirst.settle();
        EXPECT_EQ(after, pictureOf(landedFirst.art())) << "not the command over the landed edit";
    }
    const std::int64_t landedAt = s.stepIndex(kind);
    ASSERT_GE(landedAt, 0) << "no " << Scene::stepName(kind) << " step";
    EXPECT_GT(s.history().currentIndex(), landedAt + 1) << "the command recorded no step after it";

    s.history().jump(landedAt + 1);
    EXPECT_EQ(pictureOf(s.art()), refs.landed);
    s.history().undo();
    EXPECT_EQ(pictureOf(s.art()), refs.original);
    s.history().jump(s.history().entryCount());
    EXPECT_EQ(pictureOf(s.art()), after);
}

TEST(PendingLiftLanding, EveryLayerAndFrameCommandLandsAPendingTransformOrMoveFirst)
{
    for (const Pending kind : {Pending::transform, Pending::move}) {
        SCOPED_TRACE(Scene::stepName(kind));
        const References refs = referencesFor(kind);
        ASSERT_NE(refs.landed, refs.original);
        for (const Row& row : panelAndTimelineRows()) checkRow(kind, row, refs);
    }
}

// Runs `command` over each pending edit with each of its allocations failing
// in turn: where the command is refused for memory, the document is as the
// landing left it: the landed edit stays a step of its own (its tool no
// longer holds it), and its undo gives the original.
void expectTheLandedEditKeptWithoutMemory(
    const std::function<void(Scene&)>& setUp, const std::function<void(Scene&)>& command)
{
    for (const Pending kind : {Pending::transform, Pending::move}) {
        SCOPED_TRACE(Scene::stepName(kind));
        const References refs = referencesFor(kind);
        std::size_t allocations = 0;
        {
            Scene s;
            setUp(s);
            s.makePending(kind);
            const std::size_t from = allocationFaults::checkedCount();
            command(s);
            allocations = allocationFaults::checkedCount() - from;
        }
        ASSERT_GT(allocations, 0u);
        int refused = 0;
        for (std::size_t k = 1; k <= allocations; ++k) {
            SCOPED_TRACE(k);
            Scene s;
            setUp(s);
            s.makePending(kind);
            std::vector<std::string> warnings;
            ScopedConnection watch = s.env.center().observe(std::string(canvasWarningNotification),
                [&](const Notification& n) { warnings.push_back(n.info<std::string>(std::string(infoKey::message)).value_or("?")); });
            const std::int64_t steps = s.history().entryCount();
            {
                const allocationFaults::NthScope fails(k);
                command(s);
            }
            s.settle();
            if (warnings.empty()) continue; // the k-th fell outside the command
            ++refused;
            EXPECT_FALSE(s.tools().transformTool.isActive());
            EXPECT_FALSE(s.tools().moveTool.isFloating());
            EXPECT_EQ(pictureOf(s.art()), refs.landed);
            if (kind == Pending::transform) {
                EXPECT_EQ(s.history().entryCount(), steps + 1);
                EXPECT_EQ(s.stepIndex(kind), steps);
            }
            s.history().undo();
            EXPECT_EQ(pictureOf(s.art()), refs.original);
        }
        EXPECT_GT(refused, 0);
    }
}

// A menu command over the pending edit that finds no memory part way.
TEST(PendingLiftLanding, ACommandWithoutMemoryKeepsTheLandedEdit)
{
    expectTheLandedEditKeptWithoutMemory([](Scene& s) { registerArtworkCommands(s.env.routes); },
        [](Scene& s) { s.session->run(command::rotateArtwork, {{"angle", 90}}); });
}

// The Transform taken up again over a pending one (its key, its menu item)
// lands the pending one first; without memory to lift the next piece, the
// landed one stays a step of its own and the picture shows it.
TEST(PendingLiftLanding, ATransformTakenUpAgainWithoutMemoryKeepsTheLandedOne)
{
    expectTheLandedEditKeptWithoutMemory([](Scene&) {},
        [](Scene& s) {
            s.env.center().post(std::string(command::activateTransformTool));
            s.env.documents.scheduler.advance(0);
        });
}

// A Transform pending past the canvas under a file bound its landing would
// pass: Color Mode is refused with the landing, before its pictures are
// made, so the tool colours are not greyed and the piece stays pending.
TEST(PendingLiftLanding, AColorModeRefusedWithItsLandingChangesNothing)
{
    Scene s;
    s.env.center().post(std::string(command::activateTransformTool));
    s.env.documents.scheduler.advance(0);
    s.drag(4, 8, 20, 8);
    ASSERT_TRUE(s.tools().transformTool.isActive());
    // The bound a little above what the document takes now: the cel the
    // landing grows past the canvas takes more.
    std::uint64_t memory = 0;
    for (const Frame& frame : s.art().frames)
        for (const auto& [id, cel] : frame.traces) memory += artworkFileFormat::pictureMemoryWhenRead(cel.image);
    const fileLimits::LoweredPixelMemoryBudget bound(memory + 64);
    // The landing refused by itself first: the cel is given back as it
    // was lifted, with the piece pending over it.
    CommandFrame::landPendingEdits(s.session->document(), s.tools(), true);
    ASSERT_TRUE(s.tools().transformTool.isActive());
    const std::string picture = pictureOf(s.art());
    const std::int64_t steps = s.history().entryCount();
    const PixelColor fg = s.tools().foregroundColor(), bg = s.tools().backgroundColor();

    EXPECT_FALSE(convertColorMode(*s.session, ColorMode::grayscale, std::nullopt, DitherOption::none));
    s.env.documents.scheduler.advance(0);
    EXPECT_TRUE(s.tools().transformTool.isActive());
    EXPECT_EQ(s.art().colorMode, ColorMode::rgba);
    EXPECT_EQ(pictureOf(s.art()), picture);
    EXPECT_EQ(s.history().entryCount(), steps);
    EXPECT_EQ(s.tools().foregroundColor(), fg);
    EXPECT_EQ(s.tools().backgroundColor(), bg);
}

// The pending piece is tied to its layer and frame, not to their places in
// the lists: a layer added below and a frame added before it, by routes
// that leave it pending, still land it on its own cel.
TEST(PendingLiftLanding, ATransformLandsOnItsOwnCelWhereverItsLayerAndFrameMoved)
{
    Scene s;
    s.makePending(Pending::transform);
    // Outside the history and the commands: the lists change under it.
    Artwork moved = s.art();
    ArtworkLayer extra = ArtworkLayer::make("Extra", kSide, kSide);
    moved.layers.insert(moved.layers.begin(), extra);
    Frame first;
    first.duration = 100;
    moved.frames.insert(moved.frames.begin(), first);
    moved.activeFrameIndex = 1;
    FernoFileDocument document = s.session->document().document();
    document.artwork = std::move(moved);
    s.session->document().setDocument(std::move(document));
    s.tools().activeLayerIndex.set(kArt + 1);

    s.tools().commitActiveTransform();
    const Artwork& art = s.art();
    const Trace* cel = art.frames[1].trace(art.layers[kArt + 1].id);
    ASSERT_NE(cel, nullptr);
    int red = 0;
    for (int y = 12; y < 20; ++y)
        for (int x = 12; x < 20; ++x) red += cel->image.pixelColor(x, y) == kRed;
    EXPECT_EQ(red, 64);
    EXPECT_EQ(cel->image.pixelColor(2, 2).packed(), 0u);
    EXPECT_GE(s.stepIndex(Pending::transform), 0);
}

} // namespace
} // namespace ferno
