#include "app/DocumentWindow.h"

#include "commands/ColorModeCommands.h"
#include "documents/DocumentState.h"
#include "docking/DockingLayoutEngine.h"
#include "editor/PanelVisibility.h"
#include "ui/window/DockedPanelContents.h"
#include "ui/docking/DockedGroupView.h"
#include "ui/window/PanelContentRegistry.h"
#include "ui/window/ColorModeSheet.h"

#include "base/NotificationCenter.h"
#include "documents/CommandNames.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "documents/DocumentStateRegistry.h"
#include "documents/TabManager.h"
#include "editor/CursorState.h"
#include "editor/EditorSession.h"
#include "editor/EffectPanelManager.h"
#include "editor/FocusHolder.h"
#include "editor/FocusedDocumentWatch.h"
#include "editor/SplitPanes.h"
#include "kit/MenuModels.h"
#include "ui/canvas/CanvasView.h"
#include "ui/kit/ToastView.h"
#include "ui/window/CanvasPane.h"
#include "ui/window/DocumentTabStrip.h"
#include "ui/window/CardHost.h"
#include "ui/dialogs/OperationCards.h"
#include "ui/docking/FloatingPanelWindow.h"
#include "ui/window/MainWindow.h"
#include "ui/home/HomeView.h"
#include "commands/SpriteSheetImport.h"
#include "kit/ToastCenter.h"
#include "ui/dialogs/SpriteSheetImportCard.h"
#include "ui/kit/FernoDialog.h"
#include "ui/window/SessionCanvas.h"
#include "ui/window/SplitCanvasArea.h"
#include "ui/window/TabDragAndDrop.h"
#include "docking/TabDragRules.h"
#include "ui/panels/browsers/DitherPanel.h"
#include "ui/panels/color/ColorPickerPanel.h"
#include "ui/panels/effects/EffectSettingsHost.h"
#include "ui/panels/effects/EffectSettingsPanel.h"
#include "ui/panels/layers/LayersPanel.h"
#include "ui/panels/palette/PalettePanel.h"
#include "ui/timeline/TimelinePanel.h"
#include "ui/toolbar/BottomBars.h"
#include "ui/panels/history/HistoryPanel.h"
#include "ui/panels/preview/PreviewPanel.h"
#include "shell/Launch.h"
#include "settings/AppSettings.h"
#include "shell/PaletteLibrary.h"
#include "ui/panels/effects/AdjustmentsPanel.h"
#include "ui/panels/ramps/RampsPanel.h"
#include "ui/panels/slices/SlicesPanel.h"
#include "ui/panels/tileset/TilesetPanel.h"
#include "ui/toolbar/ToolOptionsBar.h"
#include "ui/toolbar/ToolSidebar.h"
#include "ui/toolbar/ToolOptionsRowRegistry.h"
#include "platform/AllocatorArenas.h"

#include <QCoreApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <stdexcept>
#include <utility>

namespace ferno {

// One open document of the window: its session and its canvas.
struct DocumentWindow::Entry {
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<SessionCanvas> canvas;
    // The built views of the document's panels.
    std::unique_ptr<PanelContentRegistry> panelViews;
    // What the window's docked groups show while this document has focus.
    std::unique_ptr<DockingViewContext> dockingView;
    // The document's floating panels over this window (the engine owns it).
    QtFloatingPanelHost* floatingPanels = nullptr;
    std::vector<ScopedConnection> connections;

