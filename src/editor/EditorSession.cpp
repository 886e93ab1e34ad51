#include "editor/EditorSession.h"

#include "libraries/PresetLibraries.h"

#include "canvas/ArtworkColorScan.h"
#include "canvas/CanvasViewModel.h"
#include "canvas/input/ZoomGestureState.h"
#include "documents/CommandNames.h"
#include "documents/DialogState.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "documents/EditWithinMemory.h"
#include "documents/TabManager.h"
#include "editor/CommandFrame.h"
#include "editor/CommandRoutes.h"
#include "editor/EditorReactions.h"
#include "editor/FileBound.h"
#include "editor/PaletteSync.h"
#include "export/TimelapseRecorder.h"
#include "formats/FernoFileDocument.h"
#include "history/HeldSteps.h"
#include "history/HistoryManager.h"
#include "kit/ToastCenter.h"
#include "model/LayerMerge.h"
#include "model/PixelFilterTarget.h"
#include "settings/AppSettings.h"
#include "shell/DocumentStateShell.h"
#include "shell/PaletteLibrary.h"
#include "shell/PaneVisibilityState.h"
#include "shell/ShortcutManager.h"
#include "tools/TilemapStamp.h"
#include "tools/ToolManager.h"

#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ferno {

// The document as the menus see it, with the values the editor publishes.
class EditorSession::Shell final : public DocumentStateShell {
public:
    explicit Shell(EditorSession& session)
        : DocumentStateShell(session.document())
        , session_(session)
    {
        setCanvasViewModel(&session.canvasViewModel());
        setPaletteLibrary(&session.palettes());
    }

    bool isTransformActive() const override { return session_.toolManager().isTransformActive(); }
    // The history lands a lifted transform itself before it moves; an undo
    // or redo that finds no memory leaves everything as it was.
    void undo() override
    {
        runEditWithinMemory(session_.document(), session_.notifications(), [this] { DocumentStateShell::undo(); });
    }
    void redo() override
    {
        runEditWithinMemory(session_.document(), session_.notifications(), [this] { DocumentStateShell::redo(); });
    }
    std::optional<bool> hasSelection() const override
    {
        return session_.document().shownArtwork().selection.has_value();
    }
    std::optional<LayerActionsState> layerActions() const override
    {
        LayerActionsState actions;
        actions.canMergeDown = session_.toolManager().activeLayerIndex() > 0;
        const Artwork& art = session_.document().shownArtwork();
        actions.canDeleteLayer = art.layers.size() > 1;
        actions.canMergeSelected = canMergeLayers(art, session_.toolManager().selectedLayerIndices());
        const int active = session_.toolManager().activeLayerIndex();
        actions.canFlattenText = active >= 0 && std::size_t(active) < art.layers.size()
            && art.layers[std::size_t(active)].isText && art.layers[std::size_t(active)].text.has_value();
        actions.pixelFilterRefusal = pixelFilterRefusal(art, active).value_or(std::string());
        return actions;
    }
    bool ditherMode() const override { return session_.toolManager().ditherMode(); }
    std::optional<TimelapseState> timelapse() const override
    {
        return TimelapseState {session_.timelapse().isEnabled(), session_.timelapse().hasFrames()};
    }
    Signal<>* menuStateChanged() override { return &changed; }

    Signal<> changed;

private:
    EditorSession& session_;
};

namespace {

// An open text edit is kept before the document is written or the program quits.
void commitTextEdit(ToolManager& tools)
{
    if (!tools.textTool.isEditing() || !tools.makeToolContext) return;
    if (const auto context = tools.makeToolContext()) tools.textTool.commitEditing(*context);
}

} // namespace

std::shared_ptr<EditorSession> EditorSession::make(std::shared_ptr<DocumentState> state, EditorServices services)
{
    auto session = std::make_shared<EditorSession>(Private {}, std::move(state), std::move(services));
    std::weak_ptr<EditorSession> weak = session;
    session->subscription_ = session->notifications().observeAll([weak](const Notification& n) {
        if (auto alive = weak.lock()) alive->receive(n);
    });
    session->installHistoryHooks();
    session->state_->commitPendingEdits = [weak] {
        if (auto alive = weak.lock()) {
            if (alive->handOverStroke) alive->handOverStroke();
            alive->toolManager().commitActiveTransform();
            commitTextEdit(alive->toolManager());
        }
    };
    return session;
}

