#include "shell/MenuItems.h"

namespace ferno::menus {

std::vector<MenuItem> editMenu(const MenuEnvironment& env)
{
    const bool present = documentPresent(env);
    const ShellDocument* doc = env.focus.focusedDocument();
    auto undo = [&env] {
        ShellDocument* d = env.focus.focusedDocument();
        if (!d) return;
        // An open transform is cancelled first; no step is undone then.
        if (d->isTransformActive()) postDocumentCommand(env, "cancelTransformIfActive");
        else d->undo();
    };
    auto redo = [&env] {
        if (ShellDocument* d = env.focus.focusedDocument()) d->redo();
    };
    return {
        withKey(item("edit.undo", "Undo", undo, doc && (doc->canUndo() || doc->isTransformActive())), "z", cmd),
        withKey(item("edit.redo", "Redo", redo, doc && doc->canRedo()), "z", cmd | shift),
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