    ~Entry()
    {
        connections.clear();
        // The document's floating windows close with its editor view and
        // give their views back; the layout, floating panels included,
        // stays with the document and comes back wherever it shows next.
        DockingLayoutEngine& engine = session->document().dockingEngine();
        engine.setPanelHost(nullptr);
        engine.mapFromScreen = nullptr;
        if (session->panelEngine == &engine) session->panelEngine = nullptr;
        dockingView.reset();
        panelViews.reset();
        // The canvas, with the input bridge that calls into the document,
        // goes before the session it shows.
        canvas.reset();
        session->onCanvasFocused = nullptr;
        session->setTabManager(nullptr);
    }
};

DocumentWindow::DocumentWindow(WindowId id, std::shared_ptr<DocumentState> first, EditorSessionFactory makeSession,
    DocumentStateRegistry& registry)
    : id_(id), makeSession_(std::move(makeSession)), registry_(registry)
{
    if (!first || !makeSession_) throw std::logic_error("a document window needs a document and a session factory");
    // The window's services are those of its sessions.
    focused_ = makeSession_(first);
    services_ = focused_->services();
    build(services_);
    // The first session is made already; its tab takes it.
    std::shared_ptr<EditorSession> made = focused_;
    focused_ = nullptr;
    pendingSession_ = std::move(made);
    tabs_->addTab(std::move(first));
}

DocumentWindow::DocumentWindow(WindowId id, EditorServices services, EditorSessionFactory makeSession,
    DocumentStateRegistry& registry)
    : id_(id), services_(std::move(services)), makeSession_(std::move(makeSession)), registry_(registry)
{
    if (!makeSession_ || !services_.scheduler || !services_.settings || !services_.notifications)
        throw std::logic_error("a document window needs its services and a session factory");
    build(services_);
    updateTitle();
}

void DocumentWindow::build(const EditorServices& services)
{
    tabs_ = std::make_unique<TabManager>(registry_, services.scheduler);
    focus_ = std::make_unique<FocusHolder>(*services.settings, *services.scheduler, *services.notifications);
    cursor_ = std::make_unique<CursorState>();
    inlineModal_ = std::make_unique<InlineModalManager>();
    window_ = std::make_unique<MainWindow>();
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    panelContents_ = std::make_unique<DockedPanelContents>(*focus_);
    panelContents_->setContent(panelTitle::timeline, [](FocusHolder& focus) { return new TimelinePanel(focus); });
    panelContents_->setContent(panelTitle::layers, [](FocusHolder& focus) { return new LayersPanel(focus); });
    panelContents_->setContent(panelTitle::history, [](FocusHolder& focus) { return new HistoryPanel(focus); });
    panelContents_->setContent(panelTitle::preview, [](FocusHolder& focus) { return new PreviewPanel(focus); });
    panelContents_->setContent(panelTitle::palette, [](FocusHolder& focus) { return new PalettePanel(focus); });
    panelContents_->setContent(panelTitle::color, [](FocusHolder& focus) { return new ColorPickerPanel(focus); });
    panelContents_->setContent(panelTitle::ramps, [](FocusHolder& focus) { return new RampsPanel(focus); });
    panelContents_->setContent(panelTitle::tilemap, [](FocusHolder& focus) { return new TilesetPanel(focus); });
    panelContents_->setContent(panelTitle::effects, [](FocusHolder& focus) { return new AdjustmentsPanel(focus); });
    panelContents_->setContent(panelTitle::slices, [](FocusHolder& focus) { return new SlicesPanel(focus); });
    panelContents_->setContent(panelTitle::dither, [](FocusHolder& focus) { return new DitherPanel(focus); });
    window_->setPanelContent([contents = panelContents_.get()](std::string_view title) {
        return contents->buildContent(title);
    });
    tabs_->setWindow(window_.get());
    // The tool options bar across the top follows the focused document.
    window_->topBar()->layout()->addWidget(
        new ToolOptionsBar(*focus_, standardToolOptionsRows(), *services.settings, window_->topBar()));
    // The tool strip beside the canvas follows it too.
    window_->toolStrip()->layout()->addWidget(new ToolSidebar(
        *focus_, *services.settings, *services.scheduler, services.shortcuts, window_->toolStrip()));

    // The effect panel closes when the focus moves to another document, and
    // when it edits a document whose tab closed (the tabs queue both); a
    // change of the window's document closes a panel of any other.
    EffectPanelManager& effectPanel = EffectPanelManager::shared();
    connections_.emplace_back(tabs_->closeEffectPanel,
        tabs_->closeEffectPanel.connect([&effectPanel] { effectPanel.close(); }));
    connections_.emplace_back(tabs_->dismissEffectPanelForDocument,
        tabs_->dismissEffectPanelForDocument.connect(
            [&effectPanel](Uuid artworkID) { effectPanel.closeIfPresentingDocument(artworkID); }));
    effectPanelWatch_ = std::make_unique<FocusedDocumentWatch>(*focus_);
    const auto documentMayHaveChanged = [this, &effectPanel] {
        EditorSession* session = effectPanelWatch_->session();
        if (!session) return;
        const Uuid shown = session->document().document().artwork.id;
        if (shownArtworkID_ == shown) return;
        shownArtworkID_ = shown;
        // Another window's document is none of this window's business.
        const auto& presented = effectPanel.presentation.get();
        if (presented && presented->window == static_cast<const void*>(static_cast<QMainWindow*>(window_.get())))
            effectPanel.closeUnlessPresenting(shown);
    };
    connections_.emplace_back(effectPanelWatch_->sessionChanged,
        effectPanelWatch_->sessionChanged.connect(documentMayHaveChanged));
    connections_.emplace_back(effectPanelWatch_->documentChanged,
        effectPanelWatch_->documentChanged.connect(documentMayHaveChanged));

    // The effect panel shows over this window's content for its own documents.
    new EffectSettingsPanelOverlay(window_->centralWidget(), effectPanel,
        static_cast<QMainWindow*>(window_.get()), *services.scheduler,
        [this](const EffectPanelManager::Presentation& presentation) {
            return makeEffectSettingsBody(sessions(), presentation);
        });

    // Sessions follow the tabs before the canvas area shows them.
    connections_.emplace_back(tabs_->changed, tabs_->changed.connect([this](TabManager::Property p) {
        if (p == TabManager::Property::tabs) syncSessions();
        refocus();
        updateHomeScreen();
    }));
    SplitCanvasArea::Environment env {services.notifications, services.scheduler, inlineModal_.get()};
    area_ = new SplitCanvasArea(*tabs_, env, [this](const Uuid& stateID) { return canvasFor(stateID); });
    area_->onCardHostMade = [this](CardHost& host, SessionCanvas& canvas) {
        std::weak_ptr<EditorSession> weak = canvas.session().weak_from_this();
        ColorModeSheetSources sources;
        sources.currentMode = [weak] {
            auto session = weak.lock();
            return session ? session->document().document().artwork.colorMode : ColorMode::rgba;
        };
        sources.artworkPalette = [weak]() -> std::optional<Palette> {
            auto session = weak.lock();
            if (!session) return std::nullopt;
            const Artwork& art = session->document().document().artwork;
            const auto i = art.activePaletteIndex;
            if (!i || *i < 0 || std::size_t(*i) >= art.palettes.size()) return std::nullopt;
            return art.palettes[std::size_t(*i)];
        };
        sources.library = [weak]() -> PaletteManager* {
            auto session = weak.lock();
            return session ? &session->palettes().manager() : nullptr;
        };
        sources.scheduler = canvas.session().services().scheduler;
        if (AppSettings* settings = canvas.session().services().settings) sources.defaults = &settings->store();
        host.setBuilder(DialogCard::colorMode,
            colorModeSheetBuilder(std::move(sources), [weak](ColorMode mode, std::optional<Palette> palette, DitherOption dither) {
                if (auto session = weak.lock()) convertColorMode(*session, mode, std::move(palette), dither);
            }));
        installOperationCards(host, canvas.session());
        if (onCardHostMade_) onCardHostMade_(host, canvas.session());
    };
    window_->setCanvas(area_);
    // The tabs across the top: the home button opens a new tab here, a close
    // asks about unsaved changes over this window and closes only here.
    strip_ = new DocumentTabStrip(*tabs_, *services.notifications, *services.scheduler);
    strip_->onNewTab = [this] { addHomeTab(); };
    strip_->onCloseTab = [this](const Uuid& tabID) { closeTab(tabID); };
    window_->setTabStrip(strip_);
    installBottomBars(*window_->bottomBar(), *cursor_, *focus_, *services.settings, *services.scheduler);
    // The shared toasts, over the window's bottom.
    if (services.toasts) new ToastView(*services.toasts, *services.scheduler, window_.get());

    // Split requests and moved panes name tabs and documents: this window
    // acts only on those it holds.
    NotificationCenter& center = *services.notifications;
    connections_.push_back(center.observe(std::string(tabDroppedForSplitNotification),
        [this](const Notification& n) { applySplitRequest(*tabs_, n); }));
    connections_.push_back(center.observe(std::string(tabTransferReceivedNotification), [this](const Notification& n) {
        const auto target = n.info<const void*>(std::string(splitKey::targetWindow));
        const auto stateID = n.info<Uuid>(std::string(splitKey::stateID));
        if (!target || *target != static_cast<const void*>(window_.get()) || !stateID) return;
        TabManager* owner = registry_.owner(*stateID);
        if (!owner || owner == tabs_.get() || !registry_.state(*stateID)) return;
        registry_.adoptState(*stateID, *tabs_);
    }));
    // A tab without a document has no session to hear its close: the
    // window does, for its own tabs, once the asking event is over.
    connections_.push_back(center.observe(std::string(command::closeTabWithSaveCheck), [this](const Notification& n) {
        const auto tabID = n.info<Uuid>(std::string(infoKey::object));
        const DocumentTab* tab = tabID ? tabs_->tab(*tabID) : nullptr;
        if (!tab || (tab->state && tab->state->hasDocument())) return;
        services_.scheduler->post([this, id = *tabID, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.lock()) closeTab(id);
        });
    }));
    // A tab torn off this window goes to a new window, with its history,
    // tools and layout.
    connections_.push_back(center.observe(std::string(promoteFloatingCanvasNotification), [this](const Notification& n) {
        const auto stateID = n.info<Uuid>(std::string(splitKey::stateID));
        if (!stateID || !openWindowForPendingAdoption || registry_.owner(*stateID) != tabs_.get()) return;
        for (const DocumentTab& tab : tabs_->tabs()) {
            if (!tab.state || tab.state->id() != *stateID) continue;
            std::shared_ptr<DocumentState> state = tab.state;
            tabs_->releaseTab(tab.id);
            registry_.appendPendingAdoption(std::move(state));
            openWindowForPendingAdoption(n.info<Point>(std::string(tabDragKey::dropPoint)));
            return;
        }
    }));
    // Tabs dragged over the window: its own split or stay, others move in.
    TabDropTarget::install(*window_);
}

