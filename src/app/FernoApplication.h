#pragma once

#include "base/Signal.h"
#include "shell/FocusTracker.h"
#include "shell/Launch.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ferno {

class DocumentCanvasHost;
class DocumentStateShell;
class QtFileAlerts;
class QtFilePanel;
class QtImageClipboard;
struct FileMenuPorts;
class KeyRouter;
class MainWindow;
class QSettingsDefaultsStore;
class MenuBarController;
class PendingOpens;
class QtScheduler;
class QtShellServices;
class RecentDocuments;
class RecentlyClosedFiles;
class ShortcutManager;
class SingleInstance;
class SystemAppearanceWatcher;
struct MenuEnvironment;
class MenuStateWatch;

// Owns the program's long-lived objects for one run, in the order they must
// exist: preferences, scheduler, key bindings, focus, menus, windows.
class FernoApplication {
public:
    explicit FernoApplication(LaunchMode mode = LaunchMode::normal);
    ~FernoApplication();

    // The first document window.
    MainWindow& mainWindow() { return *windows_.front(); }
    // Opens another document window with its own menu bar.
    MainWindow& openWindow();
    QtScheduler& scheduler() { return *scheduler_; }
    ShortcutManager& shortcuts() { return *shortcuts_; }
    FocusTracker& focus() { return focus_; }
    PendingOpens& opens() { return *opens_; }
    MenuBarController* menus() { return menus_.get(); }

    // The quit walk over every dirty document; true when the program may end.
    bool confirmQuit();
    // The unsaved-changes check before a document is closed or replaced.
    bool confirmClose(DocumentStateShell& document);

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
    std::unique_ptr<QtFileAlerts> alerts_;
    std::unique_ptr<FileMenuPorts> filePorts_;
    std::unique_ptr<MenuEnvironment> environment_;
    std::unique_ptr<MenuBarController> menus_;
    std::unique_ptr<MenuStateWatch> menuWatch_;
    std::unique_ptr<KeyRouter> keys_;
    std::unique_ptr<PendingOpens> opens_;
    std::unique_ptr<SingleInstance> instance_;
    std::vector<std::unique_ptr<MainWindow>> windows_;
    // The first window shows one document until windows hold tabs.
    std::unique_ptr<DocumentCanvasHost> document_;
    std::unique_ptr<DocumentStateShell> documentShell_;
    std::vector<ScopedConnection> documentConnections_;
    WindowId nextWindowId_ = 1;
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
