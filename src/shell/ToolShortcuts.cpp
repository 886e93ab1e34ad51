/*
 * Turns the current key bindings into text for tools and button tips, reading the manager at each
 * call so that later text follows a rebinding.
 */
#include "shell/ToolShortcuts.h"

#include "shell/AppCommand.h"
#include "shell/ShortcutManager.h"

namespace ferno {

ShortcutLookup toolShortcutLookup(const ShortcutManager& shortcuts)
{
    return [&shortcuts](ToolCommand command) -> std::optional<std::string> {
        // The two command types are matched by raw value; a tool command without a counterpart
        // gets no text.
        const auto app = appCommandFromRawValue(rawValue(command));
        if (!app) return std::nullopt;
        std::string text = shortcuts.shortcutText(*app);
        if (text.empty()) return std::nullopt;
        return text;
    };
}

std::string titleWithShortcut(std::string_view title, const ShortcutManager* shortcuts, AppCommand command)
{
    std::string tip(title);
    const std::string keys = shortcuts ? shortcuts->shortcutText(command) : std::string();
    if (!keys.empty()) tip += " (" + keys + ")";
    return tip;
}

} // namespace ferno