EditorSession& DocumentWindow::session() const
{
    if (!focused_) throw std::logic_error("the window shows its home screen: it has no document");
    return *focused_;
}

HomeView* DocumentWindow::homeView() const { return static_cast<HomeView*>(window_ ? window_->homeView() : nullptr); }

bool DocumentWindow::showsHome() const
{
    const DocumentTab* active = tabs_->activeTab();
    return !active || !active->state || !active->state->hasDocument();
}

void DocumentWindow::updateHomeScreen()
{
    if (!window_) return;
    if (!showsHome()) {
        window_->setHomeView(nullptr);
        return;
    }
    if (window_->homeView() || !makeHomeView) return;
    window_->setHomeView(makeHomeView(window_.get()));
}

void DocumentWindow::createArtwork(Artwork artwork, std::optional<std::string> name)
{
    // The pending "Home" tab takes it: same tab, same id.
    const DocumentTab* pending = pendingTabID_ ? tabs_->tab(*pendingTabID_) : nullptr;
    std::shared_ptr<DocumentState> placeholder = pending ? pending->state : nullptr;
    pendingTabID_.reset();
    showingNewCanvas_ = false;
    if (placeholder && !placeholder->hasDocument()) {
        // Untitled and clean: showing a new document is no edit.
        placeholder->loadNewArtwork(std::move(artwork), std::move(name));
        syncSessions();
        refocus();
        updateHomeScreen();
        updateTitle();
        return;
    }
    if (!newDocumentState) return;
    std::shared_ptr<DocumentState> state = newDocumentState();
    if (!state) return;
    state->loadNewArtwork(std::move(artwork), std::move(name));
    addDocument(std::move(state));
}

