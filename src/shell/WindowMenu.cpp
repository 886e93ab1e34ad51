#include "shell/MenuItems.h"

namespace ferno::menus {

std::vector<MenuItem> windowMenu(const MenuEnvironment&)
{
    // The panel switches act on the shared panel visibility, which the
    // editor window layout provides; until then they are shown disabled.
    std::vector<MenuItem> panels;
    for (const char* name : {"Palette", "Colors", "Ramps", "Timeline", "Layers", "History", "Preview", "Effects"})
        panels.push_back(toggle(std::string("window.panel.") + name, name, false, {}, false));
    std::vector<MenuItem> items = {
        submenu("window.layoutPresets", "Layout Presets",
            {inert("window.layout.default", "Default"), inert("window.layout.minimalist", "Minimalist"),
                inert("window.layout.animation", "Animation"), inert("window.layout.painting", "Painting")}),
        separator(),
        toggle("window.toolbar", "Toolbar", false, {}, false),
        submenu("window.toolbarSide", "Toolbar Side",
            {inert("window.toolbarSide.left", "Left"), inert("window.toolbarSide.right", "Right")}),
        separator(),
    };
    items.insert(items.end(), panels.begin(), panels.end());
    items.push_back(separator());
    for (const char* name : {"Tilemap", "Slices", "Dither"})
        items.push_back(toggle(std::string("window.panel.") + name, name, false, {}, false));
    return items;
}

} // namespace ferno::menus
