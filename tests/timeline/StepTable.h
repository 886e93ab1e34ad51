#pragma once

// A two-frame, two-layer artwork in an editor session with its timeline,
// canvas and clipboards, and a table of every kind of step the editor
// records, each made through its own tool or command on frame 1 of layer A;
// with the document's state as a step must give it back.

#include "TimelineTestSupport.h"

#include "../editor/DocumentCanvasHost.h"
#include "support/FakePasteboard.h"

#include "commands/AlignCommand.h"
#include "commands/CelCommands.h"
#include "commands/FrameCommands.h"
#include "commands/LayerCommands.h"
#include "commands/MergeCommands.h"
#include "commands/QuantizeCommands.h"
#include "commands/ReplaceColor.h"
#include "commands/SelectionCommands.h"
#include "commands/TraceCellCommands.h"
#include "documents/CommandNames.h"
#include "documents/SelectionClipboard.h"
#include "editor/SessionReceivers.h"
#include "model/LayerEffect.h"
#include "shell/ShellDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ferno::steptable {

constexpr PixelColor kRed {220, 20, 20, 255};
constexpr PixelColor kBlue {20, 20, 220, 255};
constexpr PixelColor kGreen {20, 200, 40, 255};
constexpr PixelColor kGrey {90, 90, 90, 255};
constexpr PixelColor kInk {250, 200, 0, 255};

constexpr int kSide = 16;
constexpr int kA = 1; // layer A, on top, active at the start
constexpr int kB = 0; // layer B

// How layer A's cel on frame 1 starts.
enum class Start {
    plain, // canvas-sized at (0, 0)
    moved, // canvas-sized at (5, 0): a stroke off it grows it
    movedAndGrown, // 22 x 20 at (-4, -3): moved, then grown past the canvas
    tilemap, // layer A is a tilemap layer of 4 x 4 tiles
};

inline std::string startName(Start s)
{
    switch (s) {
    case Start::plain:
        return "plain cel";
    case Start::moved:
        return "moved cel";
    case Start::movedAndGrown:
        return "moved and grown cel";
    case Start::tilemap:
        return "tilemap layer";
    }
    return "?";
}

// The parameter's name in the test's name.
inline std::string startTestName(Start s)
{
    switch (s) {
    case Start::plain:
        return "PlainCel";
    case Start::moved:
        return "MovedCel";
    case Start::movedAndGrown:
        return "MovedAndGrownCel";
    case Start::tilemap:
        return "TilemapLayer";
    }
    return "Other";
}

inline void square(PixelBuffer& image, int x0, int y0, int side, PixelColor c, Point at = {})
{
    for (int y = y0; y < y0 + side; ++y)
        for (int x = x0; x < x0 + side; ++x) image.writePixel(x - int(at.x), y - int(at.y), c);
}

inline Trace celOf(int w, int h, Point at)
{
    Trace cel;
    cel.image = PixelBuffer(w, h);
    cel.position = at;
    return cel;
}

inline Artwork makeArtwork(Start start)
{
    Artwork art = Artwork::make(kSide, kSide);
    art.layers[0].name = "B";
    if (start == Start::tilemap)
        art.addTilemapLayer("A", 4, 4);
    else
        art.addLayer("A");
    art.insertFrame(1, 100);
    const Uuid a = art.layers[kA].id;
    const Uuid b = art.layers[kB].id;
    // Layer B: a grey square on frame 1, a green one on frame 2.
    Trace b1 = celOf(kSide, kSide, {});
    square(b1.image, 10, 1, 4, kGrey);
    Trace b2 = celOf(kSide, kSide, {});
    square(b2.image, 1, 10, 4, kGreen);
    art.frames[0].traces[b] = b1;
    art.frames[1].traces[b] = b2;
    if (start != Start::tilemap) {
        // Layer A: a red square at (7, 2) on frame 1, a blue one at (9, 9)
        // on frame 2.
        Trace a1 = celOf(kSide, kSide, {});
        if (start == Start::moved) a1.position = {5, 0};
        if (start == Start::movedAndGrown) {
            // As a stroke past the edge of a moved cel leaves it: the cel
            // and its layer grown to cover the canvas and the cel.
            a1 = celOf(22, 20, {-4, -3});
            art.layers[kA].width = 22;
            art.layers[kA].height = 20;
            square(a1.image, -4, -3, 2, kBlue, a1.position); // off the canvas
        }
        square(a1.image, 7, 2, 4, kRed, a1.position);
        Trace a2 = celOf(kSide, kSide, {});
        square(a2.image, 9, 9, 4, kBlue);
        art.frames[0].traces[a] = a1;
        art.frames[1].traces[a] = a2;
    }
    art.activeFrameIndex = 0;
    art.activeLayerIndex = kA;
    return art;
}