void DocumentWindow::setSpriteSheetImport(HomeSpriteSheetImportPorts ports)
{
    ports.progressHost = [this]() -> DocumentState* {
        if (!importHost_ && newDocumentState) importHost_ = newDocumentState();
        if (importHost_) window_->setOperationSource(importHost_.get(), services_.scheduler);
        return importHost_.get();
    };
    // Room for the dialog: at least 1140 x 960, the top-left corner kept
    // where the screen allows; never past the screen's edges.
    ports.sheetLoaded = [this] {
        const QRect frame = window_->geometry();
        const auto [width, height] = spriteSheetImportWindowSize(frame.width(), frame.height());
        if (int(width) == frame.width() && int(height) == frame.height()) return;
        WindowFrame grown {double(frame.x()), double(frame.y()), width, height};
        if (QScreen* screen = window_->screen()) {
            // The title bar and borders go on top of the window's own frame.
            const QRect outer = window_->frameGeometry();
            const QMargins edges(frame.left() - outer.left(), frame.top() - outer.top(),
                outer.right() - frame.right(), outer.bottom() - frame.bottom());
            const QRect area = screen->availableGeometry().marginsRemoved(edges);
            grown = fitWindowFrame(grown, {double(area.x()), double(area.y()), double(area.width()), double(area.height())});
        }
        window_->setGeometry(int(grown.x), int(grown.y), int(grown.width), int(grown.height));
    };
    spriteWatch_.reset();
    spriteImport_ = std::make_unique<HomeSpriteSheetImport>(std::move(ports));
    auto& shown = spriteImport_->dialogs().showImportSpriteSheet;
    spriteWatch_ = ScopedConnection(shown.changed, shown.changed.connect([this] { syncSpriteSheetDialog(); }));
}

