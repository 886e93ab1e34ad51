/*
 * Creates, copies and exports palettes for the palette cards. The two creating cards take the
 * active palette from the library, build a new one from its colours and metadata, add it and
 * dismiss their card. The export goes another way: it refuses an empty palette, turns the typed
 * name into a plain file name, asks the file panel for a path and writes the text there, reporting
 * that refusal and write errors as toasts.
 */
#include "commands/PaletteCards.h"

#include "base/AtomicFile.h"
#include "editor/DialogCards.h"
#include "editor/EditorSession.h"
#include "kit/ToastCenter.h"
#include "shell/FilePorts.h"
#include "shell/PaletteLibrary.h"

#include <exception>

namespace ferno {

namespace {

std::string trimmed(std::string_view text, std::string_view spaces)
{
    // Text made up of the given characters alone has no first match and yields an empty string;
    // past that test a last match exists too.
    const auto begin = text.find_first_not_of(spaces);
    if (begin == std::string_view::npos) return {};
    const auto end = text.find_last_not_of(spaces);
    return std::string(text.substr(begin, end - begin + 1));
}

void toast(EditorSession& session, std::string text)
{
    // The session's own toast centre is preferred; the static call covers a session without one.
    if (ToastCenter* toasts = session.services().toasts)
        toasts->showMessage(std::move(text));
    else
        ToastCenter::show(std::move(text));
}

} // namespace

std::string trimmedPaletteName(std::string_view name)
{
    return trimmed(name, " \t");
}

bool canCreatePalette(const DialogState& dialogs)
{
    return !trimmedPaletteName(dialogs.newPaletteName()).empty();
}

void createNewPalette(EditorSession& session)
{
    PaletteLibrary& library = session.palettes();
    if (const std::optional<Palette> active = library.activePalette()) {
        std::string name = trimmedPaletteName(session.dialogs().newPaletteName());
        // The fallback keeps this usable without asking canCreatePalette first.
        if (name.empty()) name = "Untitled";
        Palette made(std::move(name), active->colors); // keeps the first 4096
        // The constructor takes just name and colours, so without this line the metadata would be
        // lost.
        made.metadata = active->metadata;
        library.addPalette(std::move(made));
    }
    dismissCard(DialogCard::newPalette, session.dialogs());
}

void unlockPaletteCopy(EditorSession& session)
{
    PaletteLibrary& library = session.palettes();
    if (const std::optional<Palette> active = library.activePalette()) {
        Palette copy(active->name + " (Copy)", active->colors);
        copy.metadata = active->metadata;
        library.addPalette(std::move(copy));
    }
    dismissCard(DialogCard::unlockPalette, session.dialogs());
}

std::string exportedPaletteFileName(std::string_view name, PaletteExportFormat format, std::string_view paletteName)
{
    std::string base = trimmed(name, " \t\r\n\v\f");
    if (base.empty()) base = trimmed(paletteName, " \t\r\n\v\f");
    // A typed or stored name never leaves the chosen folder.
    std::string safe;
    for (char c : base)
        if (c != '/' && c != '\\' && c != '\0') safe += c;
    // Runs after the separators are gone, since removing them can form a new pair: "./." becomes
    // ".." and then nothing.
    for (auto at = safe.find(".."); at != std::string::npos; at = safe.find("..")) safe.erase(at, 2);
    // Trimmed again because removals can expose spaces: "/ Sea" becomes " Sea" and then "Sea".
    safe = trimmed(safe, " \t\r\n\v\f");
    if (safe.empty()) safe = "Palette";
    const std::string extension = format == PaletteExportFormat::json ? "json" : "gpl";
    const std::string suffix = "." + extension;
    // The length test keeps the subtraction from wrapping and also gives a bare ".gpl" a suffix.
    // "Sea.gpl" stays, "Sea.GPL" becomes "Sea.GPL.gpl".
    if (safe.size() <= suffix.size() || safe.compare(safe.size() - suffix.size(), suffix.size(), suffix) != 0)
        safe += suffix;
    return safe;
}

std::string exportedPaletteText(const Palette& palette, PaletteExportFormat format)
{
    return format == PaletteExportFormat::json ? palette.jsonData() : palette.gimpPaletteText();
}

bool exportPaletteToFile(
    EditorSession& session, const Palette& palette, std::string_view fileName, PaletteExportFormat format)
{
    FilePanel* panel = session.services().filePanel;
    if (!panel) return false;
    // Import refuses a palette file without colours: none is written.
    if (palette.colors.empty()) {
        toast(session, std::string(emptyPaletteExportMessage));
        return false;
    }
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::save;
    request.title = "Export Palette";
    request.proposedName = exportedPaletteFileName(fileName, format, palette.name);
    request.extensions = {format == PaletteExportFormat::json ? "json" : "gpl"};
    request.filterName = format == PaletteExportFormat::json ? "JSON Palette" : "GIMP Palette";
    const std::optional<std::filesystem::path> file = panel->run(request);
    // No path from the panel ends the export quietly, without a toast.
    if (!file) return false;
    // The text is built inside the try as well, so a standard exception from either step becomes a
    // toast.
    try {
        writeFileAtomically(*file, exportedPaletteText(palette, format));
    } catch (const std::exception& error) {
        toast(session, "Could not export the palette: " + std::string(error.what()));
        return false;
    }
    return true;
}

} // namespace ferno