// A cel's place, size and every pixel that is not clear.
inline std::string celText(const Trace& cel)
{
    std::string text = "at (" + std::to_string(cel.position.x) + ", " + std::to_string(cel.position.y) + ") "
        + std::to_string(cel.image.width()) + " x " + std::to_string(cel.image.height()) + " pixels";
    for (int y = 0; y < cel.image.height(); ++y)
        for (int x = 0; x < cel.image.width(); ++x)
            if (const std::uint32_t p = cel.image.pixelColor(x, y).packed())
                text += " " + std::to_string(x) + "," + std::to_string(y) + "=" + std::to_string(p);
    return text;
}

// The selection's bounds and, row by row, which of their pixels it holds.
inline std::string selectionText(const std::optional<Selection>& selection)
{
    if (!selection) return "selection: none";
    const Selection& s = *selection;
    std::string text = "selection: " + std::to_string(s.left()) + "," + std::to_string(s.top()) + " "
        + std::to_string(s.integerWidth()) + " x " + std::to_string(s.integerHeight());
    for (std::int64_t y = s.top(); y < s.top() + s.integerHeight(); ++y)
        for (std::int64_t x = s.left(); x < s.left() + s.integerWidth(); ++x) text += s.contains(x, y) ? '#' : '.';
    return text;
}

// The document as a step must give it back: every layer and frame with its
// cels (pictures, places, sizes, grids, texts), the tilesets and the
// selection; not which frame or layer is active.
inline std::vector<std::string> stateOf(const Artwork& artwork)
{
    Artwork art = artwork;
    std::vector<std::string> lines;
    for (std::size_t l = 0; l < art.layers.size(); ++l)
        lines.push_back("layer " + std::to_string(l) + ": " + JsonCodec<ArtworkLayer>::write(art.layers[l]).dump());
    for (std::size_t f = 0; f < art.frames.size(); ++f) {
        const Frame& frame = art.frames[f];
        for (std::size_t l = 0; l < art.layers.size(); ++l) {
            const Trace* cel = frame.trace(art.layers[l].id);
            std::string line = "frame " + std::to_string(f + 1) + ", layer " + art.layers[l].name + ": ";
            if (!cel) {
                lines.push_back(line + "no cel");
                continue;
            }
            lines.push_back(line + celText(*cel));
        }
    }
    // Everything else the file keeps, with the active frame and layer and
    // the timeline's selections left out.
    art.activeFrameIndex = 0;
    art.activeLayerIndex = 0;
    art.selectedFrameIndices.clear();
    art.selectedTraceCoordinates.clear();
    // The pictures were compared above, pixel by pixel; how a picture is
    // stored (tiles or one array) is not the step's business.
    for (Frame& frame : art.frames)
        for (auto& [layer, cel] : frame.traces) cel.image = PixelBuffer(cel.image.width(), cel.image.height());
    lines.push_back("document: " + JsonCodec<Artwork>::write(art).dump());
    lines.push_back(selectionText(art.selection));
    return lines;
}

// Empty when equal, else the first line that differs, both ways, from a
// little before the first difference.
inline std::string differs(const std::vector<std::string>& got, const std::vector<std::string>& want)
{
    for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
        const std::string g = i < got.size() ? got[i] : "(missing)";
        const std::string w = i < want.size() ? want[i] : "(missing)";
        if (g == w) continue;
        std::size_t at = 0;
        while (at < g.size() && at < w.size() && g[at] == w[at]) ++at;
        const std::string label = g.substr(0, std::min(g.find(':'), at));
        const std::size_t from = std::max(at, std::size_t(50)) - 50;
        return label + ":\n  got:  ..." + g.substr(from, 120) + "\n  want: ..." + w.substr(from, 120);
    }
    return {};
}

// The artwork above in an editor session with its timeline, canvas and
// clipboards, every command family registered.
struct Table {
    editortest::EditorTestEnvironment env;
    test::FakePasteboard pasteboard;
    SelectionClipboard selectionClipboard;
    TraceClipboard traceClipboard;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<TimelineController> timeline;
    std::unique_ptr<editortest::DocumentCanvas> canvas;

