#pragma once

// The palette cards of the editor window: New Palette, Unlock Palette and
// the palette export.

#include "documents/DialogState.h"
#include "model/Palette.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ferno {

class EditorSession;

// The name with spaces and tabs trimmed from both ends.
std::string trimmedPaletteName(std::string_view name);
// "Create" is enabled while the trimmed name is not empty.
bool canCreatePalette(const DialogState& dialogs);
// A copy of the active palette's colours (at most 4096) and metadata under
// the trimmed name ("Untitled" when empty), appended and made active; then
// the card closes. Without an active palette it only closes.
void createNewPalette(EditorSession& session);
// An unlocked copy of the active palette named with " (Copy)", appended and
// made active; the original stays as it was. Then the card closes.
void unlockPaletteCopy(EditorSession& session);

// The file name the export proposes: the name trimmed (the palette's name
// when blank), with path separators and ".." taken out so it stays a plain
// file name, and "." and the format's extension appended unless it already
// ends with them (case-sensitive).
std::string exportedPaletteFileName(std::string_view name, PaletteExportFormat format, std::string_view paletteName);
// The palette's text in the format: GIMP palette text or its JSON.
std::string exportedPaletteText(const Palette& palette, PaletteExportFormat format);
inline constexpr std::string_view emptyPaletteExportMessage = "The palette has no colours to export.";
// Asks for the file through the session's file panel and writes it whole.
// A failure is told in a toast; the card stays open either way. True when
// a file was written. A palette without colours is refused with
// emptyPaletteExportMessage before the panel: import would refuse its file.
bool exportPaletteToFile(
    EditorSession& session, const Palette& palette, std::string_view fileName, PaletteExportFormat format);

} // namespace ferno
