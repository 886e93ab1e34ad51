// An edit that finds no memory for its pictures (a limit on address space,
// a picture too large) is refused: the document, its dirty mark and its
// history stay as they were, the canvas says why, and the next edit works.

#include "DocumentCanvasHost.h"
#include "EditorTestSupport.h"

#include "../support/FakePasteboard.h"

#include "base/AllocationFaults.h"
#include "commands/ArtworkCommands.h"
#include "commands/ColorModeCommands.h"
#include "commands/FlattenCommands.h"
#include "commands/FrameCommands.h"
#include "commands/LayerCommandRoutes.h"
#include "commands/MergeCommands.h"
#include "commands/ReplaceColor.h"
#include "commands/SelectionCommands.h"
#include "documents/CommandNames.h"
#include "documents/DocumentNotifications.h"
#include "documents/EditWithinMemory.h"
#include "documents/SelectionClipboard.h"
#include "editor/CommandRoutes.h"
#include "history/HistoryManager.h"
#include "shell/ShellDocument.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

#include <any>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace ferno {
namespace {

using namespace editortest;

constexpr int side = 128;

// What a person sees of the document: its layers and frames by id, every
// cel's place, size and pixels, its colour mode and palettes.
struct Look {
    std::vector<Uuid> layers, frames;
    std::vector<std::tuple<Uuid, Uuid, Point, int, int, std::vector<std::uint8_t>>> cels;
    ColorMode mode = ColorMode::rgba;
    std::vector<Palette> palettes;
    std::optional<int> activePalette;
    friend bool operator==(const Look&, const Look&) = default;
};

Look lookOf(const Artwork& a)
{
    Look look;
    look.mode = a.colorMode;
    look.palettes = a.palettes;
    look.activePalette = a.activePaletteIndex;
    for (const ArtworkLayer& layer : a.layers) look.layers.push_back(layer.id);
    for (const Frame& frame : a.frames) {
        look.frames.push_back(frame.id);
        for (const auto& [layerId, cel] : frame.traces)
            look.cels.emplace_back(frame.id, layerId, cel.position, cel.image.width(), cel.image.height(),
                std::vector<std::uint8_t>(cel.image.pixels().begin(), cel.image.pixels().end()));
    }
    return look;
}

// A session over two filled layers of a 128 x 128 canvas with a marquee
// over part of them, saved as it is (clean), and a canvas over it.
struct Fixture {
    EditorTestEnvironment env;
    test::FakePasteboard pasteboard;
    SelectionClipboard clipboard;
    std::shared_ptr<EditorSession> session;
    std::vector<std::string> warnings;
    ScopedConnection watch;

