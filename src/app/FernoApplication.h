#pragma once

#include "base/Signal.h"
#include "documents/CancellationToken.h"
#include "editor/UpdateCheck.h"
#include "shell/FocusTracker.h"
#include "shell/Launch.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace ferno {

struct Artwork;
class CommandRoutes;
class DocumentState;
class DocumentWindow;
class HomeNetworkFeatures;
class HomeView;
class EditorSession;
struct OpenedFile;
struct EditorServices;
class QtFileAlerts;
class QtFilePanel;
class QtImageClipboard;
class QtSystemPasteboard;
class QtTrash;
struct FileMenuPorts;
class FloatingCanvasManager;
class KeyRouter;
class MainWindow;
class PaletteManager;
class ShellDocument;
class ProgramWorkers;
class ThreadPoolWorker;
class QtWebFetcher;
class QSettingsDefaultsStore;
class MenuBarController;
class PendingOpens;
class PresetLibraries;
class QtScheduler;
class QtShellServices;
class RecentDocuments;
class RecentlyClosedFiles;
class SettingsWindow;
class ShortcutManager;
class SingleInstance;
class SystemAppearanceWatcher;
class TabletNoticeWatch;
struct MenuEnvironment;
class MenuStateWatch;

// Owns the program's long-lived objects for one run, in the order they must
// exist: preferences, scheduler, key bindings, focus, menus, windows.
class FernoApplication {
public:
    explicit FernoApplication(LaunchMode mode = LaunchMode::normal);
    ~FernoApplication();

    // The first window that is still open.
    MainWindow& mainWindow();
    const std::vector<std::unique_ptr<DocumentWindow>>& windows() const { return windows_; }
    // Opens a document window with its own menu bar for the document.
    DocumentWindow& openWindow(std::shared_ptr<DocumentState> state);
    // A new window on the home screen.
    DocumentWindow& openHomeWindow();
    // The home screen's network features, for every home screen made after
    // it is set; none: not offered.
    std::function<std::unique_ptr<HomeNetworkFeatures>()> homeNetworkFeatures;
    // An artwork of its own (a paste): untitled, unsaved, in a new window.
    DocumentWindow& openArtworkWindow(Artwork artwork, std::optional<std::string> name);
    // The same as a new tab of the focused window (a window of its own when
    // there is none), once the post that asked for it has been delivered.
    void openArtworkTab(Artwork artwork, std::optional<std::string> name);
    // Opens the file: in place of the focused window's document when that
    // is an untouched new one, else as a new tab of the focused window. A file that cannot
    // be opened is reported, naming it; nothing else changes.
    void openFile(const std::filesystem::path& file);
    // The same, into the given window (the focused one when none).
    void openFileIn(DocumentWindow* window, const std::filesystem::path& file);
    // Shows the tab of a file that is open already; false when none is.
    bool showIfOpen(const std::filesystem::path& file);
    // The main thread's half of an open, once the file is read.
    void finishOpen(DocumentWindow* target, const std::filesystem::path& file, std::shared_ptr<DocumentState> state,
        OpenedFile opened, const std::function<void(const std::string&)>& report);
    const CommandRoutes& routes() const { return *routes_; }
    QtScheduler& scheduler() { return *scheduler_; }
    ShortcutManager& shortcuts() { return *shortcuts_; }
    FocusTracker& focus() { return focus_; }
    PendingOpens& opens() { return *opens_; }
    MenuBarController* menus() { return menus_.get(); }
    // Opens the settings window, or raises it.
    SettingsWindow& showSettings();
    SettingsWindow* settingsWindow() const { return settingsWindow_.get(); }

    // The quit walk over every dirty document; true when the program may end.
    bool confirmQuit();
    // The unsaved-changes check before a document's window closes.
    bool confirmClose(DocumentWindow& window);

