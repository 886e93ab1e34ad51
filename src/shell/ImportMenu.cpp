#include "documents/DocumentState.h"
#include "formats/PictureFiles.h"
#include "formats/ImageImporter.h"
#include "history/SavedHistory.h"
#include "libraries/LibraryFolder.h"
#include "shell/FileMenuActions.h"
#include "shell/FilePorts.h"
#include "shell/FileTransfers.h"
#include "shell/FontImportPanel.h"
#include "shell/MenuItems.h"
#include "shell/MenuPaletteLibrary.h"

#include <set>
#include <sstream>

namespace ferno::menus {

namespace {

const std::vector<std::string> historyExtensions = {"fernohist"};

// Sprite Sheet... and Reference Image...: the chosen picture, decoded, goes
// to the focused editor as notification `name`, with the file's path. A
// file that does not read or decode is reported.
void importPicture(const MenuEnvironment& env, const std::string& title, const std::string& name)
{
    if (!env.files) return;
    // The document the command was chosen for: while the modal panel runs
    // the focus leaves every document window, and may not come back by the
    // time the panel returns.
    const std::optional<Uuid> target = env.focus.focusedDocumentId();
    FilePanelRequest request;
    request.title = title;
    request.extensions = pictureFileExtensions();
    request.filterName = pictureFilterName;
    std::optional<ChosenPicture> chosen;
    try {
        chosen = choosePicture(env.files->panel, request);
    } catch (const std::exception& e) {
        env.files->alerts.showError(e.what());
        return;
    }
    if (!chosen) return;
    RgbaImage& image = chosen->image;
    const int width = image.width, height = image.height;
    postDocumentCommand(env.center, name, target ? target : env.focus.focusedDocumentId(), nullptr,
        {{"pixels", std::move(image.pixels)}, {"width", width}, {"height", height},
            {"name", chosen->file.stem().string()}, {"path", chosen->file.string()}});
}

// Palette...: the file's palette joins the library of the document focused
// when the panel ends. The reader goes by the extension in lower case:
// pictures give their colours, "json" the keyed form, anything else is read
// as GIMP palette text.
void importPalette(const MenuEnvironment& env)
{
    if (!env.files) return;
    FilePanelRequest request;
    request.title = "Import Palette";
    request.extensions = {"gpl", "json", "png", "gif", "jpg", "jpeg", "bmp"};
    request.filterName = "Palettes";
    const auto file = env.files->panel.run(request);
    if (!file) return;
    ShellDocument* doc = env.focus.focusedDocument();
    MenuPaletteLibrary* library = doc ? doc->paletteLibrary() : nullptr;
    if (!library) return;
    const std::string extension = library::lowerExtension(*file);
    static const std::set<std::string> pictures = {"png", "gif", "jpg", "jpeg", "bmp"};
    if (pictures.contains(extension)) {
        if (!library->importPaletteFromImage(*file))
            env.files->alerts.showError("The picture could not be read, or it has no visible colors.");
        return;
    }
    if (extension != "json") {
        if (!library->importPaletteFile(*file))
            env.files->alerts.showError("The file could not be read as a palette: it holds no color lines.");
        return;
    }
    try {
        library->addPalette(readJsonPaletteFile(*file));
    } catch (const std::exception& e) {
        env.files->alerts.showError(e.what());
    }
}

} // namespace

void importHistory(const MenuEnvironment& env)
{
    DocumentState* state = focusedDocumentState(env);
    if (!state || !env.files) return;
    FilePanelRequest request;
    request.title = "Import History";
    request.extensions = historyExtensions;
    request.filterName = "Ferno History";
    const auto file = env.files->panel.run(request);
    if (!file) return;
    // The panel may have run a while: the document must still be focused.
    if (focusedDocumentState(env) != state) return;
    if (!env.files->alerts.confirm("Import History?",
            "This will replace the current undo history with the imported history file.", "Import"))
        return;
    try {
        state->importHistory(*file);
    } catch (const std::exception& e) {
        env.files->alerts.showError(e.what());
    }
}

void exportHistory(const MenuEnvironment& env)
{
    DocumentState* state = focusedDocumentState(env);
    if (!state || !env.files) return;
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::save;
    request.proposedName = state->displayName() + ".fernohist";
    request.extensions = historyExtensions;
    request.filterName = "Ferno History";
    const auto file = env.files->panel.run(request);
    if (!file || focusedDocumentState(env) != state) return;
    try {
        SavedHistory::exportHistory(state->historyManager(), state->document().artwork, *file);
    } catch (const std::exception& e) {
        env.files->alerts.showError(e.what());
    }
}

namespace {

void importFont(const MenuEnvironment& env)
{
    if (!env.files || !env.fonts || !env.toasts) return;
    ToastCenter* toasts = env.toasts;
    presentFontImportPanel(env.files->panel, *env.fonts,
        [toasts](const FontImportResult& result) { reportFontImportResult(*toasts, result); });
}

} // namespace

std::vector<MenuItem> importSubmenu(const MenuEnvironment& env)
{
    const bool present = documentPresent(env) && env.files;
    ShellDocument* doc = env.focus.focusedDocument();
    const bool palettes = doc && doc->paletteLibrary() && env.files;
    return {
        posting(item("file.import.spriteSheet", "Sprite Sheet...",
                    [&env] {
                        // No editor would receive the picture: the window imports it as its home screen does.
                        if (!env.focus.focusedDocumentId() && env.importSpriteSheetWithoutDocument
                            && env.importSpriteSheetWithoutDocument())
                            return;
                        importPicture(env, "Import Sprite Sheet", "showImportSpriteSheetDialog");
                    },
                    env.files),
            "showImportSpriteSheetDialog"),
        item("file.import.palette", "Palette...", [&env] { importPalette(env); }, palettes),
        posting(item("file.import.reference", "Reference Image...",
                    [&env] { importPicture(env, "Import Reference Image", "importReferenceImage"); }, present),
            "importReferenceImage"),
        item("file.import.font", "Font...", [&env] { importFont(env); }, env.files && env.fonts && env.toasts),
        separator(),
        item("file.import.history", "History...", [&env] { importHistory(env); }, present),
    };
}

} // namespace ferno::menus
