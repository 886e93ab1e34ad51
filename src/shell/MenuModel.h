#pragma once

#include "base/Uuid.h"
#include "shell/AppCommand.h"
#include "shell/FocusTracker.h"
#include "shell/KeyCombo.h"

#include <any>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class AppSettings;
class FocusTracker;
struct FileMenuPorts;
class FontManager;
class NotificationCenter;
class PaneVisibilityState;
class SelectionClipboard;
class SystemPasteboard;
class RecentDocuments;
class RecentlyClosedFiles;
class ShellDocument;
class ShortcutManager;
class ToastCenter;

// One entry of a menu as the menus compute it for the focused context.
struct MenuItem {
    enum class Kind { action, toggle, submenu, separator, label };

    // Stable and unique within the menu bar ("file.save"): the program keeps
    // one toolkit action per id, shared by every window's menu bar.
    std::string id;
    std::string title;
    Kind kind = Kind::action;
    bool enabled = true;
    bool checked = false;
    // The key the item answers; for a bound item the command's current binding.
    std::optional<KeyCombo> shortcut;
    // The rebindable command whose binding the item shows, if any.
    std::optional<AppCommand> boundCommand;
    // The key is answered before the menus (close key): shown, not registered.
    bool shortcutShownOnly = false;
    std::function<void()> action;
    // The command the item posts, if it posts one: while nothing receives
    // that command the item is disabled.
    std::string command;
    std::vector<MenuItem> children;
    // Styled menus (the canvas's selection menu): an icon name and the red
    // title of a destructive command. Menu bars ignore both.
    std::string icon;
    bool isDestructive = false;
    // Shown when the pointer rests on the item.
    std::string toolTip;

    bool isSeparator() const { return kind == Kind::separator; }
};

struct Menu {
    std::string title;
    std::vector<MenuItem> items;
};

// Program services the menus call that are not about one document.
class ShellServices {
public:
    virtual ~ShellServices() = default;
    virtual void openNewWindow() = 0;
    // Closes the active window as its close button would.
    virtual void closeActiveWindow() = 0;
    virtual void showSettings() = 0;
    virtual void quit() = 0;
    virtual void showAbout() = 0;
    // Only ever called with https addresses.
    virtual void openWebPage(const std::string& url) = 0;
    virtual void beep() = 0;
    // Saves the document (its own file, or asks for one).
    virtual void saveDocument(ShellDocument& document) = 0;
};

// The floating preview windows that show a document beside its tab.
class PreviewWindows {
public:
    virtual ~PreviewWindows() = default;
    virtual bool hasPreview(const Uuid& documentStateID) const = 0;
    virtual void openPreview(ShellDocument& document) = 0;
    virtual void closePreview(const Uuid& documentStateID) = 0;
};

// Everything the menus read and call.
struct MenuEnvironment {
    FocusTracker& focus;
    ShortcutManager& shortcuts;
    NotificationCenter& center;
    ShellServices& services;
    AppSettings& settings;
    RecentDocuments& recentDocuments;
    RecentlyClosedFiles& closedFiles;
    // Panel visibility; none: the process-wide one.
    PaneVisibilityState* panes = nullptr;
    // The in-app pixel clipboard; none: the shared one.
    SelectionClipboard* clipboard = nullptr;
    // The system clipboard, read for images; none: nothing to read.
    const SystemPasteboard* pasteboard = nullptr;
    // None: no preview window can be opened (the item is disabled).
    PreviewWindows* previews = nullptr;
    // File panels, the system clipboard and alerts; without them the items
    // that need them are disabled.
    const FileMenuPorts* files = nullptr;
    // The font library File ▸ Import ▸ Font... installs into, and where its
    // outcome is reported; without both the item is disabled.
    FontManager* fonts = nullptr;
    ToastCenter* toasts = nullptr;
    // File ▸ Import ▸ Sprite Sheet... where no document is focused (a home
    // screen): the focused window's own import, which asks for the file;
    // false when there is none. None: the picture is posted as ever.
    std::function<bool()> importSpriteSheetWithoutDocument;
    // Whether a posted command has a receiver; none: every command has.
    std::function<bool(std::string_view command)> isCommandReceived;
    // The open document windows, in the order they were opened, with their
    // titles, and how to bring one to the front; none: the Window menu lists
    // no windows.
    struct OpenWindow {
        WindowId id = 0;
        std::string title;
    };
    std::function<std::vector<OpenWindow>()> openWindows;
    std::function<void(WindowId)> raiseWindow;
};

// Posts a command notification for the focused document: the user info
// carries its id under "documentStateID" so that only it acts.
void postDocumentCommand(const MenuEnvironment& env, const std::string& name, const void* object = nullptr,
    std::map<std::string, std::any> userInfo = {});
// The same for a given document (a panel's own), or the focused one's
// receiver when none is given.
void postDocumentCommand(NotificationCenter& center, const std::string& name, std::optional<Uuid> documentID,
    const void* object = nullptr, std::map<std::string, std::any> userInfo = {});

// The tool tip of an item whose command nothing receives yet.
inline constexpr std::string_view notAvailableYetToolTip = "Not available yet";

// The whole menu bar: File, Edit, View, Artwork, Layer, Animate, Effects,
// Select, Window, Help, computed for the current focus and bindings.
std::vector<Menu> buildMenuBar(const MenuEnvironment& env);

// The item with that id anywhere in the menus (null when absent).
const MenuItem* findMenuItem(const std::vector<Menu>& menus, std::string_view id);

// Every item of the menus that answers a key, with the key, depth first.
std::vector<const MenuItem*> itemsWithShortcuts(const std::vector<Menu>& menus);

} // namespace ferno