    // Sizes and shows the first window and hands over the files asked for
    // so far (a moment later).
    void finishLaunching();
    // Answers later launches of the program over the local socket.
    void listenForLaunches(std::unique_ptr<SingleInstance> instance);

private:
    std::shared_ptr<QSettingsDefaultsStore> settingsStore_; // made with the scheduler
    LaunchMode mode_;
    std::unique_ptr<QtScheduler> scheduler_;
    std::unique_ptr<SystemAppearanceWatcher> appearanceWatcher_;
    std::unique_ptr<ShortcutManager> shortcuts_;
    FocusTracker focus_;
    std::unique_ptr<QtShellServices> services_;
    std::unique_ptr<RecentDocuments> recentDocuments_;
    std::unique_ptr<RecentlyClosedFiles> closedFiles_;
    std::unique_ptr<QtFilePanel> filePanel_;
    std::unique_ptr<QtImageClipboard> clipboard_;
    std::unique_ptr<QtSystemPasteboard> pasteboard_;
    std::unique_ptr<QtTrash> trash_;
    std::unique_ptr<QtFileAlerts> alerts_;
    std::unique_ptr<FileMenuPorts> filePorts_;
    std::unique_ptr<MenuEnvironment> environment_;
    // The documents' detached previews.
    std::unique_ptr<FloatingCanvasManager> previews_;
    std::unique_ptr<MenuBarController> menus_;
    std::unique_ptr<MenuStateWatch> menuWatch_;
    std::unique_ptr<KeyRouter> keys_;
    // The first pen input of the run asks for the tablet notice.
    std::unique_ptr<TabletNoticeWatch> tabletWatch_;
    std::unique_ptr<PendingOpens> opens_;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<QtWebFetcher> webFetcher_;
    std::unique_ptr<UpdateCheck> updateCheck_;
    PendingUpdateNotice pendingUpdate_;
    std::unique_ptr<SettingsWindow> settingsWindow_;
    void closeWindow(WindowId id);
    std::function<std::shared_ptr<EditorSession>(std::shared_ptr<DocumentState>)> sessionFactory();
    DocumentWindow& setUpWindow(std::unique_ptr<DocumentWindow> window);
    HomeView* makeHomeView(DocumentWindow& window, QWidget* parent);
    DocumentWindow* windowWithId(WindowId id) const;
    EditorServices editorServices();
    const std::shared_ptr<PresetLibraries>& presetLibraries();
    void watchSession(EditorSession& session);
    void startUpdateCheck();
    // The update notice that waits for a document: over the window's when it shows one.
    void showPendingUpdate(DocumentWindow* window);
    std::shared_ptr<DocumentState> makeDocumentState();
    DocumentWindow* focusedWindow() const;
    // Whether the focused document's text tool has a text open or a placement pending.
    bool focusedTextToolTypes() const;
    DocumentWindow* windowOf(const ShellDocument& document) const;
    QWidget* alertParent() const;

    // The brush, dither and gradient libraries of every document, and the
    // thread that reads their folders once (joined before they go).
    std::shared_ptr<PresetLibraries> libraries_;
    std::unique_ptr<ThreadPoolWorker> libraryReader_;
    std::unique_ptr<CommandRoutes> routes_;
    std::unique_ptr<ProgramWorkers> workers_;
    // Per window: the palettes its home screen's new-artwork sheet offers.
    std::map<WindowId, std::unique_ptr<PaletteManager>> homePalettes_;
    std::vector<std::unique_ptr<DocumentWindow>> windows_;
    // Per window: its document's connections.
    std::map<WindowId, std::vector<ScopedConnection>> windowConnections_;
    // Per open document: its connections.
    std::map<const EditorSession*, std::vector<ScopedConnection>> sessionConnections_;
    std::vector<ScopedConnection> connections_;
    WindowId nextWindowId_ = 1;
    // Set as the teardown begins: a file still being read or decoded stops
    // at its reader's next look, so the quit does not wait for it.
    std::shared_ptr<CancellationToken> quitting_ = std::make_shared<CancellationToken>();
    // Reads files being opened, one at a time, apart from the other
    // background work; last, so it is joined first.
    std::unique_ptr<ThreadPoolWorker> opener_;
};

// Starts the program: the placeholder or the editor, per the environment.
int runFerno(int argc, char** argv);

// The editor's run inside the program's QApplication: the application
// object, the files asked for, the event loop until quit, then the teardown;
// returns the exit status. Later launches are answered over instance when
// given. launched (tests) sees the application once the first window shows.
int runEditor(LaunchMode mode, const std::vector<std::string>& files, std::unique_ptr<SingleInstance> instance,
    const std::function<void(FernoApplication&)>& launched = {});

} // namespace ferno
