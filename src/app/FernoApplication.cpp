#include "app/FernoApplication.h"

#include "app/DocumentWindow.h"
#include "app/FontDropFilter.h"
#include "app/KeyRouter.h"
#include "app/MenuBarController.h"
#include "app/QtFilePorts.h"
#include "app/QtMissingFontPrompt.h"
#include "app/QtTrash.h"
#include "app/SingleInstance.h"
#include "app/TabletNoticeWatch.h"
#include "app/WindowPlacement.h"
#include "base/NotificationCenter.h"
#include "canvas/LayerThumbnails.h"
#include "commands/ArtworkCommands.h"
#include "commands/ExportCommands.h"
#include "commands/FrameCommands.h"
#include "commands/LayerCommandRoutes.h"
#include "commands/LayerEffectCommand.h"
#include "commands/OperationCards.h"
#include "commands/PaletteReindexCommand.h"
#include "commands/SelectionCommands.h"
#include "commands/TabCommands.h"
#include "commands/TextFlattenCommand.h"
#include "commands/TilemapCommandRoutes.h"
#include "commands/TimelineToolbarCommands.h"
#include "documents/CommandNames.h"
#include "documents/DocumentCloseFlow.h"
#include "documents/DocumentState.h"
#include "documents/DocumentStateRegistry.h"
#include "documents/OpenDocumentLookup.h"
#include "documents/TabManager.h"
#include "documents/DocumentNotifications.h"
#include "documents/EditWithinMemory.h"
#include "editor/CommandRoutes.h"
#include "editor/EditorSession.h"
#include "editor/SessionReceivers.h"
#include "editor/UpdateCheck.h"
#include "export/SpriteSheetImporter.h"
#include "export/TimelapseRecorder.h"
#include "formats/FernoFileDocument.h"
#include "history/BackgroundWorker.h"
#include "history/HistoryDiskStore.h"
#include "kit/MenuModels.h"
#include "kit/ToastCenter.h"
#include "libraries/BrushManager.h"
#include "libraries/DitherManager.h"
#include "libraries/GradientManager.h"
#include "libraries/PaletteManager.h"
#include "libraries/PresetLibraries.h"
#include "platform/Folders.h"
#include "platform/qt/QSettingsDefaultsStore.h"
#include "platform/qt/QtScheduler.h"
#include "platform/qt/QtWebFetcher.h"
#include "platform/qt/SystemAppearance.h"
#include "settings/AppSettings.h"
#include "shell/DocumentStateShell.h"
#include "shell/FileMenuActions.h"
#include "shell/FilePorts.h"
#include "shell/MenuModel.h"
#include "shell/MenuStateWatch.h"
#include "shell/PendingOpens.h"
#include "shell/ProgramWorkers.h"
#include "shell/QuitWalk.h"
#include "shell/RecentFiles.h"
#include "shell/ShortcutManager.h"
#include "shell/home/HomeVersion.h"
#include "shell/home/RecentWork.h"
#include "text/FontManager.h"
#include "text/TextRasterizer.h"
#include "timeline/TimelinePlayback.h"
#include "timeline/TimelinePlaybackRoutes.h"
#include "tools/TextPasteboard.h"
#include "tools/ToolManager.h"
#include "ui/canvas/CanvasView.h"
#include "ui/dialogs/TilemapCards.h"
#include "ui/docking/DockedGroupView.h"
#include "ui/home/HomeNetworkPanel.h"
#include "ui/home/HomeView.h"
#include "ui/kit/InstructionsPopup.h"
#include "ui/kit/InterfaceFont.h"
#include "ui/kit/PanelIconResource.h"
#include "ui/kit/SaveCheckDialog.h"
#include "ui/kit/ThemeService.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/window/FloatingCanvasWindow.h"
#include "ui/window/MainWindow.h"
#include "ui/window/SessionCanvas.h"
#include "ui/window/UpdateNoticeCard.h"
#include "ui/window/WebPageLink.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QScreen>
#include <QUrl>
#include <algorithm>
#include <new>

namespace ferno {

// The program's side of the menus' services.
class QtShellServices : public ShellServices {
public:
    explicit QtShellServices(FernoApplication& app) : app_(app) {}

    // File > New in window mode: a new window on the home screen.
    void openNewWindow() override
    {
        QWidget& window = app_.openHomeWindow().window();
        placeNewWindow(window, AppSettings::shared().maximizeWindowsOnOpen());
        window.show();
    }
    void closeActiveWindow() override
    {
        if (QWidget* w = QApplication::activeWindow()) w->close();
    }
    void showSettings() override { app_.showSettings(); }
    void quit() override
    {
        if (app_.confirmQuit()) QApplication::quit();
    }
    void showAbout() override
    {
        QMessageBox::about(QApplication::activeWindow(), QStringLiteral("About Ferno"),
            QStringLiteral("Ferno\nA pixel-art and animation editor for Linux."));
    }
    void openWebPage(const std::string& url) override
    {
        openWebPageOrShowAddress(QString::fromStdString(url), QApplication::activeWindow());
    }
    void beep() override { QApplication::beep(); }
    // Every document the menus see has its document state.
    void saveDocument(ShellDocument&) override {}

private:
    FernoApplication& app_;
};

// Quitting in the program: the kit's "Unsaved Changes" card, and the close
// flow's save (its file, or a save panel).
class QtQuitPrompts : public QuitPrompts {
public:
    QtQuitPrompts(Scheduler& scheduler, const FileMenuPorts& ports, QWidget* window)
        : scheduler_(scheduler), ports_(ports), window_(window)
    {
    }
    void commitTextEdits() override { NotificationCenter::shared().post(std::string(textToolAutoCommitNotification)); }
    // The window of the document asked about; none: the first one given.
    std::function<QWidget*(ShellDocument&)> windowFor;
    // Selects the document's tab in its window, so the question names the
    // artwork on screen.
    std::function<void(ShellDocument&)> revealTab;

