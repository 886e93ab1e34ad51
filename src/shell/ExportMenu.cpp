/*
 * Builds the Export submenu and holds the work behind its frame items: copying the active frame as
 * PNG, and choosing a folder for a PNG sequence. Most other items post a command by name. The
 * folder export runs in a fixed order, from panel to replace question to posted command, and
 * writes no frame file itself. Enabled states are worked out when the submenu is built, while the
 * actions look up the focused document again when they run.
 */
#include "documents/CommandNames.h"
#include "documents/DocumentState.h"
#include "export/ExportRequest.h"
#include "export/RepeatLastExport.h"
#include "render/FlattenFrame.h"
#include "formats/ImageExporter.h"
#include "settings/AppSettings.h"
#include "shell/FileMenuActions.h"
#include "shell/FilePorts.h"
#include "shell/FileTransfers.h"
#include "shell/MenuItems.h"

#include <filesystem>
#include <string>

namespace ferno::menus {

namespace {

// Where the export engines remember the last export.
constexpr std::string_view lastExportRecordKey = RepeatLastExport::recordKey;

// The active frame of the document as it is now, cropped to the selection
// when asked, onto the clipboard as PNG only. Nothing is touched when the
// crop is empty or the image does not encode.
void copyActiveFrame(const MenuEnvironment& env, bool merged)
{
    DocumentState* state = focusedDocumentState(env);
    if (!state || !env.files) return;
    // A copy, so that dropping the selection on the next line leaves the document's own selection
    // alone.
    Artwork artwork = state->artwork().artwork;
    // Without a selection mergedImageOfActiveFrame returns the whole canvas, which is what Copy
    // Frame wants.
    if (!merged) artwork.selection.reset();
    const auto image = mergedImageOfActiveFrame(artwork);
    if (!image) return;
    if (auto png = ImageExporter::pngData(image->pixels, image->width, image->height))
        env.files->clipboard.writePng(std::move(*png));
}

// Asks before an export replaces files of the folder, naming how many and
// any other frame files that stay beside the new ones; true to go on.
bool mayReplaceFrameFiles(const FileMenuPorts& files, const std::filesystem::path& folder, std::size_t frames)
{
    std::size_t replaced = 0;
    // The error_code overloads keep the file system calls from throwing. A name that cannot be
    // checked counts as not present.
    std::error_code error;
    for (std::size_t i = 0; i < frames; ++i)
        if (std::filesystem::exists(folder / exportedSequenceName(i), error)) ++replaced;
    // With nothing to replace there is no question, even if the folder holds other frame files.
    if (replaced == 0) return true;
    std::string others;
    std::size_t otherCount = 0;
    // A folder that cannot be listed, or a listing that fails midway, ends the loop. The question
    // is still asked, with the other files found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with("frame_") || it->path().extension() != ".png") continue;
        bool written = false;
        // Names this export writes are already counted in replaced, so they must not be listed
        // again as files that stay.
        for (std::size_t i = 0; i < frames && !written; ++i) written = name == exportedSequenceName(i);
        if (written) continue;
        // At most three names are listed but all are counted. With five other files the text says
        // "5 other frame files", gives three names and ends them with an ellipsis.
        if (++otherCount <= 3) others += (others.empty() ? "" : ", ") + name;
    }
    const std::string count = std::to_string(replaced) + (replaced == 1 ? " file" : " files");
    std::string informative = "The folder \u201C" + folder.filename().string() + "\u201D already holds " + count
        + " of the names this export writes; they will be replaced.";
    if (otherCount > 0)
        informative += " " + std::to_string(otherCount) + " other frame file" + (otherCount == 1 ? "" : "s") + " ("
            + others + (otherCount > 3 ? ", \u2026" : "") + ") will stay beside the new frames.";
    return files.alerts.confirm("Replace " + count + "?", informative, "Replace");
}

void exportAllFrames(const MenuEnvironment& env)
{
    DocumentState* state = focusedDocumentState(env);
    if (!state || !env.files) return;
    // Counted before the panel opens, and used for its message and for the replace question. The
    // posted command carries the folder and not this count.
    const std::size_t frames = state->artwork().artwork.frames.size();
    if (frames == 0) return;
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::chooseFolder;
    request.title = "Export All Frames as PNGs";
    request.message = exportAllFramesMessage(frames);
    request.prompt = "Export Here";
    const auto folder = env.files->panel.run(request);
    if (!folder) return;
    // Declining ends the export before anything is posted, so the folder stays as it was.
    if (!mayReplaceFrameFiles(*env.files, *folder, frames)) return;
    // The frames are written by the document's export commands, on a
    // worker with progress and Cancel.
    postDocumentCommand(env, std::string(command::exportAllFrames), nullptr, {{"folder", folder->string()}});
}

} // namespace

// The lambdas hold env by reference, so env must outlive the returned items.
std::vector<MenuItem> exportSubmenu(const MenuEnvironment& env)
{
    const bool present = documentPresent(env);
    // For items that use the clipboard, panel or alerts directly, which need env.files as well as
    // a document.
    const bool ported = present && env.files;
    // Tests only that an object is stored under the key, not that its contents can still be
    // replayed.
    const bool recordStored = present && env.settings.store().object(lastExportRecordKey).has_value();
    ShellDocument* doc = env.focus.focusedDocument();
    // Asks for a palette library and not for hasDocument, so palettes can be exported from a
    // focused shell without a document.
    const bool palettes = doc && doc->paletteLibrary();
    // One direction is enough: after everything is undone, canUndo is false but canRedo still
    // shows that there are steps.
    const bool history = doc && doc->hasDocument() && (doc->canUndo() || doc->canRedo());
    return {
        bound(item("file.export.export", "Export...", post(env, "showExportDialog"), present), AppCommand::exportArtwork,
            env),
        // The export commands replay the record on the focused document.
        bound(item("file.export.repeatLast", "Repeat Last Export", post(env, "repeatLastExport"), recordStored),
            AppCommand::repeatLastExport, env),
        withKey(item("file.export.copyFrame", "Copy Frame to Clipboard", [&env] { copyActiveFrame(env, false); },
                    ported),
            "c", cmd | shift | opt),
        bound(item("file.export.copyMerged", "Copy Merged", [&env] { copyActiveFrame(env, true); }, ported),
            AppCommand::copyMerged, env),
        separator(),
        item("file.export.allFrames", "Export All Frames as PNGs...", [&env] { exportAllFrames(env); }, ported),
        documentCommand(env, "file.export.cutout", "Export Cutout...", "saveCutout"),
        item("file.export.animation", "Export Animation...", post(env, "showExportDialog", {{"mode", std::string("Animation")}}),
            present),
        item("file.export.spriteSheet", "Export Sprite Sheet...", post(env, "showExportDialog", {{"mode", std::string("Sheet")}}),
            present),
        separator(),
        item("file.export.palette", "Export Palette...", post(env, "showExportPaletteDialog"), palettes),
        separator(),
        item("file.export.history", "Export History...", [&env] { exportHistory(env); }, history && env.files),
        item("file.export.timelapse", "Export Timelapse...", post(env, "exportTimelapse"), canExportTimelapse(env)),
    };
}

} // namespace ferno::menus