void DocumentWindow::importSpriteSheet()
{
    if (spriteImport_) spriteImport_->choose();
}

FernoDialog* DocumentWindow::spriteSheetDialog() const { return spriteDialog_.data(); }

void DocumentWindow::syncSpriteSheetDialog()
{
    const bool shown = spriteImport_ && spriteImport_->dialogs().showImportSpriteSheet.get();
    if (!shown) {
        if (spriteDialog_ && !spriteDialog_->isAnswered()) spriteDialog_->cancel();
        spriteDialog_ = nullptr;
        return;
    }
    if (spriteDialog_) return;
    DialogState& fields = spriteImport_->dialogs();
    FernoDialogOptions options = spriteSheetImportDialogOptions(fields);
    options.title = QStringLiteral("Import Sprite Sheet");
    options.onConfirm = [this] { finishSpriteSheetImport(); };
    options.onCancel = [this] {
        if (spriteImport_) spriteImport_->cancel();
    };
    SpriteSheetImportModel::Services detections;
    detections.scheduler = services_.scheduler;
    detections.worker = spriteImport_->ports().worker;
    detections.detect = spriteImport_->ports().engine.detect;
    QWidget* body = makeSpriteSheetImportBody(fields, std::move(detections), [this](bool enabled) {
        if (spriteDialog_) spriteDialog_->setConfirmEnabled(enabled);
    });
    spriteDialog_ = FernoDialog::open(window_->centralWidget(), std::move(options), body, *services_.scheduler);
}

