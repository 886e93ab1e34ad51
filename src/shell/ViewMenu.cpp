#include "shell/MenuItems.h"

namespace ferno::menus {

std::vector<MenuItem> viewMenu(const MenuEnvironment& env)
{
    const bool present = documentPresent(env);
    auto tileMode = [&](const char* id, const char* title, const char* mode) {
        return item(id, title, post(env, "setTileMode", {{"mode", std::string(mode)}}), present);
    };
    return {
        withKey(documentCommand(env, "view.zoomIn", "Zoom In", "zoomIn"), "=", cmd),
        withKey(documentCommand(env, "view.zoomOut", "Zoom Out", "zoomOut"), "-", cmd),
        bound(documentCommand(env, "view.fitScreen", "Fit Screen", "fitScreen"), AppCommand::fitScreen, env),
        separator(),
        submenu("view.tileMode", "Tile Mode",
            {tileMode("view.tileMode.off", "Off", "Off"), tileMode("view.tileMode.horizontal", "Horizontal", "Horizontal"),
                tileMode("view.tileMode.vertical", "Vertical", "Vertical"),
                tileMode("view.tileMode.both", "Tiled (Both)", "Both")},
            present),
        separator(),
        bound(toggle("view.showGrid", "Show Grid", false, post(env, "toggleGrid"), present), AppCommand::toggleGrid, env),
        toggle("view.showTileGrid", "Show Tile Grid", false, post(env, "toggleTileGrid"), present),
        toggle("view.showRulers", "Show Rulers", false, post(env, "toggleRulers"), present),
        toggle("view.showGuides", "Show Guides", false, post(env, "toggleGuides"), present),
        documentCommand(env, "view.clearGuides", "Clear All Guides", "clearAllGuides"),
        separator(),
        toggle("view.mirrorView", "Mirror View", false, post(env, "toggleMirrorView"), present),
        separator(),
        inert("view.clearSplit", "Clear Split View"),
        separator(),
        inert("view.preview", "Detach as Preview"),
    };
}

} // namespace ferno::menus
