/*
 * Builds the Select menu as a list of items for one environment. The selection flag and the
 * command name shown to the key binding of All are worked out while the menu is built, whereas the
 * action of All looks at the focused document again when it runs.
 */
#include "documents/DocumentNotifications.h"
#include "shell/MenuItems.h"
#include "tools/SelectionOperation.h"

namespace ferno::menus {

std::vector<MenuItem> selectMenu(const MenuEnvironment& env)
{
    const bool selection = hasSelection(env);
    // Asks whether the document publishes a selection state at all, not whether something is
    // selected: a published false passes too.
    auto publishesSelection = [](const ShellDocument& d) { return d.hasSelection().has_value(); };
    // "All" is the editor's select-all; without an editor it asks whoever
    // listens to select all pixels.
    const ShellDocument* focusedDoc = env.focus.focusedDocument();
    // The document is fetched inside the action, so the choice follows the focus at the time of
    // the call. env is held by reference and must still exist then.
    auto selectAll = [&env] {
        const ShellDocument* doc = env.focus.focusedDocument();
        postDocumentCommand(env, doc && doc->hasSelection().has_value() ? "selectAll" : "selectAllPixels");
    };
    // The four modes share one command and differ only in the operation sent under
    // infoKey::object.
    auto mode = [&](const char* id, const char* title, SelectionOperation operation) {
        return item(id, title, post(env, "setSelectionMode", {{std::string(infoKey::object), operation}}));
    };
    // The name given to posting() is chosen by the same test as in selectAll; change both
    // together, or the item names one command and posts another.
    return {
        bound(posting(item("select.all", "All", selectAll),
                  focusedDoc && focusedDoc->hasSelection().has_value() ? "selectAll" : "selectAllPixels"),
            AppCommand::selectAll, env),
        bound(item("select.deselect", "Deselect", postToEditor(env, "deselect", publishesSelection), selection),
            AppCommand::deselect, env),
        bound(item("select.inverse", "Inverse", post(env, "inverseSelection"), selection), AppCommand::invertSelection,
            env),
        separator(),
        pixelFilter(item("select.invertColors", "Invert Colors", post(env, "invertColors")), env),
        separator(),
        submenu("select.mode", "Selection Mode",
            {mode("select.mode.replace", "Replace", SelectionOperation::replace),
                mode("select.mode.add", "Add (Union)", SelectionOperation::add),
                mode("select.mode.subtract", "Subtract (Difference)", SelectionOperation::subtract),
                mode("select.mode.intersect", "Intersect", SelectionOperation::intersect)}),
        separator(),
        item("select.modify", "Modify...", post(env, "showModifySelectionDialog"), selection),
        separator(),
        item("select.loadCutout", "Load Cutout...", post(env, "loadCutout")),
        item("select.saveCutout", "Save as Cutout...", post(env, "saveCutout"), selection),
    };
}

} // namespace ferno::menus