    void showDocument(ShellDocument& document) override
    {
        // The questions that follow are asked over this document's window.
        if (windowFor)
            if (QWidget* own = windowFor(document)) window_ = own;
        if (revealTab) revealTab(document);
        if (!window_) return;
        window_->show();
        window_->raise();
        window_->activateWindow();
    }
    SaveCheckResponse askToSave(const std::string& name) override
    {
        return presentSaveCheckDialog(QString::fromStdString(name), scheduler_, window_);
    }
    SaveBeforeClose save(ShellDocument& document) override
    {
        DocumentState* state = document.documentState();
        if (!state) return SaveBeforeClose::failed;
        if (windowFor)
            if (QWidget* own = windowFor(document)) window_ = own;
        return saveBeforeClose(*state, closeQuestions(ports_, scheduler_, window_));
    }

    static CloseQuestions closeQuestions(const FileMenuPorts& ports, Scheduler& scheduler, QWidget* window)
    {
        CloseQuestions questions;
        questions.askToSave = [&scheduler, window](const std::string& name) {
            return presentSaveCheckDialog(QString::fromStdString(name), scheduler, window);
        };
        questions.chooseFile = [&ports](const std::filesystem::path& proposed) {
            FilePanelRequest request;
            request.kind = FilePanelRequest::Kind::save;
            request.proposedName = proposed.filename().string();
            request.folder = proposed.parent_path();
            request.extensions = {"frn"};
            request.filterName = "Ferno Document";
            return ports.panel.run(request);
        };
        questions.reportFailure = [&ports](const std::string& message) { ports.alerts.showError(message); };
        return questions;
    }

private:
    Scheduler& scheduler_;
    const FileMenuPorts& ports_;
    QWidget* window_;
};

namespace {

// The preferences must be loaded before any view reads them. Their writes
// are gathered through the scheduler.
std::unique_ptr<QtScheduler> startServices(std::shared_ptr<QSettingsDefaultsStore>& store, LaunchMode mode)
{
    auto scheduler = std::make_unique<QtScheduler>();
    store = std::make_shared<QSettingsDefaultsStore>(scheduler.get());
    AppSettings::shared().installStore(store);
    // Spill folders of documents not opened for a while go at launch.
    if (mode == LaunchMode::normal) HistoryDiskStore::cleanupOldCaches(AppSettings::shared());
    return scheduler;
}

} // namespace

FernoApplication::FernoApplication(LaunchMode mode)
    : mode_(mode)
    , scheduler_(startServices(settingsStore_, mode))
    , appearanceWatcher_(std::make_unique<SystemAppearanceWatcher>(AppSettings::shared()))
{
    NotificationCenter::shared().setScheduler(scheduler_.get());
    ToastCenter::shared().setScheduler(scheduler_.get());
    appearanceWatcher_->appearanceChanged
        = [] { NotificationCenter::shared().post(std::string(command::appThemeDidChange)); };
    // Views follow the theme from the start; docked panel headers show
    // their panel's instructions button.
    ThemeService::instance();
    DockedGroupView::instructionsButtonFactory() = [scheduler = scheduler_.get()](
                                                      const QString& title, DockingSide) -> QWidget* {
        auto* button = new PanelInstructionsButton(title, PopoverEdge::bottom, *scheduler);
        if (button->hasContent()) return button;
        delete button;
        return nullptr;
    };
    // The launch scan of the font library, before any document is read.
    loadProgramFonts();
    shortcuts_ = std::make_unique<ShortcutManager>(AppSettings::shared().store(), NotificationCenter::shared());
    ShortcutManager::installShared(shortcuts_.get());
    shortcuts_->setTargetDocument([this] { return focus_.focusedDocumentId(); });
    // Letters go to a text being typed rather than switching tools.
    shortcuts_->setToolShortcutQuery([this] { return focusedTextToolTypes(); });
    routes_ = std::make_unique<CommandRoutes>();
    registerSessionReceivers(*routes_);
    registerTextFlattenCommand(*routes_);
    registerLayerEffectCommand(*routes_);
    registerPaletteReindexCommand(*routes_);
    registerLayerCommands(*routes_, LayerCommandPorts {[this](EditorSession& session, std::string question,
                                                          std::function<void()> confirmed) {
        // The card of the window that shows the document.
        for (const auto& w : windows_)
            if (w->sessionFor(session.id())) {
                w->inlineModal().requestConfirmation(std::move(question), std::move(confirmed));
                return;
            }
    }});
    registerSelectionCommands(*routes_);
    registerTimelineToolbarCommands(*routes_);
    registerTimelinePlaybackCommands(*routes_);
    registerArtworkCommands(*routes_);
    registerTilemapCommands(*routes_, spriteSheetImportEngine());
    registerOperationCardCommands(*routes_);
    // The application opens the files it is asked to open, as tabs of the
    // focused window.
    routes_->receiveElsewhere(command::openDocumentInTab, "the application, into a tab of the focused window");
    TabCommandPorts tabPorts;
    tabPorts.closeQuestions = [this](EditorSession& session) {
        QWidget* over = nullptr;
        for (const auto& w : windows_)
            if (w->sessionFor(session.id())) over = &w->window();
        return QtQuitPrompts::closeQuestions(*filePorts_, *scheduler_, over);
    };
    // New tabs and closes are the window's own: its "Home" tab, and the
    // home screen after its last document.
    tabPorts.newTab = [this](EditorSession& session) {
        for (const auto& w : windows_)
            if (w->sessionFor(session.id())) return w->addHomeTab();
    };
    tabPorts.closeTab = [this](EditorSession& session, const Uuid& tabID) {
        for (const auto& w : windows_)
            if (w->sessionFor(session.id())) {
                w->closeTab(tabID);
                return;
            }
    };
    registerTabCommands(*routes_, std::move(tabPorts));
    FrameCommandPorts framePorts;
    framePorts.inform = [this](const std::string& message, const std::string& informative) {
        scheduler_->post([message, informative] {
            QMessageBox box(QMessageBox::Information, QStringLiteral("Ferno"), QString::fromStdString(message),
                QMessageBox::Ok, QApplication::activeWindow());
            box.setInformativeText(QString::fromStdString(informative));
            box.exec();
        });
    };
    framePorts.timelapse = [](EditorSession& session) -> TimelapseExport* { return &session.timelapse(); };
    // No presenter: the menu item opens the Export Timelapse card.
    registerFrameCommands(*routes_, std::move(framePorts));
    workers_ = std::make_unique<ProgramWorkers>();
    opener_ = std::make_unique<ThreadPoolWorker>(1);
    services_ = std::make_unique<QtShellServices>(*this);
    recentDocuments_ = std::make_unique<RecentDocuments>(AppSettings::shared().store());
    closedFiles_ = std::make_unique<RecentlyClosedFiles>();
    filePanel_ = std::make_unique<QtFilePanel>();
    // Documents opened from here on ask about the pixel fonts they lack,
    // while they are read and before they are shown.
    installMissingFontResolver(filePanel_.get());
    // Timelapse captions draw the program's own icons.
    installCaptionSymbolRenderer(panelIconMask);
    clipboard_ = std::make_unique<QtImageClipboard>();
    pasteboard_ = std::make_unique<QtSystemPasteboard>();
    TextPasteboard::installShared(pasteboard_.get());
    trash_ = std::make_unique<QtTrash>();
    alerts_ = std::make_unique<QtFileAlerts>();
    filePorts_ = std::make_unique<FileMenuPorts>(FileMenuPorts{*filePanel_, *clipboard_, *alerts_});
    registerExportCommands(*routes_,
        ExportCommandPorts {filePanel_.get(),
            [this](const std::string& message) {
                // Shown once the job's landing has returned to the event loop.
                scheduler_->post([this, message] { alerts_->showError(message); });
            },
            [this](const std::string& message, const std::string& informative) {
                return alerts_->confirm(message, informative, "Replace");
            }});
    environment_ = std::make_unique<MenuEnvironment>(MenuEnvironment{focus_, *shortcuts_, NotificationCenter::shared(),
        *services_, AppSettings::shared(), *recentDocuments_, *closedFiles_});
    environment_->files = filePorts_.get();
    environment_->fonts = &FontManager::shared();
    environment_->toasts = &ToastCenter::shared();
    FloatingCanvasManager::Ports previewPorts;
    previewPorts.notifications = &NotificationCenter::shared();
    previewPorts.stateFor = [](const Uuid& id) { return DocumentStateRegistry::shared().state(id); };
    previewPorts.windowFor = [this](const Uuid& id) -> QWidget* {
        for (const auto& w : windows_)
            if (w->sessionFor(id)) return &w->window();
        return nullptr;
    };
    previewPorts.changed = [this] {
        if (menus_) menus_->scheduleRefresh();
    };
    previews_ = std::make_unique<FloatingCanvasManager>(std::move(previewPorts));
    environment_->previews = previews_.get();
    environment_->importSpriteSheetWithoutDocument = [this] {
        DocumentWindow* w = focusedWindow();
        if (!w || w->hasSession() || !w->spriteSheetImport()) return false;
        w->importSpriteSheet();
        return true;
    };
    // No enabled item posts a command that nothing receives.
    environment_->isCommandReceived = [this](std::string_view name) { return routes_->isReceived(name); };
    // Previews run the editor without its menus and without key handling.
    if (mode_ == LaunchMode::normal) {
        menus_ = std::make_unique<MenuBarController>(*environment_);
        environment_->openWindows = [this] { return menus_->openWindows(); };
        environment_->raiseWindow = [this](WindowId id) { menus_->raise(id); };
        // Enabled states stay current while the menus are closed.
        menuWatch_ = std::make_unique<MenuStateWatch>(*environment_, *scheduler_);
        keys_ = std::make_unique<KeyRouter>(*shortcuts_);
        keys_->setTypingQuery([this] { return focusedTextToolTypes(); });
        keys_->setMenuKeyQuery([this](const QKeySequence& key) { return menus_->answersKey(key); });
        // Ctrl+W closes the focused tab as File > Close does, once the key
        // press (whose canvas may go with the tab) is over.
        keys_->setCloseKeyHandler([this] { scheduler_->post([this] { menus::closeFocusedTab(*environment_); }); });
        clipboard_->onChange = [this] { menus_->scheduleRefresh(); };
        tabletWatch_ = std::make_unique<TabletNoticeWatch>(
            NotificationCenter::shared(), [] { return AppSettings::shared().hasShownTabletNotice(); });
    }
    opens_ = std::make_unique<PendingOpens>(NotificationCenter::shared(), *scheduler_);
    opens_->tell = [this](const std::string& message) {
        scheduler_->post([this, message] { alerts_->showError(message); });
    };
    connections_.push_back(NotificationCenter::shared().observe(PendingOpens::openNotification, [this](const Notification& n) {
        if (auto path = n.info<std::string>("path")) openFile(*path);
    }));
    // A window on its home screen has no session to hear "createNewTab":
    // the focused one opens its "Home" tab itself.
    connections_.push_back(NotificationCenter::shared().observe(std::string(command::createNewTab), [this](const Notification&) {
        if (DocumentWindow* w = focusedWindow(); w && !w->hasSession()) w->addHomeTab();
    }));
    // Nor "pasteAsNewArtwork" (File > New from Clipboard, Paste as New
    // Artwork): the application opens it. One addressed to a document is
    // that document's session's to take.
    connections_.push_back(
        NotificationCenter::shared().observe(std::string(command::pasteAsNewArtwork), [this](const Notification& n) {
            if (n.info<Uuid>(std::string(infoKey::documentStateID))) return;
            DocumentWindow* w = focusedWindow();
            if (w && w->hasSession()) return;
            auto artwork = n.info<Artwork>(std::string(infoKey::artwork));
            if (!artwork) return;
            openArtworkTab(std::move(*artwork), EditorSession::pastedArtworkName(n));
        }));
    // The home screen's release notes and forms ask the maker's web service
    // (the update check's host), through the one fetcher.
    homeNetworkFeatures = [this]() -> std::unique_ptr<HomeNetworkFeatures> {
        if (!webFetcher_) webFetcher_ = std::make_unique<QtWebFetcher>(*scheduler_);
        HomeNetworkPanel::Services network;
        network.defaults = &AppSettings::shared().store();
        network.fetcher = webFetcher_.get();
        network.scheduler = scheduler_.get();
        network.host = AppSettings::shared().updateHost();
        network.appVersion = std::string(buildVersion());
        return std::make_unique<HomeNetworkPanel>(std::move(network));
    };
    // The program starts on the home screen.
    openHomeWindow();
}

std::shared_ptr<DocumentState> FernoApplication::makeDocumentState()
{
    DocumentEnvironment env;
    env.scheduler = scheduler_.get();
    env.settings = &AppSettings::shared();
    env.notifications = &NotificationCenter::shared();
    // Saves encode off the main thread, so the window (and its saving
    // overlay) keeps drawing while a large document is written.
    env.saveWorker = &workers_->saving();
    // A saved history is read there too: the document shows first.
    env.historyReader = &workers_->tasks();
    // Every file opened, pictures too, is a recent document.
    env.noteRecentDocument = [this](const std::filesystem::path& file) {
        if (recentDocuments_) recentDocuments_->note(file.string());
    };
    env.document.checkMissingFonts = [](Artwork& artwork) {
        return checkMissingFonts(FontManager::shared(), artwork, FontManager::shared().missingFontsResolver);
    };
    env.document.renderTextLayer = [](const TextContent& text) -> std::optional<RgbaImage> {
        auto picture = renderText(text, FontManager::shared());
        return RgbaImage(picture.width, picture.height, std::move(picture.rgba));
    };
    return std::make_shared<DocumentState>(std::move(env));
}

MainWindow& FernoApplication::mainWindow() { return windows_.front()->window(); }

const std::shared_ptr<PresetLibraries>& FernoApplication::presetLibraries()
{
    // One set for the program, made with the first document and read off the
    // main thread: the window shows at once, the folders' items follow.
    if (!libraries_) {
        PresetLibraries::Options options;
        options.builtInBrushes = BrushPreset::builtIns();
        options.brushFolder = BrushManager::brushesDirectory();
        options.ditherFolder = DitherManager::ditherDirectory();
        options.gradientFolder = GradientManager::gradientsDirectory();
        options.defaults = &AppSettings::shared().store();
        options.trash = trash_.get();
        options.readNow = false;
        libraries_ = std::make_shared<PresetLibraries>(std::move(options));
        PresetLibraries::setProgram(libraries_);
        libraryReader_ = std::make_unique<ThreadPoolWorker>(1);
        libraries_->readInBackground(*libraryReader_, *scheduler_);
    }
    return libraries_;
}

EditorServices FernoApplication::editorServices()
{
    EditorServices services;
    services.scheduler = scheduler_.get();
    services.notifications = &NotificationCenter::shared();
    services.settings = &AppSettings::shared();
    services.routes = routes_.get();
    services.shortcuts = shortcuts_.get();
    services.filePanel = filePanel_.get();
    services.pasteboard = pasteboard_.get();
    services.toasts = &ToastCenter::shared();
    services.tasks = &workers_->tasks();
    services.estimates = &workers_->estimates();
    services.quitting = quitting_;
    services.focusedDocumentID = [this] { return focus_.focusedDocumentId(); };
    services.builtInBrushes = true;
    services.brushFolder = BrushManager::brushesDirectory();
    services.ditherFolder = DitherManager::ditherDirectory();
    services.gradientFolder = GradientManager::gradientsDirectory();
    presetLibraries(); // made before the first session asks for them
    services.paletteFolder = PaletteManager::palettesDirectory();
    services.revealPaletteFolder = [](const std::filesystem::path& folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
    };
    services.trash = trash_.get();
    services.openArtwork
        = [this](Artwork artwork, std::optional<std::string> name) { openArtworkTab(std::move(artwork), std::move(name)); };
    return services;
}

void FernoApplication::watchSession(EditorSession& session)
{
    DocumentState& doc = session.document();
    auto& connections = sessionConnections_[&session];
    connections.emplace_back(doc.changed, doc.changed.connect([this, &doc](DocumentState::Property p) {
        if (menus_) menus_->scheduleRefresh();
        if (p == DocumentState::Property::fileURL && doc.fileURL()) recentDocuments_->note(doc.fileURL()->string());
        // A background save that failed: the user is told once.
        if (p == DocumentState::Property::saveError && doc.saveError()) {
            const std::string message = *doc.saveError();
            doc.clearSaveError();
            // Through the scheduler, which goes with this object: nothing
            // is left to fire after it.
            scheduler_->post([this, message] { alerts_->showError(message); });
        }
    }));
}

EditorSessionFactory FernoApplication::sessionFactory()
{
    // One session per tab, each made as the tab opens.
    return [this](std::shared_ptr<DocumentState> document) {
        auto session = EditorSession::make(std::move(document), editorServices());
        // No artwork-colour scan while any timeline plays.
        session->isTimelinePlaying = &isTimelinePlaying;
        return session;
    };
}

DocumentWindow& FernoApplication::openWindow(std::shared_ptr<DocumentState> state)
{
    const WindowId id = nextWindowId_++;
    return setUpWindow(
        std::make_unique<DocumentWindow>(id, std::move(state), sessionFactory(), DocumentStateRegistry::shared()));
}

DocumentWindow& FernoApplication::openHomeWindow()
{
    const WindowId id = nextWindowId_++;
    return setUpWindow(
        std::make_unique<DocumentWindow>(id, editorServices(), sessionFactory(), DocumentStateRegistry::shared()));
}

HomeView* FernoApplication::makeHomeView(DocumentWindow& window, QWidget* parent)
{
    HomeView::Services services;
    services.scheduler = scheduler_.get();
    services.notifications = &NotificationCenter::shared();
    services.settings = &AppSettings::shared();
    services.defaults = &AppSettings::shared().store();
    services.filePanel = filePanel_.get();
    services.fonts = &FontManager::shared();
    services.toasts = &ToastCenter::shared();
    services.recents = recentDocuments_.get();
    services.worker = &workers_->recentWork();
    services.files = std::make_shared<LocalRecentFileSystem>();
    services.home = folders::home();
    services.makeNetworkFeatures = homeNetworkFeatures;
    // The palette library of the window's new-artwork sheet, read from the
    // palette folder again for each home screen (another window may have
    // added palettes since). It lives as long as the window, so a sheet
    // still going away never outlives it.
    auto& palettes = homePalettes_[window.id()];
    if (!palettes) {
        PaletteManager::Services paletteServices;
        paletteServices.folder = PaletteManager::palettesDirectory();
        paletteServices.defaults = &AppSettings::shared().store();
        paletteServices.defaultForegroundColorHex = AppSettings::shared().defaultForegroundColorHex();
        palettes = std::make_unique<PaletteManager>(std::move(paletteServices));
    } else {
        palettes->loadUserPalettes();
    }
    services.palettes = palettes.get();
    // The clipboard image's size, once per opening of the sheet (a large
    // image is not decoded for it).
    services.clipboardImageSize = [this]() -> std::optional<std::pair<double, double>> {
        if (!pasteboard_) return std::nullopt;
        const auto image = pasteboard_->readImage();
        if (!image) return std::nullopt;
        return std::pair(double(image->width), double(image->height));
    };
    HomeView::Handlers handlers;
    const WindowId id = window.id();
    handlers.onCreate = [this, id](Artwork artwork, std::optional<std::string> name) {
        if (DocumentWindow* w = windowWithId(id)) w->createArtwork(std::move(artwork), std::move(name));
    };
    handlers.onOpenFile = [this, id](const std::filesystem::path& file) {
        if (DocumentWindow* w = windowWithId(id)) openFileIn(w, file);
    };
    if (window.spriteSheetImport())
        handlers.onImportSpriteSheet = [this, id] {
            if (DocumentWindow* w = windowWithId(id)) w->importSpriteSheet();
        };
    return new HomeView(std::move(services), std::move(handlers), parent);
}

DocumentWindow* FernoApplication::windowWithId(WindowId id) const
{
    for (const auto& w : windows_)
        if (w->id() == id) return w.get();
    return nullptr;
}

DocumentWindow& FernoApplication::setUpWindow(std::unique_ptr<DocumentWindow> window)
{
    const WindowId id = window->id();
    DocumentWindow& added = *window;
    windows_.push_back(std::move(window));
    added.newDocumentState = [this] { return makeDocumentState(); };
    added.openFile = [this, &added](const std::filesystem::path& file) { openFileIn(&added, file); };
    added.makeHomeView = [this, &added](QWidget* parent) { return makeHomeView(added, parent); };
    HomeSpriteSheetImportPorts spritePorts;
    spritePorts.panel = filePanel_.get();
    spritePorts.engine = spriteSheetImportEngine();
    spritePorts.worker = &workers_->tasks();
    spritePorts.scheduler = scheduler_.get();
    spritePorts.alert = [this](const std::string& message, const std::string& reason) {
        scheduler_->post([this, message, reason] { alerts_->showFailure(message, reason, alertParent()); });
    };
    added.setSpriteSheetImport(std::move(spritePorts));
    // A torn-off tab: once the drag is over, a window as large as this one
    // takes the waiting document, under the pointer where the platform says
    // where that is.
    added.openWindowForPendingAdoption = [this, id](std::optional<Point> at) {
        scheduler_->post([this, id, at] {
            std::shared_ptr<DocumentState> state = DocumentStateRegistry::shared().takePendingAdoption();
            if (!state) return;
            QSize size;
            for (const auto& w : windows_)
                if (w->id() == id) size = w->window().size();
            DocumentWindow& torn = openWindow(std::move(state));
            if (size.isValid()) torn.window().resize(size);
            // Where the user dropped it, on screen; not maximized, since the
            // drop chose its place.
            placeNewWindow(torn.window(), false,
                at ? std::optional(QPoint(int(at->x), int(at->y))) : std::nullopt);
            torn.window().show();
            torn.window().activateWindow();
        });
    };
    added.closeQuestions = [this, &added] {
        return QtQuitPrompts::closeQuestions(*filePorts_, *scheduler_, &added.window());
    };
    if (menus_) menus_->attach(added.window(), id);
    FontDropFilter::install(added.window(), FontManager::shared(), ToastCenter::shared(), *scheduler_);
    added.setCardHostMade([](CardHost& cards, EditorSession& session) {
        installTilemapCards(cards, session, spriteSheetImportEngine());
        UpdateNoticeActions update;
        update.defaults = &AppSettings::shared().store();
        update.host = AppSettings::shared().updateHost();
        cards.setBuilder(DialogCard::updateAvailable, updateNoticeCard(std::move(update)));
    });
    // The window's focused document is the one its menus work on.
    focus_.setFocusedDocument(id, added.hasSession() ? &added.session().shell() : nullptr);
    // The View menu's split and preview items read the window's tabs.
    focus_.setTabManager(id, &added.tabs());
    added.window().shouldClose = [this, id] {
        for (const auto& w : windows_)
            if (w->id() == id && !confirmClose(*w)) return false;
        // The window goes once Qt is done closing it.
        scheduler_->post([this, id] { closeWindow(id); });
        return true;
    };

    auto& connections = windowConnections_[id];
    for (const auto& session : added.sessions()) watchSession(*session);
    connections.emplace_back(added.sessionAdded, added.sessionAdded.connect([this](EditorSession& s) { watchSession(s); }));
    connections.emplace_back(added.sessionRemoved, added.sessionRemoved.connect([this](EditorSession& s) {
        sessionConnections_.erase(&s);
        // Its preview goes with its editor; other documents keep theirs.
        previews_->closePreview(s.id());
    }));
    connections.emplace_back(added.focusChanged, added.focusChanged.connect([this, id, &added] {
        if (menus_) focus_.setFocusedDocument(id, added.hasSession() ? &added.session().shell() : nullptr);
        if (menus_) menus_->scheduleRefresh();
        showPendingUpdate(&added);
    }));
    // Its last document moved to another window: it closes.
    connections.emplace_back(added.becameEmpty, added.becameEmpty.connect([this, id] {
        scheduler_->post([this, id] {
            // A "Home" tab may have taken the last document's place since.
            if (DocumentWindow* w = windowWithId(id); w && w->tabs().tabs().empty()) closeWindow(id);
        });
    }));
    // Its home screen, when it starts without a document.
    added.updateHomeScreen();
    showPendingUpdate(&added);
    return added;
}

SettingsWindow& FernoApplication::showSettings()
{
    // One window for the program, raised when asked for again.
    if (!settingsWindow_) {
        SettingsWindowServices services;
        services.settings = &AppSettings::shared();
        services.notifications = &NotificationCenter::shared();
        services.scheduler = scheduler_.get();
        services.shortcuts = shortcuts_.get();
        services.filePanel = filePanel_.get();
        settingsWindow_ = std::make_unique<SettingsWindow>(services);
    }
    settingsWindow_->present();
    return *settingsWindow_;
}

void FernoApplication::openArtworkTab(Artwork artwork, std::optional<std::string> name)
{
    // After the post that asked for it has been delivered everywhere.
    scheduler_->post([this, artwork = std::move(artwork), name = std::move(name)]() mutable {
        if (DocumentWindow* window = focusedWindow()) {
            auto state = makeDocumentState();
            state->loadNewArtwork(std::move(artwork), std::move(name));
            state->setIsDirty(true);
            window->addDocument(std::move(state));
            window->window().show();
            return;
        }
        openArtworkWindow(std::move(artwork), std::move(name)).window().show();
    });
}

DocumentWindow& FernoApplication::openArtworkWindow(Artwork artwork, std::optional<std::string> name)
{
    auto state = makeDocumentState();
    state->loadNewArtwork(std::move(artwork), std::move(name));
    state->setIsDirty(true);
    return openWindow(std::move(state));
}

bool FernoApplication::focusedTextToolTypes() const
{
    const auto id = focus_.focusedDocumentId();
    if (!id) return false;
    for (const auto& w : windows_)
        if (EditorSession* session = w->sessionFor(*id)) return session->toolManager().textTool.suppressToolShortcuts();
    return false;
}

DocumentWindow* FernoApplication::focusedWindow() const
{
    if (auto active = focus_.activeWindow())
        for (const auto& w : windows_)
            if (w->id() == *active) return w.get();
    return windows_.empty() ? nullptr : windows_.front().get();
}

DocumentWindow* FernoApplication::windowOf(const ShellDocument& document) const
{
    for (const auto& w : windows_)
        if (w->sessionFor(document.id())) return w.get();
    return nullptr;
}

QWidget* FernoApplication::alertParent() const
{
    if (QWidget* active = QApplication::activeWindow()) return active;
    DocumentWindow* window = focusedWindow();
    return window ? &window->window() : nullptr;
}

void FernoApplication::openFile(const std::filesystem::path& file) { openFileIn(focusedWindow(), file); }

bool FernoApplication::showIfOpen(const std::filesystem::path& file)
{
    // A file that is open already is shown, not opened a second time.
    for (const auto& w : windows_)
        for (const DocumentTab& tab : w->tabs().tabs()) {
            std::error_code error;
            const auto& url = tab.state ? tab.state->fileURL() : std::nullopt;
            if (url && std::filesystem::equivalent(*url, file, error)) {
                w->tabs().selectTab(tab.id);
                w->window().show();
                w->window().raise();
                return true;
            }
        }
    // A file open already shows its tab: two documents of one file would
    // save over each other.
    if (const auto open = openDocumentForFile(DocumentStateRegistry::shared(), file)) {
        for (const auto& w : windows_) {
            if (!w->sessionFor(*open)) continue;
            TabManager& tabs = w->tabs();
            for (const DocumentTab& tab : tabs.tabs())
                if (tab.state && tab.state->id() == *open) {
                    tabs.selectTab(tab.id);
                    tabs.focusDocument(*open);
                    break;
                }
            w->window().show();
            w->window().raise();
            w->window().activateWindow();
            return true;
        }
    }
    return false;
}

void FernoApplication::openFileIn(DocumentWindow* target, const std::filesystem::path& file)
{
    if (showIfOpen(file)) return;
    const auto report = [this, file](const std::string& reason) {
        const std::string message = "The document “" + file.filename().string() + "” couldn’t be opened.";
        scheduler_->post([this, message, reason] { alerts_->showFailure(message, reason, alertParent()); });
    };
    // What the size and the first bytes tell is told at once; the file is
    // read and decoded on a worker of its own (never behind other background
    // work), under a progress cover, while the window goes on.
    try {
        checkFileBeforeOpening(file);
    } catch (const std::exception& error) {
        return report(error.what());
    }
    std::shared_ptr<DocumentState> state = makeDocumentState();
    auto operation = std::make_shared<ProgressOperation>("Opening “" + file.filename().string() + "”", true);
    state->setCurrentOperation(operation);
    if (target) target->showOpeningProgress(state.get());
    struct Outcome {
        std::optional<OpenedFile> opened;
        std::string error;
        bool cancelled = false;
    };
    const std::weak_ptr<ProgressOperation> shown = operation;
    OpeningProgress progress;
    progress.cancelled = [cancelled = operation->isCancelledCheck(), quitting = quitting_] {
        return quitting->isCancelled() || cancelled();
    };
    progress.fraction = [scheduler = scheduler_.get(), shown](double fraction) {
        scheduler->post([shown, fraction] {
            if (const auto op = shown.lock()) op->setProgress(fraction);
        });
    };
    const auto finish = [this, target, file, state, report, cancelled = progress.cancelled](
                            std::shared_ptr<Outcome> outcome) {
        state->setCurrentOperation(nullptr);
        // Cancelled after the worker's last look: nothing opens either.
        if (cancelled()) outcome->cancelled = true;
        const bool targetLives
            = std::any_of(windows_.begin(), windows_.end(), [&](const auto& w) { return w.get() == target; });
        DocumentWindow* window = targetLives ? target : nullptr;
        if (window) window->showOpeningProgress(nullptr);
        if (outcome->cancelled) return;
        if (!outcome->opened) return report(outcome->error);
        // Opened twice while the first was read: the first one shows.
        if (showIfOpen(file)) return;
        finishOpen(window, file, state, std::move(*outcome->opened), report);
    };
    opener_->submit([file, services = state->readingServices(), progress, finish, scheduler = scheduler_.get()] {
        auto outcome = std::make_shared<Outcome>();
        try {
            outcome->opened = readFileForOpening(file, services, progress);
        } catch (const OpeningCancelled&) {
            outcome->cancelled = true;
        } catch (const std::exception& error) {
            outcome->error = error.what();
        }
        scheduler->post([finish, outcome] { finish(outcome); });
    });
}

void FernoApplication::finishOpen(DocumentWindow* target, const std::filesystem::path& file,
    std::shared_ptr<DocumentState> state, OpenedFile opened, const std::function<void(const std::string&)>& report)
{
    // What the file opened without is told once the document shows.
    const std::optional<OpeningNote> note = openingNote(file, opened.leftOut);
    const auto tellLeftOut = [this, note] {
        if (note)
            scheduler_->post(
                [this, note = *note] { alerts_->showFailure(note.message, note.informative, alertParent()); });
    };
    // An untouched new document gives its place to the file. A picture
    // opened a moment ago is untitled too, but has its name: it stays.
    if (target && target->hasSession()) {
        DocumentState& doc = target->session().document();
        const bool untouched = !doc.fileURL() && !doc.documentName() && !doc.isDirty() && !doc.hasHadUserEdit()
            && target->session().history().entryCount() == 0;
        if (untouched) {
            // A failed finish leaves the document that was there, its edits counted.
            const bool wasSuppressed = doc.suppressDirty();
            try {
                doc.finishOpening(std::move(opened), file);
            } catch (const std::bad_alloc&) {
                doc.setSuppressDirty(wasSuppressed);
                return report(notEnoughMemoryToOpen().what());
            } catch (const std::exception& error) {
                doc.setSuppressDirty(wasSuppressed);
                return report(error.what());
            }
            renderLayerThumbnailsInBackground(workers_->tasks(), doc.shownArtwork(), LayerThumbnailCache::shared());
            target->canvas().documentReplaced();
            target->updateTitle();
            tellLeftOut();
            return;
        }
    }
    try {
        state->finishOpening(std::move(opened), file);
    } catch (const std::bad_alloc&) {
        return report(notEnoughMemoryToOpen().what());
    } catch (const std::exception& error) {
        return report(error.what());
    }
    renderLayerThumbnailsInBackground(workers_->tasks(), state->shownArtwork(), LayerThumbnailCache::shared());
    // A new tab of the focused window (in place of its "Home" tab); a
    // window of its own when there is none.
    if (target) {
        const Uuid id = state->id();
        target->addOpenedDocument(std::move(state));
        target->window().show();
        if (SessionCanvas* canvas = target->canvasFor(id)) canvas->documentReplaced();
        tellLeftOut();
        return;
    }
    DocumentWindow& window = openWindow(std::move(state));
    window.window().show();
    window.canvas().documentReplaced();
    tellLeftOut();
}

bool FernoApplication::confirmQuit()
{
    DocumentWindow* focused = focusedWindow();
    QtQuitPrompts prompts(*scheduler_, *filePorts_, focused ? &focused->window() : nullptr);
    prompts.windowFor = [this](ShellDocument& document) -> QWidget* {
        DocumentWindow* w = windowOf(document);
        return w ? &w->window() : nullptr;
    };
    prompts.revealTab = [this](ShellDocument& document) {
        if (DocumentWindow* w = windowOf(document)) w->tabs().revealDocument(document.id());
    };
    const auto documents = [this] {
        std::vector<ShellDocument*> result;
        for (const auto& w : windows_)
            for (const auto& session : w->sessions()) result.push_back(&session->shell());
        return result;
    };
    if (ferno::confirmQuit(documents, prompts) != QuitReply::terminate) return false;
    // Nothing asks again on the way out.
    for (const auto& w : windows_) {
        w->window().shouldClose = nullptr;
        for (const auto& session : w->sessions()) session->document().keepOrDropSavedHistory();
    }
    return true;
}

bool FernoApplication::confirmClose(DocumentWindow& window)
{
    // One question for the window, about its documents in tab order; a
    // cancel keeps it open with every document and saved history as it was.
    std::vector<std::shared_ptr<DocumentState>> states;
    for (const DocumentTab& tab : window.tabs().tabs())
        if (tab.state && tab.state->hasDocument()) states.push_back(tab.state);
    if (!confirmWindowClose(states, QtQuitPrompts::closeQuestions(*filePorts_, *scheduler_, &window.window())))
        return false;
    // Only now that the window goes: a discarded document's history with it.
    for (const auto& state : states) state->keepOrDropSavedHistory();
    return true;
}

void FernoApplication::closeWindow(WindowId id)
{
    auto it = std::find_if(windows_.begin(), windows_.end(), [id](const auto& w) { return w->id() == id; });
    if (it == windows_.end()) return;
    for (const auto& session : (*it)->sessions())
        if (const auto& file = session->document().fileURL()) TabManager::rememberClosedFile(*file);
    if (menus_) {
        focus_.setFocusedDocument(id, nullptr);
        menus_->detach(id);
    }
    windowConnections_.erase(id);
    for (const auto& session : (*it)->sessions()) sessionConnections_.erase(session.get());
    // The last window going ends the program (Qt quits when it closes);
    // its document was settled by the close.
    std::unique_ptr<DocumentWindow> closing = std::move(*it);
    windows_.erase(it);
    closing.reset();
    homePalettes_.erase(id);
}

FernoApplication::~FernoApplication()
{
    // An open under way is of no use now: it ends before its reader is joined.
    quitting_->cancel();
    // A settings page's staged edit is written as the window goes, before
    // the one write at quit.
    settingsWindow_.reset();
    // The one write at quit comes first, so no fault in the teardown below
    // can lose it.
    settingsStore_->flush();
    // Objects go before what they call. Nothing answers later launches or
    // key presses, nor refreshes the menus, once the teardown starts.
    instance_.reset();
    // A check still under way ends without an answer.
    updateCheck_.reset();
    webFetcher_.reset();
    connections_.clear();
    windowConnections_.clear();
    sessionConnections_.clear();
    if (menus_)
        for (const auto& w : windows_) focus_.setFocusedDocument(w->id(), nullptr);
    keys_.reset();
    menuWatch_.reset();
    menus_.reset();
    for (const auto& window : windows_) window->window().shouldClose = nullptr;
    previews_.reset();
    // Each window's canvas, with the input bridge that filters its events
    // and calls into the document, goes before the window it sits in.
    windows_.clear();
    opens_.reset();
    ShortcutManager::installShared(nullptr);
    installMissingFontResolver(nullptr);
    installCaptionSymbolRenderer(nullptr);
    ToastCenter::shared().setScheduler(nullptr);
    NotificationCenter::shared().setScheduler(nullptr);
    // Later changes (if any) are written at once, since the scheduler goes
    // with this object.
    settingsStore_->setScheduler(nullptr);
}

void FernoApplication::finishLaunching()
{
    MainWindow& first = mainWindow();
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen && mode_ == LaunchMode::normal) {
        const QRect area = screen->availableGeometry();
        const WindowFrame frame = firstWindowFrame({double(area.x()), double(area.y()), double(area.width()),
            double(area.height())});
        first.setGeometry(int(frame.x), int(frame.y), int(frame.width), int(frame.height));
        // The first window follows "Maximize windows on open" as every later one does.
        if (AppSettings::shared().maximizeWindowsOnOpen()) first.setWindowState(first.windowState() | Qt::WindowMaximized);
    }
    first.show();
    if (mode_ == LaunchMode::normal) {
        opens_->finishLaunching();
        startUpdateCheck();
    }
}