void DocumentWindow::finishSpriteSheetImport()
{
    if (!spriteImport_) return;
    auto imported = spriteImport_->confirm();
    if (!imported || !newDocumentState) return;
    std::shared_ptr<DocumentState> state = newDocumentState();
    if (!state) return;
    state->loadNewArtwork(std::move(imported->artwork), imported->name);
    // An import is unsaved work.
    state->setIsDirty(true);
    addDocument(std::move(state));
    if (imported->cellsLeftOut > 0 && services_.toasts)
        services_.toasts->showMessage(spriteSheetCellsLeftOutMessage(imported->cellsLeftOut));
}

void DocumentWindow::addHomeTab()
{
    if (showingNewCanvas_) return;
    // A "Home" tab left beside a paste or an import is shown again rather
    // than joined by another.
    if (pendingTabID_)
        if (const DocumentTab* pending = tabs_->tab(*pendingTabID_); pending && pending->state && !pending->state->hasDocument()) {
            showingNewCanvas_ = true;
            tabs_->selectTab(*pendingTabID_);
            return;
        }
    if (!newDocumentState) return;
    std::shared_ptr<DocumentState> state = newDocumentState();
    if (!state) return;
    state->setDocumentName("Home");
    showingNewCanvas_ = true;
    tabs_->addTab(state);
    pendingTabID_ = tabs_->activeTabID();
    updateHomeScreen();
}

void DocumentWindow::addOpenedDocument(std::shared_ptr<DocumentState> state)
{
    if (!state) return;
    if (const auto pending = std::exchange(pendingTabID_, std::nullopt)) tabs_->closeTab(*pending);
    showingNewCanvas_ = false;
    tabs_->addTab(std::move(state));
}

void DocumentWindow::setCardHostMade(std::function<void(CardHost&, EditorSession&)> made)
{
    onCardHostMade_ = std::move(made);
    if (!onCardHostMade_ || !area_) return;
    for (CanvasPane* pane : {area_->primaryPane(), area_->secondaryPane()})
        if (pane && pane->cardHost() && pane->shownCanvas())
            onCardHostMade_(*pane->cardHost(), pane->shownCanvas()->session());
}

DocumentWindow::~DocumentWindow()
{
    *alive_ = false;
    // The import dialog calls into the import: both go first.
    spriteWatch_.reset();
    delete spriteDialog_.data();
    spriteImport_.reset();
    connections_.clear();
    effectPanelWatch_.reset();
    if (window_) window_->setOperationSource(nullptr, nullptr);
    // The panes hand the canvases back, then the canvases go before the
    // window they were shown in and before their sessions.
    if (window_) window_->setCanvas(nullptr);
    // The docked groups show the documents' layouts: they go first.
    showDockingLayout(nullptr);
    delete area_;
    area_ = nullptr;
    entries_.clear();
    window_.reset();
    focus_.reset();
    tabs_.reset();
}

std::vector<std::shared_ptr<EditorSession>> DocumentWindow::sessions() const
{
    std::vector<std::shared_ptr<EditorSession>> result;
    for (const DocumentTab& tab : tabs_->tabs())
        if (tab.state)
            if (auto it = entries_.find(tab.state->id()); it != entries_.end()) result.push_back(it->second->session);
    return result;
}

EditorSession* DocumentWindow::sessionFor(const Uuid& stateID) const
{
    const auto it = entries_.find(stateID);
    return it == entries_.end() ? nullptr : it->second->session.get();
}

SessionCanvas* DocumentWindow::canvasFor(const Uuid& stateID) const
{
    const auto it = entries_.find(stateID);
    return it == entries_.end() ? nullptr : it->second->canvas.get();
}

SessionCanvas& DocumentWindow::canvas() const
{
    SessionCanvas* canvas = canvasFor(focused_->id());
    if (!canvas) throw std::logic_error("the focused document has no canvas in this window");
    return *canvas;
}

void DocumentWindow::addDocument(std::shared_ptr<DocumentState> state)
{
    if (!state) return;
    showingNewCanvas_ = false;
    tabs_->addTab(std::move(state));
}

