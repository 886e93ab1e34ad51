#pragma once

// The editor around the document: a session with its canvas input,
// timeline, Layers panel and command table wired as a window wires them,
// headless, in a home folder of its own; and the routes the Layers panel
// and the timeline run their commands by.

#include "sequence/DriverRules.h"

#include "kit/ToastCenter.h"
#include "support/FakePasteboard.h"
#include "support/ScriptedFilePanel.h"

namespace ferno::editsequence::detail {

// A private caches and application-support folder for one sequence.
class Home {
public:
    Home()
    {
        static int serial = 0;
        root = fs::temp_directory_path()
            / ("ferno-edit-sequence-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::error_code ignored;
        fs::remove_all(root, ignored);
        fs::create_directories(root);
        set("FERNO_CACHE_HOME", root / "cache");
        set("FERNO_DATA_HOME", root / "data");
    }
    ~Home()
    {
        for (const auto& [name, value] : saved_)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;
    fs::path root;

private:
    void set(const std::string& name, const fs::path& value)
    {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

std::shared_ptr<AppSettings> makeSettings();

// An effect's value changed as its card or settings panel would, read from
// one value of the step.
void tweakEffect(LayerEffect& effect, std::uint8_t v);

// The file panels of the editor, answered with the file a step wrote (once),
// else cancelled.
struct Editor {
    Home home;
    ManualScheduler scheduler;
    NotificationCenter center;
    std::shared_ptr<AppSettings> settings = makeSettings();
    CommandRoutes routes;
    ShortcutManager shortcuts {settings->store(), center};
    SelectionClipboard selectionClipboard;
    TraceClipboard traceClipboard;
    // The Layers panel's own: the shared one would carry effects from one
    // sequence to the next.
    EffectClipboard effectClipboard;
    // The system clipboard, the file panels and the toasts as the program
    // gives them: the panels answer with files the steps put in the home.
    test::FakePasteboard pasteboard;
    testing::ScriptedFilePanel filePanel;
    ToastCenter toasts {&scheduler};
    // The artworks a command opened as new untitled documents (New from
    // Clipboard, Paste as New Artwork), with their names, as the program
    // would open them in tabs of their own.
    std::vector<std::pair<Artwork, std::optional<std::string>>> opened;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<TimelineController> timeline;
    std::unique_ptr<TimelinePlayback> playback;
    std::unique_ptr<TimelineToolbarActions> toolbar;
    std::unique_ptr<LayersController> layers;
    EffectPanelManager effectPanel;
    std::unique_ptr<SessionCanvasHost> host;
    std::unique_ptr<ToolManagerToolSource> source;
    std::unique_ptr<CanvasInput> input;
    // The refusals shown on the canvas, counted.
    std::uint64_t warningsPosted = 0;
    // The last one's text.
    std::string lastWarning;
    ScopedConnection warningsWatched
        = center.observe(std::string(canvasWarningNotification), [this](const Notification& n) {
              ++warningsPosted;
              lastWarning = n.info<std::string>(std::string(infoKey::message)).value_or("");
          });

    DocumentEnvironment documentEnvironment()
    {
        DocumentEnvironment env;
        env.scheduler = &scheduler;
        env.settings = settings.get();
        env.notifications = &center;
        return env;
    }

    explicit Editor(Artwork start)
    {
        registerSessionReceivers(routes);
        registerPaletteReindexCommand(routes);
        registerLayerCommands(routes, LayerCommandPorts {});
        registerSelectionCommands(routes);
        registerTimelineToolbarCommands(routes);
        registerArtworkCommands(routes);
        registerFrameCommands(routes);
        registerTextFlattenCommand(routes);
        registerOperationCardCommands(routes);
        registerTimelinePlaybackCommands(routes);
        selection::setClipboardForTesting(&selectionClipboard);
        auto state = std::make_shared<DocumentState>(documentEnvironment());
        state->loadNewArtwork(Artwork::make(start.width, start.height), std::nullopt);
        session = EditorSession::make(std::move(state), services());
        // Set up as the window sets up a tab it adds.
        session->runSetup();
        // Loaded into the session as a tab loads an opened file.
        session->document().loadNewArtwork(std::move(start), std::nullopt);
        scheduler.advance(DocumentState::loadGracePeriod);
        attach();
    }
    ~Editor()
    {
        detach();
        selection::setClipboardForTesting(nullptr);
    }

    EditorServices services()
    {
        EditorServices services;
        services.scheduler = &scheduler;
        services.notifications = &center;
        services.settings = settings.get();
        services.routes = &routes;
        services.shortcuts = &shortcuts;
        services.focusedDocumentID = [this]() -> std::optional<Uuid> {
            if (!session) return std::nullopt;
            return session->id();
        };
        services.openArtwork = [this](Artwork artwork, std::optional<std::string> name) {
            opened.emplace_back(std::move(artwork), std::move(name));
        };
        services.pasteboard = &pasteboard;
        services.filePanel = &filePanel;
        services.toasts = &toasts;
        return services;
    }
    // The panels, the timeline and the canvas of the session, as a window
    // wires them.
    void attach()
    {
        timeline = std::make_unique<TimelineController>(*session, &traceClipboard);
        playback = std::make_unique<TimelinePlayback>(scheduler, center);
        toolbar = std::make_unique<TimelineToolbarActions>(*session, *playback, *timeline);
        layers = std::make_unique<LayersController>(*session, scheduler, &effectClipboard);
        host = std::make_unique<SessionCanvasHost>(session->document());
        source = std::make_unique<ToolManagerToolSource>(session->toolManager());
        session->canvasViewModel().zoomLevel = 1;
        input = std::make_unique<CanvasInput>(*host, session->canvasViewModel(), *source,
            CanvasInput::Environment {&scheduler, &center, settings.get()}, session->id());
        // As the window's canvas wires itself: tool switches and commands
        // reach the tools through it.
        session->strokeAwaitingCommit = [this] { return input->holdsUncommittedStroke(); };
        session->toolContextSource
            = [this] { return std::optional<ToolContext>(input->makeToolContext({}, false, nullptr, false)); };
    }
    void detach()
    {
        session->strokeAwaitingCommit = nullptr;
        session->toolContextSource = nullptr;
        input.reset();
        effectPanel.close();
        source.reset();
        host.reset();
        layers.reset();
        toolbar.reset();
        playback.reset();
        timeline.reset();
    }
    // The document closed and its file opened again in a new tab, as a
    // person does: its pixels read lazily, as tiles, its history from its
    // saved history. Throws what opening throws, the document left as it was.
    void reopen(const fs::path& file)
    {
        auto state = std::make_shared<DocumentState>(documentEnvironment());
        state->load(file);
        detach();
        session = EditorSession::make(std::move(state), services());
        // The new tab set up as the window sets it up: its palettes follow
        // the document read back (one without palettes shows its colours).
        session->runSetup();
        scheduler.advance(DocumentState::loadGracePeriod);
        attach();
    }

    ToolManager& tools() { return session->toolManager(); }
    // Read as a view reads it: a pending Transform stays pending.
    const Artwork& art() const { return CommandFrame::read(*session); }
    HistoryManager& history() { return session->history(); }
    // As the window's event loop settles between inputs: strokes waiting
    // for their step record it; a pending Transform or Move stays pending
    // (settling every held step would land it).
    void settle()
    {
        scheduler.advance(0);
        if (history().pendingStrokeCount() > 0) history().flushPendingStrokes();
    }
    void drag(Tool& tool, int x0, int y0, int x1, int y1)
    {
        tools().setCurrentTool(tool);
        stroke(false, x0, y0, x1, y1);
    }
    // A drag with the right button.
    void rightDrag(int x0, int y0, int x1, int y1) { stroke(true, x0, y0, x1, y1); }
    // The press of one button, the drag pixel by pixel and the release.
    void stroke(bool right, int x0, int y0, int x1, int y1)
    {
        const auto at = [](double x, double y) {
            PointerEvent e;
            e.location = {x + 0.5, y + 0.5};
            e.pressure = 1;
            return e;
        };
        if (right)
            input->rightMouseDown(at(x0, y0));
        else
            input->mouseDown(at(x0, y0));
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 1; i <= steps; ++i) {
            const PointerEvent e = at(x0 + (x1 - x0) * i / double(steps), y0 + (y1 - y0) * i / double(steps));
            if (right)
                input->rightMouseDragged(e);
            else
                input->mouseDragged(e);
        }
        if (right)
            input->rightMouseUp(at(x1, y1));
        else
            input->mouseUp(at(x1, y1));
        settle();
    }
    // A press, a drag and a release at a zoom, in canvas coordinates, with
    // the tool as it is: choosing the Transform tool again, or settling the
    // history, would land a pending piece before the drag. Zoomed in, as a
    // person takes the inside or the handles of a small piece: at 1:1 the
    // pivot's mark and the handles cover it.
    void dragZoomed(Tool& tool, double x0, double y0, double x1, double y1, double zoom)
    {
        if (&tools().currentTool() != &tool) tools().setCurrentTool(tool);
        CanvasViewModel& view = session->canvasViewModel();
        view.zoomLevel = zoom;
        host->zoom = zoom;
        const auto at = [&](double px, double py) {
            PointerEvent event;
            event.location = {px * zoom, py * zoom};
            event.pressure = 1;
            return event;
        };
        input->mouseDown(at(x0, y0));
        const int steps = std::max({int(std::ceil(std::abs(x1 - x0))), int(std::ceil(std::abs(y1 - y0))), 1});
        for (int i = 1; i <= steps; ++i)
            input->mouseDragged(at(x0 + (x1 - x0) * i / double(steps), y0 + (y1 - y0) * i / double(steps)));
        input->mouseUp(at(x1, y1));
        view.zoomLevel = 1;
        host->zoom = 1;
        scheduler.advance(0);
    }
    // The effect row's settings panel opened, one of its values dragged or
    // typed, and closed with Done or Cancel.
    void editEffect(int layer, int effectIndex, int ending, std::uint8_t value)
    {
        clickEffectRow(*session, effectPanel, layer, effectIndex);
        const auto edit = shownEffectEdit(effectPanel);
        if (!edit) return effectPanel.close();
        const auto write = [&](std::uint8_t v) {
            LayerEffect effect = edit->effect();
            tweakEffect(effect, v);
            edit->write(effect);
        };
        if (ending != 1) {
            edit->beginGesture();
            write(value);
            write(std::uint8_t(value + 1));
            edit->endGesture();
        }
        if (ending == 1 || ending == 3) write(std::uint8_t(value + 2));
        if (ending == 2) edit->cancel();
        effectPanel.close();
    }

    // A switch to the pencil, as a person ends a move or a transform.
    void switchTool()
    {
        tools().setCurrentTool(tools().pencilTool);
        settle();
    }
    // A click with the Text tool (on a text, it edits it), the text typed
    // key by key, and a tool switch that commits it.
    void typeText(int x, int y, const std::string& text)
    {
        drag(tools().textTool, x, y, x, y);
        for (const char c : text) {
            CanvasKeyEvent key;
            key.characters = key.charactersIgnoringModifiers = std::string(1, c);
            input->keyDown(key);
        }
        switchTool();
    }
};

// The layer and frame commands as the Layers panel and the timeline run
// them, with a layer, a frame and a target place read from the step.
struct PanelRoute {
    const char* name;
    void (*run)(Editor& e, int layer, int frame, int target);
};

constexpr std::array<PanelRoute, 11> panelRoutes {{
    {"the Layers panel's add-layer button Ctrl-clicked (below)",
        [](Editor& e, int, int, int) { e.layers->addLayer(ModifierFlags {ModifierFlags::command}); }},
    {"the Layers panel's add-layer button", [](Editor& e, int, int, int) { e.layers->addLayer(ModifierFlags {}); }},
    {"the Layers panel's delete of the layer", [](Editor& e, int layer, int, int) { e.layers->deleteLayer(layer); }},
    {"the Layers panel's Merge Down", [](Editor& e, int, int, int) { e.layers->mergeDown(); }},
    {"the Layers panel's duplicate of the layer",
        [](Editor& e, int layer, int, int) { e.layers->duplicateLayer(layer); }},
    {"the layer Ctrl-clicked in the Layers panel and Merge Selected",
        [](Editor& e, int layer, int, int) {
            e.tools().selectedLayerIndices.set({});
            e.layers->selectLayer(layer, ModifierFlags {ModifierFlags::command});
            e.layers->mergeSelected();
        }},
    {"the timeline's Add Frame at Start", [](Editor& e, int, int, int) { e.toolbar->addFrame(-1); }},
    {"the timeline toolbar's delete frame", [](Editor& e, int, int, int) { e.toolbar->deleteFrames(); }},
    {"the frame dragged in the timeline",
        [](Editor& e, int, int frame, int target) { e.timeline->moveFrames({frame}, target); }},
    {"the timeline's delete of the frame", [](Editor& e, int, int frame, int) { e.timeline->deleteFrames({frame}); }},
    {"the timeline's Insert Frame After", [](Editor& e, int, int frame, int) { e.timeline->addFrame(frame); }},
}};

// What the Layers panel and the timeline hold that their commands read: the
// active and selected layers, the selected frames and cels. Run again, a
// command is given them as they were.
struct RouteState {
    int activeLayer = 0;
    std::set<int> selectedLayers;
    std::set<int> selectedFrames;
    std::set<TraceCoordinate> selectedCels;
    static RouteState of(Editor& e)
    {
        const Artwork& a = e.art();
        return {e.tools().activeLayerIndex(), e.tools().selectedLayerIndices(), a.selectedFrameIndices,
            a.selectedTraceCoordinates};
    }
    void restore(Editor& e) const
    {
        e.tools().activeLayerIndex.set(activeLayer);
        e.tools().selectedLayerIndices.set(selectedLayers);
        e.timeline->selectFrames(selectedFrames);
        e.timeline->selectCels(selectedCels);
        e.settle();
    }
};

} // namespace ferno::editsequence::detail