EditorSession::EditorSession(Private, std::shared_ptr<DocumentState> state, EditorServices services)
    : state_(std::move(state))
    , services_(std::move(services))
{
    if (!state_ || !services_.scheduler || !services_.notifications || !services_.settings || !services_.routes)
        throw std::logic_error("an editor session needs its document, scheduler, notifications, settings and routes");
    zoomGesture_ = std::make_unique<ZoomGestureState>(*services_.scheduler, *services_.notifications);
    canvasViewModel_ = std::make_unique<CanvasViewModel>(*services_.settings, *services_.scheduler, *zoomGesture_);
    ToolManager::Services toolServices;
    toolServices.settings = services_.settings;
    toolServices.scheduler = services_.scheduler;
    if (services_.builtInBrushes) toolServices.builtInBrushes = BrushPreset::builtIns();
    toolServices.brushFolder = services_.brushFolder;
    toolServices.ditherFolder = services_.ditherFolder;
    toolServices.gradientFolder = services_.gradientFolder;
    toolServices.trash = services_.trash;
    // The program's libraries when it has made them: one set for every document.
    toolServices.libraries = PresetLibraries::program();
    toolManager_ = std::make_unique<ToolManager>(std::move(toolServices));
    toolManager_->historyManager = &state_->historyManager();
    toolManager_->artworkProvider = [this]() -> std::optional<Artwork> { return state_->shownArtwork(); };
    toolManager_->makeToolContext = [this]() -> std::optional<ToolContext> {
        if (!toolContextSource) return std::nullopt;
        return toolContextSource();
    };
    toolManager_->keepLanded
        = [this](const std::function<void()>& land) { EditCheckpoint::keepLanded(*state_, land); };
    if (const ShortcutManager* shortcuts = services_.shortcuts)
        toolManager_->shortcutBindings = [shortcuts] {
            std::vector<std::pair<std::string, std::string>> pairs;
            for (const auto& [command, combo] : shortcuts->bindings())
                pairs.emplace_back(std::string(rawValue(command)), combo.linuxText());
            return pairs;
        };
    PaletteManager::Services paletteServices;
    paletteServices.folder = services_.paletteFolder;
    paletteServices.defaults = &services_.settings->store();
    paletteServices.defaultForegroundColorHex = services_.settings->defaultForegroundColorHex();
    paletteServices.revealFolder = services_.revealPaletteFolder;
    palettes_ = std::make_unique<PaletteLibrary>(std::move(paletteServices), services_.notifications);
    palettes_->manager().historyManager = &state_->historyManager();
    linkPaletteManager();
    dialogs_ = std::make_unique<DialogState>(services_.settings->updateHost());
    timelapse_ = std::make_unique<TimelapseRecorder>();
    if (services_.tasks)
        colorScan_ = std::make_unique<ArtworkColorScan>(
            *services_.scheduler, *services_.tasks, ArtworkColorScan::Timing {artworkColorsDelay, std::nullopt});
    shell_ = std::make_unique<Shell>(*this);

    reactions_ = std::make_unique<EditorReactions>(
        *state_, *toolManager_, *canvasViewModel_, *palettes_, *services_.settings, *services_.notifications);
    // Where long work may run in turns (the program), repainting a large
    // indexed document from its palette never holds the window.
    if (services_.tasks && services_.scheduler) reactions_->paletteSync().setScheduler(services_.scheduler);
    // A repaint from the palette (a palette chosen, undone or redone) changes
    // the colours the artwork uses without a document post.
    reactions_->paletteSync().repainted = [this] { scheduleArtworkColors(); };
    // Showing the artwork never waits for its colours: they are gathered
    // off the main thread, at once.
    if (colorScan_) reactions_->paletteSync().scanArtworkColors = [this] { scheduleArtworkColors(0.0); };
    reactions_->revealPanel = [this](std::string_view title) {
        if (revealPanel)
            revealPanel(title);
        else if (title == "Tilemap")
            PaneVisibilityState::shared().setShown(Pane::tilemap, true);
    };

    const auto tell = [this] { menuStateMayHaveChanged(); };
    connections_.emplace_back(state_->changed, state_->changed.connect([tell](DocumentState::Property) { tell(); }));
    connections_.emplace_back(state_->historyManager().changed,
        state_->historyManager().changed.connect([tell](HistoryManager::Property) { tell(); }));
    connections_.emplace_back(
        toolManager_->activeLayerIndex.changed, toolManager_->activeLayerIndex.changed.connect(tell));
    connections_.emplace_back(
        toolManager_->selectedLayerIndices.changed, toolManager_->selectedLayerIndices.changed.connect(tell));
    connections_.emplace_back(toolManager_->ditherMode.changed, toolManager_->ditherMode.changed.connect(tell));
    connections_.emplace_back(timelapse_->isEnabled.changed, timelapse_->isEnabled.changed.connect(tell));
    lastHistoryIndex_ = state_->historyManager().currentIndex();
    lastSeenActionsRecorded_ = state_->historyManager().actionsRecordedTotal();
    connections_.emplace_back(state_->historyManager().changed,
        state_->historyManager().changed.connect([this](HistoryManager::Property property) {
            if (property == HistoryManager::Property::currentIndex) historyIndexChanged();
        }));
    // An open card blocks the canvas.
    for (const auto* flag : dialogs_->presentedDialogFlags()) {
        auto& signal = const_cast<Signal<>&>(flag->changed);
        connections_.emplace_back(
            signal, signal.connect([this] { canvasViewModel_->setIsModalBlocking(dialogs_->isAnyDialogPresented()); }));
    }
}