bool DocumentWindow::closeTab(const Uuid& tabID)
{
    // The tab strip's close, as the menu's: the panel goes first.
    EffectPanelManager::shared().close();
    const DocumentTab* tab = tabs_->tab(tabID);
    if (!tab) return false;
    if (!tab->state || !tab->state->hasDocument() || tabID == pendingTabID_) {
        // Nothing to ask about. The lone "Home" tab takes the window with it.
        if (tabID == pendingTabID_) {
            pendingTabID_.reset();
            showingNewCanvas_ = false;
        }
        tabs_->closeTab(tabID);
        return true;
    }
    std::size_t othersWithDocument = 0;
    for (const DocumentTab& other : tabs_->tabs())
        if (other.id != tabID && other.state && other.state->hasDocument()) ++othersWithDocument;
    if (!closeTabWithSaveCheck(*tabs_, tabID, closeQuestions ? closeQuestions() : CloseQuestions {})) return false;
    // The last document gone: the window stays, on the home screen.
    if (othersWithDocument == 0) addHomeTab();
    return true;
}

void DocumentWindow::syncSessions()
{
    if (syncing_) return;
    syncing_ = true;
    std::map<Uuid, bool> shown;
    for (const DocumentTab& tab : tabs_->tabs()) {
        // A tab without a document has no editor: the home screen shows.
        if (!tab.state || !tab.state->hasDocument()) continue;
        const Uuid stateID = tab.state->id();
        shown[stateID] = true;
        if (entries_.count(stateID)) continue;
        auto entry = std::make_unique<Entry>();
        if (pendingSession_ && pendingSession_->documentState() == tab.state)
            entry->session = std::exchange(pendingSession_, nullptr);
        else
            entry->session = makeSession_(tab.state);
        EditorSession& session = *entry->session;
        session.setTabManager(tabs_.get());
        session.onCanvasFocused = [this](const Uuid&) { refocus(); };
        entry->canvas = std::make_unique<SessionCanvas>(session);
        entry->canvas->onCursorMove = [this](Point pixel, PixelColor color, const std::vector<std::string>& names) {
            cursor_->report(pixel, color, names);
        };
        DocumentState& state = session.document();
        // The document's panel layout: filled once from the panel flags, then
        // following them; the focus commands step it.
        DockingLayoutEngine& engine = state.dockingEngine();
        PaneVisibilityState& panes = PaneVisibilityState::shared();
        const PanelViewSource views = [contents = panelContents_.get()](const DockablePanel& panel) {
            return PanelViews {[contents, title = panel.title] { return std::any(contents->buildContent(title)); }, {}};
        };
        if (engine.registeredPanels().empty()) {
            setupDefaultPanels(engine, panes, state.document().artwork, views);
        } else {
            // A document moved in from another window: its layout stays, its
            // panels build their views from this window.
            const auto registered = engine.registeredPanels();
            for (const auto& [title, panel] : registered) engine.registerPanel(panel, views(panel).content);
        }
        entry->connections.push_back(followPanelVisibility(engine, panes));
        entry->connections.push_back(followLayoutPresets(engine, panes));
        entry->panelViews = std::make_unique<PanelContentRegistry>(engine);
        if (const EditorServices& services = session.services(); services.scheduler && services.notifications)
            entry->dockingView = std::make_unique<DockingViewContext>(
                DockingViewContext {engine, *entry->panelViews, *services.scheduler, *services.notifications});
        session.panelEngine = &engine;
        // A floating panel dragged over this window docks into this window.
        engine.mapFromScreen = [window = QPointer<MainWindow>(window_.get())](Point screen) -> std::optional<Point> {
            if (!window || !window->isVisible()) return std::nullopt;
            const QPointF local = window->mapFromGlobal(QPointF(screen.x, screen.y));
            return Point {local.x(), local.y()};
        };
        // Its floating panels open over this window, those it brought along
        // from another window too.
        auto floating = std::make_unique<QtFloatingPanelHost>(engine, *entry->panelViews, window_.get());
        entry->floatingPanels = floating.get();
        floating->setShown(false);
        engine.setPanelHost(std::move(floating));
        const QPoint centre = window_->frameGeometry().center();
        engine.showFloatingPanels({double(centre.x()), double(centre.y())});
        entry->connections.emplace_back(state.changed, state.changed.connect([this, &session](DocumentState::Property p) {
            using P = DocumentState::Property;
            if (focused_.get() != &session) return;
            if (p == P::isDirty || p == P::documentName || p == P::fileURL || p == P::hasDocument) updateTitle();
        }));
        entries_.emplace(stateID, std::move(entry));
        session.runSetup();
        sessionAdded(session);
    }
    // The panes let go of documents that left before their canvases go.
    area_->sync();
    bool left = false;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (shown.count(it->first)) {
            ++it;
            continue;
        }
        std::unique_ptr<Entry> leaving = std::move(it->second);
        it = entries_.erase(it);
        if (leaving->dockingView && window_->dockingLayout() == leaving->dockingView.get())
            showDockingLayout(nullptr);
        sessionRemoved(*leaving->session);
        left = true;
    }
    syncing_ = false;
    // Once what the closed documents held has been let go (their history and
    // caches go on later turns), the process gives its pages back.
    if (left) QTimer::singleShot(1000, QCoreApplication::instance(), [] { allocatorArenas::returnFreedMemory(); });
    if (tabs_->tabs().empty()) becameEmpty();
}