namespace {

// Once per process, however many times the editor starts in it.
bool updateCheckStarted = false;

} // namespace

void FernoApplication::startUpdateCheck()
{
    if (updateCheckStarted || windows_.empty()) return;
    updateCheckStarted = true;
    if (!webFetcher_) webFetcher_ = std::make_unique<QtWebFetcher>(*scheduler_);
    updateCheck_ = std::make_unique<UpdateCheck>(*webFetcher_, AppSettings::shared().store(), std::string(buildVersion()));
    // The notice shows over the focused document when the answer comes;
    // with every window on its home screen, over the first document shown.
    updateCheck_->start(AppSettings::shared().updateHost(), [this](UpdateOffer offer) {
        pendingUpdate_.hold(std::move(offer));
        showPendingUpdate(focusedWindow());
    });
}

void FernoApplication::showPendingUpdate(DocumentWindow* window)
{
    if (pendingUpdate_.isWaiting() && window && window->hasSession())
        pendingUpdate_.showOver(&window->session().dialogs());
}

void FernoApplication::listenForLaunches(std::unique_ptr<SingleInstance> instance)
{
    instance_ = std::move(instance);
    instance_->onOpenRequest = [this](const std::vector<std::string>& paths) {
        opens_->request(paths);
        // The running program comes forward for the files it was handed.
        if (QWidget* w = alertParent()) {
            w->raise();
            w->activateWindow();
        }
    };
    // Usually listening since the launch claimed the socket; requests that
    // came in since are opened now.
    instance_->listen();
    instance_->deliverPending();
}