EditorSession::~EditorSession()
{
    subscription_.reset();
    state_->commitPendingEdits = nullptr;
    state_->historyManager().setStepAdmission(nullptr);
    connections_.clear();
    reactions_.reset();
}

void EditorSession::runSetup()
{
    installHistoryHooks();
    reactions_->runSetup();
}

void EditorSession::installHistoryHooks()
{
    HistoryManager& history = state_->historyManager();
    std::weak_ptr<EditorSession> weak = weak_from_this();
    history.setOnActionRecorded([weak](std::int64_t index) {
        auto session = weak.lock();
        if (!session) return;
        const auto& entries = session->history().entries();
        const std::int64_t at = std::min<std::int64_t>(std::int64_t(entries.size()) - 1, index - 1);
        if (at < 0) return;
        const HistoryEntry& entry = entries[std::size_t(at)];
        // The history tells of a step as it is recorded, before the tool
        // writes the step's pixels back: the picture is taken once that is
        // done.
        session->services().scheduler->post([weak, pending = PendingCapture {index, entry.actionName, entry.iconName}] {
            if (auto live = weak.lock()) live->captureAfterCommit(pending);
        });
    });
    lastSeenActionsRecorded_ = history.actionsRecordedTotal();
    // Every step, a command's or a tool's, is asked of the artwork file's
    // bounds where it is recorded: no route makes a document no save writes.
    // Asked of the document alone: a stroke's cel may have grown before the
    // history last settled.
    history.setStepAdmission([weak](const Artwork& after) {
        auto session = weak.lock();
        return !session || admitsInFile(session->notifications(), nullptr, after);
    });
    // A lifted transform is a step held back until it is committed: the
    // history commits it before it records, undoes, redoes or jumps, so an
    // undo takes the whole transform back and no step runs under it.
    heldTransform_ = holdStepsFor(history, [weak] {
        if (auto session = weak.lock())
            EditCheckpoint::keepLanded(session->document(), [&] { session->toolManager().commitActiveTransform(); });
    });
}

