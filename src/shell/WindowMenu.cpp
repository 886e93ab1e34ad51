/*
 * Builds the Window menu: the focused window's document tabs, layout presets, the toolbar and
 * panel toggles, and finally the open windows. Check marks show the state at build time, so the
 * list must be rebuilt to follow later changes. The actions hold ids or enum values and go through
 * the environment again when chosen, so it must outlive the items.
 */
#include "documents/DocumentState.h"
#include "documents/TabManager.h"
#include "settings/AppSettings.h"
#include "shell/MenuItems.h"

namespace ferno::menus {

std::vector<MenuItem> windowMenu(const MenuEnvironment& env)
{
    std::vector<MenuItem> items;
    // The focused window's documents, when it has more than one.
    if (const TabManager* tabs = env.focus.focusedTabManager(); tabs && tabs->tabs().size() > 1) {
        for (const DocumentTab& tab : tabs->tabs()) {
            // Copied, because the closure can outlive the tab it was made from.
            const Uuid tabID = tab.id;
            auto select = [&env, tabID] {
                if (TabManager* t = env.focus.focusedTabManager()) t->selectTab(tabID);
            };
            // A tab without a state still gets its item, with an empty title.
            items.push_back(toggle("window.tab." + tabID.toString(),
                tab.state ? tab.state->displayName() : std::string(), tabs->activeTabID() == tabID, select));
        }
        items.push_back(separator());
    }
    // This reference serves the check marks during the build; the actions call panes(env) afresh
    // instead of keeping it.
    PaneVisibilityState& state = panes(env);
    auto preset = [&](const char* id, const char* title, LayoutPreset layout) {
        return item(id, title, [&env, layout] { panes(env).applyPreset(layout); });
    };
    // Without an explicit id the title forms it: "Palette" gives "window.panel.Palette". Renaming
    // such a panel therefore changes its item id too.
    auto pane = [&](const std::string& title, Pane which, std::string id = {}) {
        return toggle(id.empty() ? "window.panel." + title : id, title, state.isShown(which),
            [&env, which] { panes(env).toggle(which); });
    };
    const ToolbarSide side = env.settings.toolbarSide();
    // The two sides behave as a choice, not as switches: picking one sets that side, and picking
    // the checked one sets the same value again.
    auto sideItem = [&](const char* id, const char* title, ToolbarSide value) {
        return toggle(id, title, side == value, [&env, value] { env.settings.setToolbarSide(value); });
    };
    const std::vector<MenuItem> rest = {
        submenu("window.layoutPresets", "Layout Presets",
            {preset("window.layout.default", "Default", LayoutPreset::defaultLayout),
                preset("window.layout.minimalist", "Minimalist", LayoutPreset::minimalist),
                preset("window.layout.animation", "Animation", LayoutPreset::animation),
                preset("window.layout.painting", "Painting", LayoutPreset::painting)}),
        separator(),
        pane("Toolbar", Pane::tools, "window.toolbar"),
        submenu("window.toolbarSide", "Toolbar Side",
            {sideItem("window.toolbarSide.left", "Left", ToolbarSide::left),
                sideItem("window.toolbarSide.right", "Right", ToolbarSide::right)}),
        separator(),
        pane("Palette", Pane::palette),
        pane("Colors", Pane::colorPanel),
        pane("Ramps", Pane::ramps),
        pane("Timeline", Pane::timeline),
        pane("Layers", Pane::layers),
        pane("History", Pane::history),
        pane("Preview", Pane::preview),
        pane("Effects", Pane::adjustments),
        separator(),
        pane("Tilemap", Pane::tilemap),
        pane("Slices", Pane::slices),
    };
    items.insert(items.end(), rest.begin(), rest.end());
    // Shown with its state; cannot be chosen until the panel is built.
    MenuItem dither = comingSoon("window.panel.Dither", "Dither");
    // The item is turned into a toggle by hand so that it can show a check mark like the other
    // panels.
    dither.kind = MenuItem::Kind::toggle;
    dither.checked = state.isShown(Pane::dither);
    items.push_back(std::move(dither));
    // The open windows, as a desktop's Window menu lists them.
    if (env.openWindows) {
        // The separator is added only when there are windows to list, so the menu does not end in
        // a bare line.
        const std::vector<MenuEnvironment::OpenWindow> open = env.openWindows();
        if (!open.empty()) items.push_back(separator());
        // With no active window this is empty and equals no id, so no window is checked.
        const std::optional<WindowId> active = env.focus.activeWindow();
        for (const MenuEnvironment::OpenWindow& w : open) {
            // The entry belongs to a list local to this function, so the action takes the id by
            // value. The raise callback is optional and is tested when the item is chosen.
            const WindowId id = w.id;
            items.push_back(toggle("window.open." + std::to_string(id), w.title, active == id, [&env, id] {
                if (env.raiseWindow) env.raiseWindow(id);
            }));
        }
    }
    return items;
}

} // namespace ferno::menus