namespace {

// An edit that found no memory inside a widget's own call ends here: the
// program goes on.
class EditorQApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            if (!refuseEditWithoutMemory(std::current_exception())) throw;
        }
        return true;
    }
};

} // namespace

int runFerno(int argc, char** argv)
{
    EditorQApplication qtApp(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Ferno"));
    QApplication::setApplicationName(QStringLiteral("Ferno"));
    installReadableInterfaceFont();

    std::map<std::string, std::string> environment;
    const auto env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys()) environment[key.toStdString()] = env.value(key).toStdString();
    const LaunchMode mode = launchModeFromEnvironment(environment);
    if (mode == LaunchMode::placeholder) {
        QLabel placeholder(QString::fromUtf8(placeholderText));
        placeholder.setAlignment(Qt::AlignCenter);
        placeholder.resize(480, 240);
        placeholder.show();
        return QApplication::exec();
    }

    std::vector<std::string> files;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (!arguments[i].startsWith('-')) files.push_back(QFileInfo(arguments[i]).absoluteFilePath().toStdString());

    auto instance = std::make_unique<SingleInstance>(SingleInstance::defaultServerName());
    if (mode != LaunchMode::normal)
        instance.reset();
    else if (instance->claimOrForward(files, 500) == SingleInstance::Claim::forwarded)
        return 0;
    return runEditor(mode, files, std::move(instance));
}

int runEditor(LaunchMode mode, const std::vector<std::string>& files, std::unique_ptr<SingleInstance> instance,
    const std::function<void(FernoApplication&)>& launched)
{
    FernoApplication app(mode);
    app.opens().request(files);
    if (instance) app.listenForLaunches(std::move(instance));
    app.finishLaunching();
    if (launched) launched(app);
    return QApplication::exec();
}

} // namespace ferno