void EditorSession::captureAfterCommit(PendingCapture pending)
{
    // A canvas stroke reaches the document a moment after its step is
    // recorded; its picture waits for that commit.
    if (strokeAwaitingCommit && strokeAwaitingCommit()) {
        capturesAwaitingCommit_.push_back(std::move(pending));
        return;
    }
    capture(pending);
}

void EditorSession::capture(const PendingCapture& pending)
{
    timelapse_->recordAction(pending.index, state_->shownArtwork(), pending.name, pending.icon);
}

void EditorSession::historyIndexChanged()
{
    // The history tells of its index in the middle of recording a step,
    // before it counts the step; the move is judged once the history is done
    // (a recorded step leaves the index up and the count changed, a redo only
    // the index up). A burst of moves is judged as one.
    if (historyCheckPending_) return;
    historyCheckPending_ = true;
    std::weak_ptr<EditorSession> weak = weak_from_this();
    services_.scheduler->post([weak] {
        if (auto session = weak.lock()) session->judgeHistoryMove();
    });
}

void EditorSession::judgeHistoryMove()
{
    historyCheckPending_ = false;
    const HistoryManager& history = state_->historyManager();
    const std::int64_t old = lastHistoryIndex_;
    const std::int64_t now = history.currentIndex();
    lastHistoryIndex_ = now;
    const bool recorded = history.actionsRecordedTotal() != lastSeenActionsRecorded_;
    lastSeenActionsRecorded_ = history.actionsRecordedTotal();
    if (services_.settings->artworkColorsAutoRemove() && now != old) scheduleArtworkColors();
    if (now == old || (now > old && recorded)) return;
    const TimelapseCaption caption = timelapseCaption(history.entries(), old, now);
    timelapse_->recordAction(now, state_->shownArtwork(), caption.title, caption.iconName);
}

const Uuid& EditorSession::id() const
{
    return state_->id();
}
HistoryManager& EditorSession::history() const
{
    return state_->historyManager();
}
ShellDocument& EditorSession::shell() const
{
    return *shell_;
}

void EditorSession::menuStateMayHaveChanged()
{
    shell_->changed();
}

std::optional<std::string> EditorSession::open(const std::filesystem::path& file)
{
    // A failed load leaves dirty marking suppressed, which suits a fresh
    // state; here the document that was there stays, and its edits must
    // still count.
    const bool wasSuppressed = state_->suppressDirty();
    try {
        state_->load(file);
    } catch (const std::exception& error) {
        state_->setSuppressDirty(wasSuppressed);
        return std::string(error.what());
    }
    return std::nullopt;
}

bool EditorSession::isFocusedTarget(const Notification& notification) const
{
    std::optional<Uuid> target = notification.info<Uuid>(std::string(infoKey::documentStateID));
    if (!target && services_.focusedDocumentID) target = services_.focusedDocumentID();
    return target && *target == id();
}

void EditorSession::receive(const Notification& notification)
{
    if (!capturesAwaitingCommit_.empty() && notification.name == command::canvasArtworkCommitted
        && notification.info<Uuid>(std::string(infoKey::object)) == id()) {
        const auto captures = std::exchange(capturesAwaitingCommit_, {});
        for (const PendingCapture& pending : captures) capture(pending);
    }
    // Before a save of this document, or a quit: the open text is kept.
    if (notification.name == textToolAutoCommitNotification && concernsDocument(notification, id())) {
        commitTextEdit(*toolManager_);
        return;
    }
    const CommandRoute* route = services_.routes->find(notification.name);
    if (!route || route->kind != CommandRoute::Kind::session || !route->receiver) return;
    switch (route->gate) {
    case CommandGate::focused:
        if (!isFocusedTarget(notification)) return;
        break;
    case CommandGate::namedDocument:
        if (!concernsDocument(notification, id())) return;
        break;
    case CommandGate::every:
        break;
    }
    // The receiver may close the document; the session stays until it returns.
    const auto keep = shared_from_this();
    runEditWithinMemory(*state_, notifications(), [&] { route->receiver(*this, notification); });
}

