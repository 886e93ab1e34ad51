#include "shell/MenuItems.h"

namespace ferno::menus {

std::vector<MenuItem> editMenu(const MenuEnvironment& env)
{
    const bool present = documentPresent(env);
    return {
        withKey(documentCommand(env, "edit.undo", "Undo", "undo"), "z", cmd),
        withKey(documentCommand(env, "edit.redo", "Redo", "redo"), "z", cmd | shift),
        separator(),
        withKey(documentCommand(env, "edit.cut", "Cut", "cutSelection"), "x", cmd),
        withKey(documentCommand(env, "edit.copy", "Copy", "copySelection"), "c", cmd),
        // Ctrl+Shift+C belongs to the rebindable Copy Merged of the Export
        // submenu: one key, one command.
        documentCommand(env, "edit.copyMerged", "Copy Merged", "copyMerged"),
        withKey(documentCommand(env, "edit.paste", "Paste", "pasteSelection"), "v", cmd),
        submenu("edit.pasteSpecial", "Paste Special",
            {
                documentCommand(env, "edit.pasteAsNewLayer", "Paste as New Layer", "pasteSelection"),
                inert("edit.pasteAsNewArtwork", "Paste as New Artwork"),
                withKey(documentCommand(env, "edit.pasteInPlace", "Paste in Place", "pasteInPlace"), "v", cmd | shift),
                documentCommand(env, "edit.pasteIntoLayer", "Paste into Layer", "pasteIntoLayer"),
            }),
        withKey(documentCommand(env, "edit.clear", "Clear", "deleteSelection"), "delete", 0),
        separator(),
        withKey(item("edit.transform", "Transform", post(env, "activateTransformTool")), "t", cmd),
        item("edit.fillSelection", "Fill Selection...", post(env, "showFillSelectionDialog"), present),
        item("edit.strokeSelection", "Stroke Selection...", post(env, "showStrokeSelectionDialog"), present),
    };
}

} // namespace ferno::menus