    explicit Table(Start start)
    {
        registerSessionReceivers(env.routes);
        registerFrameCommands(env.routes);
        registerSelectionCommands(env.routes);
        selection::setClipboardForTesting(&selectionClipboard);
        EditorServices services = env.services();
        services.pasteboard = &pasteboard;
        session = EditorSession::make(env.documents.makeDocument(kSide, kSide), services);
        env.focused = session->id();
        session->document().loadNewArtwork(makeArtwork(start), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        timeline = std::make_unique<TimelineController>(*session, &traceClipboard);
        canvas = std::make_unique<editortest::DocumentCanvas>(env, *session);
        // As the window's canvas wires itself: tool switches and commands
        // reach the tools through it.
        session->strokeAwaitingCommit = [this] { return canvas->input.holdsUncommittedStroke(); };
        session->toolContextSource
            = [this] { return std::optional<ToolContext>(canvas->input.makeToolContext({}, false, nullptr, false)); };
        // Frame 1 of layer A, as a click on its cell makes it.
        timeline->selectTraceCell(kA, 0, ModifierFlags {});
        tools().setForegroundColor(kInk);
        tools().setBackgroundColor(kGreen);
        if (start == Start::tilemap) {
            // Tiles drawn on both frames of layer A, frame 1 active again.
            tools().setForegroundColor(kRed);
            drag(tools().pencilTool, 2, 2, 5, 5);
            timeline->selectTraceCell(kA, 1, ModifierFlags {});
            tools().setForegroundColor(kBlue);
            drag(tools().pencilTool, 9, 9, 12, 12);
            timeline->selectTraceCell(kA, 0, ModifierFlags {});
            tools().setForegroundColor(kInk);
        }
    }
    ~Table()
    {
        session->strokeAwaitingCommit = nullptr;
        session->toolContextSource = nullptr;
        selection::setClipboardForTesting(nullptr);
    }

    // Where Ctrl+S saves the document.
    std::filesystem::path path = env.documents.file("steps.frn");
    // Ctrl+S into the document's file, as the window saves: on the save worker.
    void save()
    {
        settle();
        env.documents.scheduler.advance(1);
        session->document().setFileURL(path);
        session->document().save();
        env.documents.saveWorker.runAll();
        env.documents.scheduler.advance(1);
    }
    // Saved, then opened again as a new window opens it, with its saved
    // history; none (and a failure) when the save fails or the file does
    // not open.
    std::shared_ptr<DocumentState> saveAndReopen()
    {
        save();
        if (const auto& error = session->document().saveError()) {
            ADD_FAILURE() << *error;
            return nullptr;
        }
        auto reopened = env.documents.makeState(false);
        reopened->load(path);
        if (!reopened->hasDocument()) {
            ADD_FAILURE() << "the saved file does not open";
            return nullptr;
        }
        return reopened;
    }

    ToolManager& tools() { return session->toolManager(); }
    const Artwork& art() const { return CommandFrame(*session).artwork(); }
    HistoryManager& history() { return session->history(); }
    void settle()
    {
        env.documents.scheduler.advance(0);
        history().flushPendingStrokes();
    }

    // A drag with the tool from (x0, y0) to (x1, y1) in canvas pixels.
    void drag(Tool& tool, int x0, int y0, int x1, int y1)
    {
        tools().setCurrentTool(tool);
        CanvasInput& input = canvas->input;
        input.mouseDown(editortest::pointerAt(x0 + 0.5, y0 + 0.5));
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 1; i <= steps; ++i)
            input.mouseDragged(editortest::pointerAt(
                x0 + (x1 - x0) * i / double(steps) + 0.5, y0 + (y1 - y0) * i / double(steps) + 0.5));
        input.mouseUp(editortest::pointerAt(x1 + 0.5, y1 + 0.5));
        settle();
    }
    void click(Tool& tool, int x, int y) { drag(tool, x, y, x, y); }
    // A rectangle selection from (x0, y0) to (x1, y1), as a step of its own
    // before the row's step.
    void select(int x0, int y0, int x1, int y1) { drag(tools().rectangleSelectTool, x0, y0, x1, y1); }
    // A click with the Text tool, the text typed key by key, and a tool
    // switch that commits it.
    void typeText(int x, int y, const std::string& text)
    {
        click(tools().textTool, x, y);
        for (const char ch : text) {
            CanvasKeyEvent key;
            key.characters = key.charactersIgnoringModifiers = std::string(1, ch);
            canvas->input.keyDown(key);
        }
        tools().setCurrentTool(tools().pencilTool);
        settle();
    }
};