void DocumentWindow::refocus()
{
    std::shared_ptr<DocumentState> state = tabs_->focusedState();
    if (!state || !entries_.count(state->id())) {
        const DocumentTab* active = tabs_->activeTab();
        state = active ? active->state : nullptr;
    }
    const auto it = state ? entries_.find(state->id()) : entries_.end();
    if (it == entries_.end()) {
        // No editor shows: the focused document is none.
        if (!focused_ || !showsHome()) return;
        for (const auto& [id, entry] : entries_)
            if (entry->floatingPanels) entry->floatingPanels->setShown(false);
        const std::shared_ptr<EditorSession> previous = std::exchange(focused_, nullptr);
        focus_->setState(nullptr);
        window_->setOperationSource(nullptr, nullptr);
        showDockingLayout(nullptr);
        updateTitle();
        focusChanged();
        return;
    }
    const std::shared_ptr<EditorSession>& next = it->second->session;
    // Only the shown layout's floating panels are on screen.
    for (const auto& [id, entry] : entries_)
        if (entry->floatingPanels) entry->floatingPanels->setShown(entry == it->second);
    if (next == focused_ && focus_->state() == next) return;
    // A document that left the window lives until the focus watchers have
    // moved on: they still hold connections into its session.
    const std::shared_ptr<EditorSession> previous = std::exchange(focused_, next);
    focus_->setState(focused_);
    const EditorServices& services = focused_->services();
    window_->setOperationSource(&focused_->document(), services.scheduler);
    showDockingLayout(it->second->dockingView.get());
    updateTitle();
    focusChanged();
}

void DocumentWindow::showOpeningProgress(DocumentState* host)
{
    if (!window_) return;
    if (host)
        window_->setOperationSource(host, services_.scheduler, MainWindow::OperationCancel::atOnce);
    else if (focused_)
        window_->setOperationSource(&focused_->document(), focused_->services().scheduler);
    else
        window_->setOperationSource(nullptr, nullptr);
}

void DocumentWindow::showDockingLayout(const DockingViewContext* context)
{
    if (area_) area_->setDockingLayout(context);
    if (window_) window_->setDockingLayout(context);
}

void DocumentWindow::updateTitle()
{
    if (!focused_) {
        window_->setWindowTitle(QStringLiteral("Ferno"));
        window_->setWindowModified(false);
        return;
    }
    const DocumentState& state = focused_->document();
    window_->setWindowTitle(QString::fromStdString(state.displayName()) + QStringLiteral("[*] — Ferno"));
    window_->setWindowModified(state.isDirty());
}

} // namespace ferno
