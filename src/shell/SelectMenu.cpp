#include "shell/MenuItems.h"

namespace ferno::menus {

std::vector<MenuItem> selectMenu(const MenuEnvironment& env)
{
    const bool present = documentPresent(env);
    auto mode = [&](const char* id, const char* title, const char* operation) {
        return item(id, title, post(env, "setSelectionMode", {{"mode", std::string(operation)}}));
    };
    return {
        bound(item("select.all", "All", post(env, "selectAllPixels")), AppCommand::selectAll, env),
        bound(documentCommand(env, "select.deselect", "Deselect", "deselect"), AppCommand::deselect, env),
        bound(documentCommand(env, "select.inverse", "Inverse", "inverseSelection"), AppCommand::invertSelection, env),
        separator(),
        item("select.invertColors", "Invert Colors", post(env, "invertColors")),
        separator(),
        submenu("select.mode", "Selection Mode",
            {mode("select.mode.replace", "Replace", "replace"), mode("select.mode.add", "Add (Union)", "add"),
                mode("select.mode.subtract", "Subtract (Difference)", "subtract"),
                mode("select.mode.intersect", "Intersect", "intersect")}),
        separator(),
        item("select.modify", "Modify...", post(env, "showModifySelectionDialog"), present),
        separator(),
        item("select.loadCutout", "Load Cutout...", post(env, "loadCutout")),
        item("select.saveCutout", "Save as Cutout...", post(env, "saveCutout"), present),
    };
}

} // namespace ferno::menus
