#pragma once

#include "tools/Tool.h"

namespace ferno {

class ShortcutManager;

// The display text of the key bound to a tool's command in the shortcut
// manager (which must outlive the lookup); nothing without a binding.
ShortcutLookup toolShortcutLookup(const ShortcutManager& shortcuts);

} // namespace ferno
