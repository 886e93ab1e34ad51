/*
 * Builds the Layer menu's items from the focused document's state at the time of the call. That
 * state sets the enabled flags, while choosing an item posts a named command instead of calling
 * the document. buildMenuBar then disables items whose command has no receiver and settles which
 * item answers a shared key.
 */
#include "shell/MenuItems.h"

namespace ferno::menus {

std::vector<MenuItem> layerMenu(const MenuEnvironment& env)
{
    const ShellDocument* doc = env.focus.focusedDocument();
    // No focused document and a document that publishes no layer actions both end as an empty
    // optional, so one flag covers the two cases.
    const std::optional<LayerActionsState> layers = doc ? doc->layerActions() : std::nullopt;
    const bool actions = layers.has_value();
    // The editor's layer actions, looked up again when chosen.
    auto layerAction = [&](const char* id, const char* title, const char* name, bool enabled) {
        // The enabled flag is fixed now, but the lambda runs when the item is chosen, by which
        // time the focus may have moved to a document without layer actions; then nothing is
        // posted.
        return item(id, title,
            postToEditor(env, name, [](const ShellDocument& d) { return d.layerActions().has_value(); }), enabled);
    };
    auto editorCommand = [&](const char* id, const char* title, const char* name) {
        // Posts without that second look. Both kinds of action hold env by reference, so it must
        // outlive the items.
        return item(id, title, post(env, name), actions);
    };
    // Testing actions first keeps layers from being dereferenced while empty. The documentCommand
    // items depend on a document being present, not on actions.
    return {
        bound(layerAction("layer.new", "New Layer", "addLayer", actions), AppCommand::newLayer, env),
        layerAction("layer.newReference", "New Reference Layer from File...", "addReferenceLayer", actions),
        editorCommand("layer.newGroup", "New Group", "createLayerGroup"),
        editorCommand("layer.newTilemap", "New Tilemap Layer...", "showNewTilemapLayerDialog"),
        separator(),
        bound(layerAction("layer.duplicate", "Duplicate", "duplicateLayer", actions), AppCommand::duplicateLayer, env),
        bound(layerAction("layer.delete", "Delete", "deleteLayer", actions && layers->canDeleteLayer),
            AppCommand::deleteLayer, env),
        separator(),
        editorCommand("layer.lock", "Lock / Unlock Layer", "toggleLayerLock"),
        editorCommand("layer.isolate", "Isolate Layer", "isolateLayer"),
        separator(),
        bound(layerAction("layer.mergeDown", "Merge Down", "mergeDown", actions && layers->canMergeDown),
            AppCommand::mergeDown, env),
        layerAction("layer.mergeSelected", "Merge Selected", "mergeSelected", actions && layers->canMergeSelected),
        withKey(documentCommand(env, "layer.mergeVisible", "Merge Visible", "mergeVisible"), "e", cmd | shift),
        documentCommand(env, "layer.flatten", "Flatten Artwork", "flattenArtwork"),
        item("layer.flattenText", "Flatten Text Layer", post(env, "flattenTextLayer"), actions && layers->canFlattenText),
        editorCommand("layer.convertToReference", "Convert to Reference", "convertToReference"),
    };
}

} // namespace ferno::menus
