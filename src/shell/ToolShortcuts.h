#pragma once

#include "shell/AppCommand.h"
#include "tools/Tool.h"

#include <string>
#include <string_view>

namespace ferno {

class ShortcutManager;

// The display text of the key bound to a tool's command in the shortcut
// manager (which must outlive the lookup); nothing without a binding.
ShortcutLookup toolShortcutLookup(const ShortcutManager& shortcuts);

// A button's tip naming the keys bound to its command now: "Swap Colors (X)";
// the title alone without a binding or a manager.
std::string titleWithShortcut(std::string_view title, const ShortcutManager* shortcuts, AppCommand command);

} // namespace ferno
