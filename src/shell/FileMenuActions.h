#pragma once

// The File menu's actions that other menus share (the Edit menu's paste
// items use the clipboard ones), and the submenus the File menu holds.

#include "shell/MenuModel.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ferno {
class DocumentState;
}

namespace ferno::menus {

// Whether the system clipboard offers an image (Paste's enabled state): the
// clipboard's own flag, never a decode.
bool clipboardHasImage(const MenuEnvironment& env);

// "New from Clipboard" and "Paste as New Artwork": the clipboard's image as
// a new one-layer artwork, posted as "pasteAsNewArtwork"; a beep when there
// is no usable image.
void newArtworkFromClipboard(const MenuEnvironment& env);

// "Close" and its key: the active tab of the focused window closes after
// the unsaved-changes check ("closeTabWithSaveCheck" with its id), the
// window only with its last tab; a window without tabs is asked to close.
void closeFocusedTab(const MenuEnvironment& env);

// The focused document's state, when a document is present.
DocumentState* focusedDocumentState(const MenuEnvironment& env);

// Runs a save panel for an artwork file proposing the document's name with
// the suffix, in the folder of its file or of the picture it came from.
std::optional<std::filesystem::path> runDocumentSavePanel(
    const MenuEnvironment& env, const DocumentState& state, const std::string& suffix);

std::vector<MenuItem> importSubmenu(const MenuEnvironment& env);
std::vector<MenuItem> exportSubmenu(const MenuEnvironment& env);

// "History..." of the Import submenu and "Export History..." of Export.
void importHistory(const MenuEnvironment& env);
void exportHistory(const MenuEnvironment& env);

} // namespace ferno::menus