bool EditorSession::run(std::string_view name, std::map<std::string, std::any> userInfo)
{
    const CommandRoute* route = services_.routes->find(name);
    if (!route || route->kind != CommandRoute::Kind::session || !route->receiver) return false;
    userInfo.insert_or_assign(std::string(infoKey::documentStateID), id());
    const auto keep = shared_from_this();
    runEditWithinMemory(*state_, notifications(), [&] {
        route->receiver(*this, Notification {std::string(name), nullptr, std::move(userInfo)});
    });
    return true;
}

void EditorSession::receiveAppCommand(const Notification& notification)
{
    const auto request = appCommandRequest(notification);
    if (!request) return;
    if (request->cycle) {
        toolManager_->selectToolForCommand(rawValue(request->command));
        return;
    }
    // A card over the canvas takes the keys.
    if (canvasViewModel_->isModalBlocking()) return;
    routeAppCommand(*request, *this);
}

void EditorSession::documentDidChange(const Notification& notification)
{
    menuStateMayHaveChanged();
    refreshArtworkColors(notification.info<std::string>(std::string(infoKey::aspect)).value_or("general"));
}

void EditorSession::linkPaletteManager()
{
    PaletteManager& manager = palettes_->manager();
    // An indexed artwork follows its palette: recoloured swatches repaint
    // their pixels, moved swatches renumber them, through the window's own
    // synchronisation, which then takes those cels to show it as they are.
    manager.onPaletteColorEdited = [this](int index, PixelColor color) {
        if (reactions_) reactions_->paletteSync().paletteColorEdited(index, color);
    };
    manager.onIndicesRemapped = [this](const std::vector<int>& map) {
        if (reactions_) reactions_->paletteSync().indicesRemapped(map);
    };
    manager.onShadeRampActivated = [this](const std::vector<int>& indices) {
        toolManager_->rampIndices.set(indices);
        toolManager_->paintLogic.set(InkType::rampShading);
        toolManager_->inkType.set(InkType::rampShading);
    };
    manager.showMessage = [toasts = services_.toasts](const std::string& message) {
        if (toasts) toasts->showMessage(message);
    };
    manager.landPendingEdits = [this] { CommandFrame::landPendingEdits(*state_, *toolManager_); };
    manager.adoptDocumentPalette = [this] {
        if (reactions_) reactions_->paletteSync().libraryTakesArtworkPalette();
    };
    manager.keepDocumentPalettes = [this]() -> std::function<void()> {
        if (!reactions_) return nullptr;
        return reactions_->paletteSync().keepingPalettes();
    };
}

void EditorSession::refreshArtworkColors(std::string_view aspect)
{
    const Artwork& artwork = state_->shownArtwork();
    const bool frequent = aspect == aspect::drawing || aspect == aspect::effects || aspect == aspect::transform
        || aspect == aspect::canvas;
    // A pending refresh is left running.
    if (frequent && static_cast<long long>(artwork.width) * artwork.height >= largeCanvasPixels) return;
    scheduleArtworkColors();
}

int EditorSession::colorScanFramesComposited() const
{
    return colorScan_ ? colorScan_->compositedFrames() : 0;
}

void EditorSession::scheduleArtworkColors(std::optional<double> after)
{
    if (!colorScan_) return;
    std::weak_ptr<EditorSession> weak = weak_from_this();
    ArtworkColorScan::Target target;
    target.artwork = [weak]() -> const Artwork* {
        auto session = weak.lock();
        return session ? &session->document().shownArtwork() : nullptr;
    };
    target.setArtworkColors = [weak](std::vector<PixelColor> colors) {
        auto session = weak.lock();
        if (!session) return;
        session->palettes().setArtworkColorsPalette(std::move(colors));
        session->reactions().paletteSync().artworkColorsLanded();
    };
    target.isBusy = [weak] {
        auto session = weak.lock();
        return !session || (session->isTimelinePlaying && session->isTimelinePlaying())
            || (session->strokeAwaitingCommit && session->strokeAwaitingCommit());
    };
    colorScan_->schedule(std::move(target), after);
}