    Fixture()
    {
        registerSelectionCommands(env.routes);
        registerLayerCommands(env.routes, {});
        registerFrameCommands(env.routes);
        registerArtworkCommands(env.routes);
        selection::setClipboardForTesting(&clipboard);
        EditorServices services = env.services();
        services.pasteboard = &pasteboard;
        session = EditorSession::make(env.documents.makeDocument(side, side), services);
        env.focused = session->id();
        Artwork art = Artwork::make(side, side);
        art.addLayer();
        for (std::size_t l = 0; l < art.layers.size(); ++l) {
            Trace cel;
            cel.image = PixelBuffer::filled(side, side, l == 0 ? 0xFF3060C0u : 0x80C03020u);
            // A mark off the middle, so a turn or a flip shows.
            cel.image.writePixel(3 + int(l), 5, PixelColor {250, 250, 10, 255});
            art.frames[0].traces.insert_or_assign(art.layers[l].id, std::move(cel));
        }
        art.selection = Selection {Rect {{16, 16}, {40, 40}}};
        session->document().loadNewArtwork(std::move(art), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        session->toolManager().activeLayerIndex.set(1);
        clipboard.set(std::vector<std::uint8_t>(32 * 32 * 4, 200), 32, 32);
        watch = env.center().observe(std::string(canvasWarningNotification), [this](const Notification& n) {
            warnings.push_back(n.info<std::string>(std::string(infoKey::message)).value_or("?"));
        });
    }
    ~Fixture() { selection::setClipboardForTesting(nullptr); }
    const Artwork& shown() const { return session->document().shownArtwork(); }
    void settle()
    {
        env.documents.scheduler.advance(1);
        session->history().flushPendingStrokes();
    }
};

// A press, a drag and a release of the current tool on the canvas.
void strokeOn(Fixture& f, DocumentCanvas& canvas)
{
    canvas.input.mouseDown(pointerAt(20, 20));
    canvas.input.mouseDragged({pointerAt(30, 24)});
    canvas.input.mouseUp(pointerAt(30, 24));
    f.settle();
}

TEST(EditWithinMemory, AnEditWithoutMemoryLeavesTheDocumentAsItWasAndTheNextOneWorks)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&, DocumentCanvas&)> run;
    };
    const auto tool = [](Tool& (*pick)(ToolManager&)) {
        return [pick](Fixture& f, DocumentCanvas& canvas) {
            f.session->toolManager().setCurrentTool(pick(f.session->toolManager()));
            strokeOn(f, canvas);
        };
    };
    const auto command = [](std::string_view name, std::map<std::string, std::any> info = {}) {
        return [name = std::string(name), info](Fixture& f, DocumentCanvas&) { f.session->run(name, info); };
    };
    const Case cases[] = {
        // The first dab copies the cel the document shares.
        {"a pencil stroke", tool([](ToolManager& t) -> Tool& { return t.pencilTool; })},
        {"a brush stroke", tool([](ToolManager& t) -> Tool& { return t.brushTool; })},
        {"an eraser stroke", tool([](ToolManager& t) -> Tool& { return t.eraserTool; })},
        {"a fill", tool([](ToolManager& t) -> Tool& { return t.fillTool; })},
        {"Fill Selection", command(editorCommand::fillSelection, {{"color", PixelColor {1, 2, 3, 255}}})},
        {"Delete Selection", command(editorCommand::deleteSelection)},
        {"Paste", command(editorCommand::pasteSelection)},
        {"Paste into Layer", command(command::pasteIntoLayer)},
        {"Invert Colors", command(command::invertColors)},
        {"Merge Down", command(editorCommand::mergeDown)},
        {"Rotate 90°", command(command::rotateArtwork, {{"angle", 90}})},
        {"Flip Horizontal", command(command::flipArtwork)},
        {"Flatten", command(command::flattenArtwork)},
        {"Crop to Selection", command(command::cropToSelection)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        DocumentCanvas canvas {f.env, *f.session};
        const Look before = lookOf(f.shown());
        {
            const allocationFaults::Scope noMemory(1024);
            c.run(f, canvas);
        }
        f.settle();
        EXPECT_EQ(lookOf(f.shown()), before) << "the document is as it was";
        EXPECT_EQ(lookOf(f.session->document().document().artwork), before);
        EXPECT_EQ(f.session->history().entryCount(), 0) << "no step was recorded";
        EXPECT_FALSE(f.session->document().isDirty());
        const std::vector<std::string> said = f.warnings;
        std::vector<std::string> fromCanvas = canvas.host.warnings;
        fromCanvas.insert(fromCanvas.end(), said.begin(), said.end());
        EXPECT_EQ(fromCanvas, std::vector<std::string> {std::string(editWithoutMemoryMessage)});

        // With memory the same edit is made, once.
        c.run(f, canvas);
        f.settle();
        EXPECT_NE(lookOf(f.shown()), before) << "the edit is made";
        EXPECT_EQ(f.session->history().entryCount(), 1);
    }
}

TEST(EditWithinMemory, AnUndoOrRedoWithoutMemoryKeepsItsPlaceInTheHistory)
{
    Fixture f;
    DocumentCanvas canvas {f.env, *f.session};
    f.session->toolManager().setCurrentTool(f.session->toolManager().pencilTool);
    strokeOn(f, canvas);
    ASSERT_EQ(f.session->history().entryCount(), 1);
    const Look drawn = lookOf(f.shown());
    {
        // The undo writes the stroke's old pixels into a copy of the cel.
        const allocationFaults::Scope noMemory(1024);
        f.session->shell().undo();
    }
    f.settle();
    EXPECT_EQ(lookOf(f.shown()), drawn);
    EXPECT_EQ(f.session->history().currentIndex(), 1);
    EXPECT_EQ(f.warnings, std::vector<std::string> {std::string(editWithoutMemoryMessage)});

    f.session->shell().undo();
    f.settle();
    ASSERT_EQ(f.session->history().currentIndex(), 0);
    const Look original = lookOf(f.shown());
    ASSERT_NE(original, drawn);
    {
        const allocationFaults::Scope noMemory(1024);
        f.session->shell().redo();
    }
    f.settle();
    EXPECT_EQ(lookOf(f.shown()), original);
    EXPECT_EQ(f.session->history().currentIndex(), 0);
    EXPECT_EQ(f.warnings.size(), 2u);
    f.session->shell().redo();
    f.settle();
    EXPECT_EQ(lookOf(f.shown()), drawn);
}