struct Row {
    std::string name;
    // Steps of their own before the row's one (a selection it acts in).
    std::function<void(Table&)> prepare;
    std::function<void(Table&)> make;
    // Where layer A starts so, the command refuses (a tilemap layer takes
    // no pixel edits of these kinds).
    std::vector<Start> notOn {};
};

inline const auto nothing = [](Table&) {};
// A copy of the pixels in (6, 1)...(12, 7), the selection kept.
inline const auto copied = [](Table& t) {
    t.select(6, 1, 12, 7);
    selection::copy(*t.session);
};

inline std::vector<Row> rows()
{
    using T = Table;
    return {
        // Painting tools.
        {"pencil stroke", nothing, [](T& t) { t.drag(t.tools().pencilTool, 1, 7, 12, 7); }},
        {"pencil stroke past the cel's edge", nothing, [](T& t) { t.drag(t.tools().pencilTool, 10, 14, 15, 15); }},
        {"brush stroke", nothing, [](T& t) { t.drag(t.tools().brushTool, 1, 8, 12, 9); }},
        {"eraser stroke", nothing, [](T& t) { t.drag(t.tools().eraserTool, 1, 3, 12, 3); }},
        {"fill tool", nothing, [](T& t) { t.click(t.tools().fillTool, 12, 12); }},
        {"gradient", nothing, [](T& t) { t.drag(t.tools().gradientTool, 0, 0, 15, 15); }},
        {"line", nothing, [](T& t) { t.drag(t.tools().lineTool, 0, 14, 14, 0); }},
        {"rectangle", nothing, [](T& t) { t.drag(t.tools().rectangleTool, 1, 1, 13, 11); }},
        {"ellipse", nothing, [](T& t) { t.drag(t.tools().ellipseTool, 1, 1, 13, 11); }},
        // Selection edits.
        {"rectangle selection", nothing, [](T& t) { t.select(1, 1, 9, 9); }},
        {"elliptical selection", nothing, [](T& t) { t.drag(t.tools().ellipticalSelectTool, 1, 1, 9, 9); }},
        {"magic wand", nothing, [](T& t) { t.click(t.tools().magicWandTool, 8, 3); }},
        {"select all", nothing, [](T& t) { selection::selectAll(*t.session); }},
        {"deselect", [](T& t) { t.select(1, 1, 9, 9); }, [](T& t) { selection::deselect(*t.session); }},
        {"delete in a selection", [](T& t) { t.select(6, 1, 10, 5); },
            [](T& t) { selection::deleteSelected(*t.session); }, {Start::tilemap}},
        {"clear without a selection", nothing, [](T& t) { selection::deleteSelected(*t.session); }, {Start::tilemap}},
        {"fill of a selection", [](T& t) { t.select(5, 1, 11, 7); }, [](T& t) { selection::fill(*t.session, kInk); }},
        {"fill without a selection", nothing, [](T& t) { selection::fill(*t.session, kInk); }},
        {"cut", [](T& t) { t.select(6, 1, 10, 5); }, [](T& t) { selection::cut(*t.session); }, {Start::tilemap}},
        // Moves.
        {"move of selected pixels", [](T& t) { t.select(6, 1, 12, 7); },
            [](T& t) {
                t.drag(t.tools().moveTool, 8, 3, 3, 9);
                t.tools().setCurrentTool(t.tools().pencilTool);
                t.settle();
            },
            {Start::tilemap}},
        {"move of the layer", nothing,
            [](T& t) {
                t.drag(t.tools().moveTool, 8, 3, 4, 6);
                t.tools().setCurrentTool(t.tools().pencilTool);
                t.settle();
            }},
        // The same edits on a frame where layer A has no cel: a fill or a
        // paste makes the cel, and its undo takes it away; a move or a
        // delete has nothing there to act on.
        {"fill of a selection where the layer has no cel",
            [](T& t) {
                deleteTrace(*t.session, kA, 0);
                t.select(5, 1, 11, 7);
            },
            [](T& t) { selection::fill(*t.session, kInk); }, {Start::tilemap}},
        {"paste into layer where the layer has no cel",
            [](T& t) {
                copied(t);
                deleteTrace(*t.session, kA, 0);
                t.select(8, 8, 14, 14);
            },
            [](T& t) { selection::pasteIntoLayer(*t.session); }, {Start::tilemap}},
        {"cut where the layer has no cel",
            [](T& t) {
                deleteTrace(*t.session, kA, 0);
                t.select(6, 1, 10, 5);
            },
            [](T& t) { selection::cut(*t.session); }, {Start::tilemap}},
        {"align right", nothing, [](T& t) { alignActiveLayer(*t.session, AlignDirection::right); }, {Start::tilemap}},
        // The Transform tool (its commit is taken by a tool switch).
        {"transform",
            [](T& t) {
                // Dots in two corners, so the piece is wide enough to take
                // a press away from its handles.
                t.click(t.tools().pencilTool, 0, 0);
                t.click(t.tools().pencilTool, 15, 15);
            },
            [](T& t) {
                t.env.center().post(std::string(command::activateTransformTool));
                t.drag(t.tools().transformTool, 4, 4, 6, 7);
                t.tools().setCurrentTool(t.tools().pencilTool);
                t.settle();
            },
            {Start::tilemap}},
        {"transform off the edge",
            [](T& t) {
                t.click(t.tools().pencilTool, 0, 0);
                t.click(t.tools().pencilTool, 15, 15);
            },
            [](T& t) {
                t.env.center().post(std::string(command::activateTransformTool));
                t.drag(t.tools().transformTool, 4, 11, -5, 11);
                t.tools().setCurrentTool(t.tools().pencilTool);
                t.settle();
            },
            {Start::tilemap}},
        // Paste.
        {"paste", copied, [](T& t) { selection::paste(*t.session); }},
        {"paste in place", copied, [](T& t) { selection::pasteInPlace(*t.session); }},
        {"paste into layer",
            [](T& t) {
                copied(t);
                t.select(8, 8, 14, 14);
            },
            [](T& t) { selection::pasteIntoLayer(*t.session); }, {Start::tilemap}},
        // Effects and filters.
        {"invert colours", nothing, [](T& t) { selection::invertColors(*t.session); }, {Start::tilemap}},
        {"hue and saturation", nothing,
            [](T& t) {
                selection::applyPixelFilter(
                    *t.session, "Hue/Saturation", "slider.horizontal.3", selection::hueSaturationFilter(90, 0.5));
            },
            {Start::tilemap}},
        {"bake an outline effect", nothing,
            [](T& t) { selection::bakeEffect(*t.session, LayerEffect::make(LayerEffectType::outline)); },
            {Start::tilemap}},
        {"add an effect", nothing,
            [](T& t) { selection::addEffectToActiveLayer(*t.session, LayerEffect::make(LayerEffectType::outline)); }},
        {"replace colour", nothing, [](T& t) { replaceColor(*t.session, kRed, kInk, 0, ReplaceColorLayerTarget {}); }},
        {"quantize",
            [](T& t) {
                // Three colours on the cel, for two.
                t.drag(t.tools().pencilTool, 1, 12, 6, 12);
                t.tools().setForegroundColor(kGreen);
                t.drag(t.tools().pencilTool, 1, 13, 6, 13);
            },
            [](T& t) { quantizeActiveLayer(*t.session, 2, QuantizeAlgorithm::medianCut, QuantizeDither::none); },
            {Start::tilemap}},
        // Cel, frame and layer commands.
        {"delete the cel", nothing, [](T& t) { deleteTrace(*t.session, kA, 0); }},
        {"duplicate the cel", nothing, [](T& t) { duplicateTrace(*t.session, kA, 0); }},
        {"link the cels", nothing,
            [](T& t) {
                linkTraces(*t.session, {{kA, {0, 1}}});
            }},
        {"add a frame", nothing, [](T& t) { addFrame(*t.session, 1, 100); }},
        {"duplicate the frame", nothing, [](T& t) { duplicateFrame(*t.session, 0); }},
        {"delete the frame", nothing, [](T& t) { deleteFrames(*t.session, {0}); }},
        {"reverse the frames", nothing,
            [](T& t) {
                reverseFrames(*t.session, {0, 1});
            }},
        {"add a layer", nothing, [](T& t) { addLayer(*t.session); }},
        {"duplicate the layer", nothing, [](T& t) { duplicateLayer(*t.session); }},
        {"delete the layer", nothing, [](T& t) { deleteLayer(*t.session); }},
        {"merge down", nothing, [](T& t) { mergeDown(*t.session); }},
        // Texts.
        {"a new text", nothing, [](T& t) { t.typeText(3, 3, "HI"); }, {Start::tilemap}},
    };
}

} // namespace ferno::steptable