void EditorSession::canvasFocused(const Notification& notification)
{
    const auto focused = notification.info<Uuid>(std::string(infoKey::object));
    if (!focused || *focused != id() || !tabs_) return;
    const auto& tabs = tabs_->tabs();
    const bool held = std::any_of(
        tabs.begin(), tabs.end(), [&](const DocumentTab& tab) { return tab.state && tab.state->id() == *focused; });
    if (!held) return;
    tabs_->focusDocument(*focused);
    if (onCanvasFocused) onCanvasFocused(*focused);
}

void EditorSession::revealTilemapPanel()
{
    reactions_->revealPanel("Tilemap");
}

void EditorSession::openPastedArtwork(const Notification& notification)
{
    auto artwork = notification.info<Artwork>(std::string(infoKey::artwork));
    if (!artwork || !services_.openArtwork) return;
    services_.openArtwork(std::move(*artwork), pastedArtworkName(notification));
}

std::string EditorSession::pastedArtworkName(const Notification& notification)
{
    return notification.info<std::string>(std::string(infoKey::name)).value_or("Pasted Artwork");
}

void EditorSession::selectTool(AppCommand tool, bool cycle)
{
    if (cycle)
        toolManager_->selectToolForCommand(rawValue(tool));
    else
        toolManager_->cycleToolForShortcut(rawValue(tool));
}

void EditorSession::toggleDitherMode()
{
    // Dither painting is not there yet (its strip button and menu item say
    // so): the key turns nothing on.
}
void EditorSession::showReplaceColor()
{
    run("showReplaceColorDialog");
}
void EditorSession::invertColors()
{
    run("invertColors");
}

void EditorSession::perform(AppCommand command)
{
    ToolManager& tools = *toolManager_;
    switch (command) {
    case AppCommand::increaseBrushSize:
        tools.stepCurrentToolSize(1, false);
        return;
    case AppCommand::decreaseBrushSize:
        tools.stepCurrentToolSize(-1, false);
        return;
    case AppCommand::snapIncreaseBrushSize:
        tools.stepCurrentToolSize(1, true);
        return;
    case AppCommand::snapDecreaseBrushSize:
        tools.stepCurrentToolSize(-1, true);
        return;
    case AppCommand::deleteContents:
        run(editorCommand::deleteSelection);
        return;
    case AppCommand::fillForeground:
        run(editorCommand::fillSelection, {{"color", tools.foregroundColor()}});
        return;
    case AppCommand::fillBackground:
        run(editorCommand::fillSelection, {{"color", tools.backgroundColor()}});
        return;
    case AppCommand::swapColors:
        tools.swapForegroundBackground();
        return;
    case AppCommand::resetColors:
        tools.resetColors();
        return;
    case AppCommand::toggleStampMode: {
        const Artwork& art = state_->shownArtwork();
        const auto index = art.activeLayerIndex;
        if (index && *index >= 0 && std::size_t(*index) < art.layers.size()
            && art.layers[std::size_t(*index)].isTilemap)
            tools.tilemapStampMode.set(!tools.tilemapStampMode());
        return;
    }
    case AppCommand::stampFlipX:
        if (tools.tilemapStampMode()) tilemapStamp::mirror(tools, true);
        return;
    case AppCommand::stampFlipY:
        if (tools.tilemapStampMode()) tilemapStamp::mirror(tools, false);
        return;
    case AppCommand::stampFlipD:
        if (tools.tilemapStampMode()) tools.rotateStampClockwise();
        return;
    case AppCommand::newLayer:
        run(editorCommand::addLayer);
        return;
    case AppCommand::duplicateLayer:
        run(editorCommand::duplicateLayer);
        return;
    case AppCommand::mergeDown:
        run(editorCommand::mergeDown);
        return;
    case AppCommand::deleteLayer:
        run(editorCommand::deleteLayer);
        return;
    // The rest are menu commands: their menu items answer the keys.
    default:
        return;
    }
}

} // namespace ferno
