#pragma once

#include "shell/KeyCombo.h"

#include <string>
#include <vector>

namespace ferno {

// A menu item's own key, which no key map changes (Quit on Ctrl+Q, Close
// on Ctrl+W): the shortcuts page warns when a command is bound to one.
struct FixedMenuKey {
    std::string title;
    KeyCombo combo;
};

// Every fixed key of the menu bar, in menu-bar order; the menus are built
// with the same keys (a test holds the two together).
const std::vector<FixedMenuKey>& fixedMenuKeys();

} // namespace ferno
