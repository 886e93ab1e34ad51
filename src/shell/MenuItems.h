#pragma once

// Helpers the menu tables are written with (menu sources only).

#include "base/NotificationCenter.h"
#include "documents/SelectionClipboard.h"
#include "shell/FocusTracker.h"
#include "shell/MenuModel.h"
#include "shell/PaneVisibilityState.h"
#include "shell/ShellDocument.h"
#include "shell/ShortcutManager.h"

namespace ferno::menus {

inline constexpr std::uint64_t cmd = KeyModifiers::command;
inline constexpr std::uint64_t shift = KeyModifiers::shift;
inline constexpr std::uint64_t opt = KeyModifiers::option;

inline MenuItem item(std::string id, std::string title, std::function<void()> action, bool enabled = true)
{
    MenuItem m;
    m.id = std::move(id);
    m.title = std::move(title);
    m.action = std::move(action);
    m.enabled = enabled;
    return m;
}

// An action that posts a command, with the command's name.
struct CommandAction {
    std::string name;
    std::function<void()> run;
};

// (A template, so that an empty action "{}" still means the plain overload.)
template <class A, std::enable_if_t<std::is_same_v<std::decay_t<A>, CommandAction>, int> = 0>
MenuItem item(std::string id, std::string title, A&& commandAction, bool enabled = true)
{
    CommandAction action = std::forward<A>(commandAction);
    MenuItem m = item(std::move(id), std::move(title), std::move(action.run), enabled);
    m.command = std::move(action.name);
    return m;
}

inline MenuItem toggle(
    std::string id, std::string title, bool checked, std::function<void()> action, bool enabled = true)
{
    MenuItem m = item(std::move(id), std::move(title), std::move(action), enabled);
    m.kind = MenuItem::Kind::toggle;
    m.checked = checked;
    return m;
}

template <class A, std::enable_if_t<std::is_same_v<std::decay_t<A>, CommandAction>, int> = 0>
MenuItem toggle(std::string id, std::string title, bool checked, A&& commandAction, bool enabled = true)
{
    CommandAction action = std::forward<A>(commandAction);
    std::string name = action.name;
    MenuItem m = toggle(std::move(id), std::move(title), checked, std::move(action.run), enabled);
    m.command = std::move(name);
    return m;
}

// An item whose own action posts the named command.
inline MenuItem posting(MenuItem m, std::string command)
{
    m.command = std::move(command);
    return m;
}

// An item that exists but does nothing yet: always disabled.
inline MenuItem inert(std::string id, std::string title)
{
    return item(std::move(id), std::move(title), {}, false);
}

// An item not built yet: disabled, its title and tool tip say so.
inline MenuItem comingSoon(std::string id, std::string title)
{
    MenuItem m = inert(std::move(id), std::move(title) + " (coming soon)");
    m.toolTip = std::string(notAvailableYetToolTip);
    return m;
}

inline MenuItem label(std::string id, std::string title)
{
    MenuItem m = inert(std::move(id), std::move(title));
    m.kind = MenuItem::Kind::label;
    return m;
}

inline MenuItem separator()
{
    MenuItem m;
    m.kind = MenuItem::Kind::separator;
    return m;
}

inline MenuItem submenu(std::string id, std::string title, std::vector<MenuItem> children, bool enabled = true)
{
    MenuItem m = item(std::move(id), std::move(title), {}, enabled);
    m.kind = MenuItem::Kind::submenu;
    m.children = std::move(children);
    return m;
}

inline MenuItem withKey(MenuItem m, std::string key, std::uint64_t modifiers)
{
    m.shortcut = KeyCombo(std::move(key), modifiers);
    return m;
}

// The item shows and answers the command's current binding (none when unbound).
inline MenuItem bound(MenuItem m, AppCommand command, const MenuEnvironment& env)
{
    m.boundCommand = command;
    m.shortcut = env.shortcuts.binding(command);
    return m;
}

// The item shows its key but another item (or the key monitor) answers it.
inline MenuItem shownOnly(MenuItem m)
{
    m.shortcutShownOnly = true;
    return m;
}

// "Document present": the focused document exists and holds a document.
inline bool documentPresent(const MenuEnvironment& env)
{
    const ShellDocument* doc = env.focus.focusedDocument();
    return doc && doc->hasDocument();
}

// "Has selection": the focused editor publishes its selection actions and
// the artwork has a selection.
inline bool hasSelection(const MenuEnvironment& env)
{
    const ShellDocument* doc = env.focus.focusedDocument();
    return doc && doc->hasSelection().value_or(false);
}

// Both Export Timelapse... items: a document with captured timelapse frames,
// or with a history the receiver rebuilds them from (it opens the dialog in
// exactly these cases).
inline bool canExportTimelapse(const MenuEnvironment& env)
{
    const ShellDocument* doc = env.focus.focusedDocument();
    if (!doc || !doc->hasDocument()) return false;
    const std::optional<TimelapseState> timelapse = doc->timelapse();
    return (timelapse && timelapse->hasFrames) || doc->canUndo() || doc->canRedo();
}

inline CanvasViewModel* focusedCanvas(const MenuEnvironment& env)
{
    const ShellDocument* doc = env.focus.focusedDocument();
    return doc ? doc->canvasViewModel() : nullptr;
}

inline SelectionClipboard& clipboard(const MenuEnvironment& env)
{
    return env.clipboard ? *env.clipboard : SelectionClipboard::shared();
}

inline PaneVisibilityState& panes(const MenuEnvironment& env)
{
    return env.panes ? *env.panes : PaneVisibilityState::shared();
}

// An action that posts a command for the focused document.
inline CommandAction post(const MenuEnvironment& env, std::string name, std::map<std::string, std::any> info = {})
{
    return {name, [&env, name, info = std::move(info)] { postDocumentCommand(env, name, nullptr, info); }};
}

// An action of a bundle the focused editor publishes (its selection or
// layer actions): looked up again when chosen, nothing when it has gone.
inline CommandAction postToEditor(
    const MenuEnvironment& env, std::string name, std::function<bool(const ShellDocument&)> publishes)
{
    return {name, [&env, name, publishes = std::move(publishes)] {
                const ShellDocument* doc = env.focus.focusedDocument();
                if (doc && publishes(*doc)) postDocumentCommand(env, name);
            }};
}

// A command item that posts its notification while a document is present.
inline MenuItem documentCommand(const MenuEnvironment& env, std::string id, std::string title, std::string name,
    std::map<std::string, std::any> info = {})
{
    return item(std::move(id), std::move(title), post(env, std::move(name), std::move(info)), documentPresent(env));
}

// A filter of the active cel's pixels: disabled, saying why, while the
// focused editor's active layer has none to change (a group, an empty cel).
inline MenuItem pixelFilter(MenuItem m, const MenuEnvironment& env)
{
    const ShellDocument* doc = env.focus.focusedDocument();
    const std::optional<LayerActionsState> layers = doc ? doc->layerActions() : std::nullopt;
    if (layers && !layers->pixelFilterRefusal.empty()) {
        m.enabled = false;
        m.toolTip = layers->pixelFilterRefusal;
    }
    return m;
}

std::vector<MenuItem> fileMenu(const MenuEnvironment& env);
std::vector<MenuItem> editMenu(const MenuEnvironment& env);
std::vector<MenuItem> viewMenu(const MenuEnvironment& env);
std::vector<MenuItem> artworkMenu(const MenuEnvironment& env);
std::vector<MenuItem> layerMenu(const MenuEnvironment& env);
std::vector<MenuItem> animateMenu(const MenuEnvironment& env);
std::vector<MenuItem> effectsMenu(const MenuEnvironment& env);
std::vector<MenuItem> selectMenu(const MenuEnvironment& env);
std::vector<MenuItem> windowMenu(const MenuEnvironment& env);
std::vector<MenuItem> helpMenu(const MenuEnvironment& env);
std::vector<MenuItem> paletteManagementMenu(const MenuEnvironment& env);
std::vector<MenuItem> modeMenu(const MenuEnvironment& env);

} // namespace ferno::menus
