#include "shell/MenuItems.h"

namespace ferno::menus {

std::vector<MenuItem> layerMenu(const MenuEnvironment& env)
{
    auto layerCommand = [&](const char* id, const char* title, const char* name) {
        return documentCommand(env, id, title, name);
    };
    return {
        bound(layerCommand("layer.new", "New Layer", "addLayer"), AppCommand::newLayer, env),
        layerCommand("layer.newReference", "New Reference Layer from File...", "addReferenceLayer"),
        layerCommand("layer.newGroup", "New Group", "createLayerGroup"),
        layerCommand("layer.newTilemap", "New Tilemap Layer...", "showNewTilemapLayerDialog"),
        separator(),
        bound(layerCommand("layer.duplicate", "Duplicate", "duplicateLayer"), AppCommand::duplicateLayer, env),
        bound(layerCommand("layer.delete", "Delete", "deleteLayer"), AppCommand::deleteLayer, env),
        separator(),
        layerCommand("layer.lock", "Lock / Unlock Layer", "toggleLayerLock"),
        layerCommand("layer.isolate", "Isolate Layer", "isolateLayer"),
        separator(),
        bound(layerCommand("layer.mergeDown", "Merge Down", "mergeDown"), AppCommand::mergeDown, env),
        withKey(layerCommand("layer.mergeVisible", "Merge Visible", "mergeVisible"), "e", cmd | shift),
        layerCommand("layer.flatten", "Flatten Artwork", "flattenArtwork"),
        layerCommand("layer.flattenText", "Flatten Text Layer", "flattenTextLayer"),
        layerCommand("layer.convertToReference", "Convert to Reference", "convertToReference"),
    };
}

} // namespace ferno::menus
