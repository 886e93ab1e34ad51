#pragma once

#include "shell/AppCommand.h"
#include "shell/KeyCombo.h"

#include <map>
#include <string>
#include <vector>

namespace ferno {

using KeyBindings = std::map<AppCommand, KeyCombo>;

// A named key map. Three are built in: Default, Photoshop and Aseprite.
struct ShortcutPreset {
    std::string id;
    std::string name;
    KeyBindings bindings;

    static const ShortcutPreset& defaultPreset();
    static const ShortcutPreset& photoshop();
    static const ShortcutPreset& aseprite();
    // The three, in that order.
    static const std::vector<ShortcutPreset>& all();
};

} // namespace ferno