TEST(EditWithinMemory, AnAllocationFailingPartWayThroughAStepTakesTheWholeStepBack)
{
    // The k-th picture allocation of each step fails, for every k the step
    // makes: whatever it wrote before is taken back with it.
    for (const char* name : {"Merge Down", "Rotate"}) {
        SCOPED_TRACE(name);
        std::size_t allocations = 0;
        {
            Fixture f;
            const std::size_t from = allocationFaults::checkedCount();
            f.session->run(name == std::string("Rotate") ? command::rotateArtwork : editorCommand::mergeDown);
            allocations = allocationFaults::checkedCount() - from;
        }
        ASSERT_GT(allocations, 0u);
        for (std::size_t k = 1; k <= allocations; ++k) {
            SCOPED_TRACE(k);
            Fixture f;
            const Look before = lookOf(f.shown());
            {
                const allocationFaults::NthScope fails(k);
                f.session->run(name == std::string("Rotate") ? command::rotateArtwork : editorCommand::mergeDown);
            }
            f.settle();
            if (f.warnings.empty()) continue; // the k-th fell outside the step (a redraw)
            EXPECT_EQ(lookOf(f.shown()), before);
            EXPECT_EQ(f.session->history().entryCount(), 0);
            EXPECT_FALSE(f.session->document().isDirty());
        }
    }
}

TEST(EditWithinMemory, APanelsOwnCallWithoutMemoryLeavesTheDocumentAsItWas)
{
    // A panel's button or a timeline cell calls the command itself; the
    // memory error goes on to the program's last stop, which only tells
    // the canvas: by then the command's frame has put everything back,
    // whichever allocation of the step failed.
    struct Case {
        const char* name;
        std::function<void(EditorSession&)> call;
    };
    const Case cases[] = {
        {"Merge Down", [](EditorSession& s) { mergeDownAt(s, 1); }},
        {"Fill Selection", [](EditorSession& s) { selection::fill(s, PixelColor {1, 2, 3, 255}); }},
        {"Flatten", [](EditorSession& s) { flattenArtwork(s); }},
        {"Cut", [](EditorSession& s) { selection::cut(s); }},
        // Without a palette, Indexed brings one in with the pictures.
        {"Color Mode: Indexed",
            [](EditorSession& s) { convertColorMode(s, ColorMode::indexed, std::nullopt, DitherOption::none); }},
        // It writes the recoloured cels before its step, which judges them
        // (and can run out of memory there).
        {"Replace Color",
            [](EditorSession& s) {
                replaceColor(s, PixelColor {250, 250, 10, 255}, PixelColor {1, 2, 3, 255}, 0, ReplaceColorLayerTarget {});
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t allocations = 0;
        {
            Fixture f;
            const std::size_t from = allocationFaults::checkedCount();
            c.call(*f.session);
            allocations = allocationFaults::checkedCount() - from;
        }
        ASSERT_GT(allocations, 0u);
        for (std::size_t k = 1; k <= allocations; ++k) {
            SCOPED_TRACE(k);
            Fixture f;
            const Look before = lookOf(f.shown());
            bool refused = false;
            {
                const allocationFaults::NthScope fails(k);
                try {
                    c.call(*f.session);
                } catch (...) {
                    refused = refuseEditWithoutMemory(std::current_exception());
                    ASSERT_TRUE(refused) << "only the memory error comes out";
                }
            }
            f.settle();
            if (!refused) continue; // the k-th fell outside the step (a redraw)
            EXPECT_EQ(lookOf(f.shown()), before);
            EXPECT_EQ(lookOf(f.session->document().document().artwork), before);
            EXPECT_EQ(f.session->history().entryCount(), 0);
            EXPECT_FALSE(f.session->document().isDirty());
            // The next call works.
            c.call(*f.session);
            f.settle();
            EXPECT_EQ(f.session->history().entryCount(), 1);
        }
    }
}

} // namespace
} // namespace ferno
