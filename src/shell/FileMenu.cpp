/*
 * Builds the File menu and runs its actions, some of which other menus share. Opening a file,
 * making an artwork from pixels and closing a tab are posted as notifications, while saving calls
 * the document state directly and window actions go to env.services. Panels, clipboard and alerts
 * are reached through env.files, which may be null, so the actions test it or depend on a helper
 * that does. Items are enabled from the state at build time, and the actions find the focused
 * document again when chosen.
 */
#include "documents/CommandNames.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "documents/TabManager.h"
#include "formats/DocumentFile.h"
#include "formats/PictureFiles.h"
#include "render/FlattenFrame.h"
#include "formats/ArtworkImageImport.h"
#include "settings/AppSettings.h"
#include "shell/FileMenuActions.h"
#include "shell/FilePorts.h"
#include "shell/FileTransfers.h"
#include "shell/MenuItems.h"
#include "shell/PendingOpens.h"
#include "shell/RecentFiles.h"

#include <filesystem>

namespace ferno::menus {

namespace {

// The common end of Open, Open Recent and Reopen Closed File: they hand over a path, and reading
// the file is left to the receiver.
void postOpen(const MenuEnvironment& env, const std::string& path)
{
    env.center.post(PendingOpens::openNotification, nullptr, {{"path", path}});
}

std::vector<MenuItem> openRecentSubmenu(const MenuEnvironment& env)
{
    // One snapshot of the list supplies both the titles and the paths, so an item opens the file
    // it shows.
    const auto paths = env.recentDocuments.paths();
    if (paths.empty()) return {label("file.openRecent.none", "No Recent Documents")};
    std::vector<MenuItem> items;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // The id is the position in the list, so the same id can mean another file after the list
        // changes. The path is therefore copied into the action. The title drops folder and
        // extension: "art/cat.frn" shows as "cat", and so does "old/cat.frn".
        items.push_back(item("file.openRecent." + std::to_string(i), std::filesystem::path(paths[i]).stem().string(),
            [&env, path = paths[i]] { postOpen(env, path); }));
    }
    items.push_back(separator());
    items.push_back(item("file.openRecent.clear", "Clear Menu", [&env] { env.recentDocuments.clear(); }));
    return items;
}

void open(const MenuEnvironment& env)
{
    if (!env.files) return;
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::open;
    request.extensions = openableFileExtensions();
    request.filterName = pictureFilterName;
    if (auto path = env.files->panel.run(request)) postOpen(env, path->string());
}

// Save As: the chosen file becomes the document's and it is saved there. A
// picture's name is refused with a message; a failed write is reported by
// the save itself.
void saveAs(const MenuEnvironment& env, DocumentState& state)
{
    // Returns no path when env.files is null, so the alert below is reached only with the ports
    // present.
    const auto chosen = runDocumentSavePanel(env, state, ".frn");
    if (!chosen) return;
    // An alert needs both a false answer and a stored save error.
    if (!state.answerSaveAs(*chosen) && state.saveError()) env.files->alerts.showError(*state.saveError());
}

// A copy of the document as it is now, written whole; the document keeps
// its file, name and dirty flag, and the copy is not a recent document.
void saveCopyAs(const MenuEnvironment& env, const DocumentState& state)
{
    const auto chosen = runDocumentSavePanel(env, state, " Copy.frn");
    if (!chosen) return;
    try {
        // A separate DocumentFile writes the current artwork, so the const state is never told
        // about the new path. A failed write throws and ends in the alert below.
        DocumentFile(state.artwork()).saveAs(*chosen);
    } catch (const std::exception& e) {
        env.files->alerts.showError(e.what());
    }
}

// The selection's part of the stored document's active frame as a new
// artwork named "Selection"; nothing when the crop is empty.
void newSpriteFromSelection(const MenuEnvironment& env)
{
    DocumentState* state = focusedDocumentState(env);
    if (!state) return;
    const Artwork artwork = state->document().artwork;
    if (!artwork.selection) return;
    // The crop keeps only the part of the selection on the canvas: bounds 10 wide starting at x =
    // -4 give an artwork 6 wide.
    const auto crop = cropToSelection(artwork, flattenFrame(artwork.activeFrameIndex, artwork));
    if (!crop) return;
    env.center.post("pasteAsNewArtwork", nullptr,
        {{"artwork", stillImageArtwork(*crop)}, {"name", std::string("Selection")}});
}

} // namespace

// Null has several causes: no focused shell, a shell without a document, or a shell that has no
// DocumentState. Callers must test the result.
DocumentState* focusedDocumentState(const MenuEnvironment& env)
{
    ShellDocument* doc = env.focus.focusedDocument();
    return doc && doc->hasDocument() ? doc->documentState() : nullptr;
}

bool clipboardHasImage(const MenuEnvironment& env) { return env.files && env.files->clipboard.hasImage(); }

void newArtworkFromClipboard(const MenuEnvironment& env)
{
    if (!env.files) return;
    const auto bitmap = env.files->clipboard.readImage();
    // A missing bitmap and one whose size or byte count is refused end the same way, with a beep
    // and nothing posted.
    const auto image = bitmap ? straightClipboardImage(*bitmap) : std::nullopt;
    if (!image) {
        env.services.beep();
        return;
    }
    env.center.post("pasteAsNewArtwork", nullptr, {{"artwork", stillImageArtwork(*image)}});
}

// Gives no path both on cancel and without ports, so callers need one test. Nothing is written
// here.
std::optional<std::filesystem::path> runDocumentSavePanel(
    const MenuEnvironment& env, const DocumentState& state, const std::string& suffix)
{
    if (!env.files) return std::nullopt;
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::save;
    // The state proposes one full path, which is split because the panel takes name and folder
    // separately.
    const std::filesystem::path proposed = state.proposedSaveFile(suffix);
    request.proposedName = proposed.filename().string();
    request.folder = proposed.parent_path();
    // By savedFileName's rules a typed "cat" and a typed "cat.PNG" both become "cat.frn".
    request.extensions = {"frn"};
    request.filterName = "Ferno Document";
    return env.files->panel.run(request);
}

void closeFocusedTab(const MenuEnvironment& env)
{
    // An active id whose tab no longer exists counts as no tab, and the window is asked to close
    // instead.
    if (const TabManager* tabs = env.focus.focusedTabManager())
        if (const auto& active = tabs->activeTabID(); active && tabs->tab(*active)) {
            // Only a request: the receiver may still ask about unsaved changes. The return after
            // it keeps the window from being closed as well.
            env.center.post(std::string(command::closeTabWithSaveCheck), nullptr,
                {{std::string(infoKey::object), *active}});
            return;
        }
    env.services.closeActiveWindow();
}

std::vector<MenuItem> fileMenu(const MenuEnvironment& env)
{
    const bool present = documentPresent(env);
    auto newItem = [&env] {
        // Tabs once a window has them; a window of its own until then.
        const bool tabs = !env.isCommandReceived || env.isCommandReceived("createNewTab");
        // The setting is read when the item is chosen. Without an isCommandReceived function the
        // command is taken as received; if it reports no receiver, a window opens even when the
        // setting asks for tabs.
        if (env.settings.documentOpenBehavior() == DocumentOpenBehavior::tab && tabs) env.center.post("createNewTab");
        else env.services.openNewWindow();
    };
    // Three ways to save: a shell without a DocumentState goes to the services, a state without a
    // file goes through Save As, and a state with a file is written there.
    auto save = [&env] {
        ShellDocument* doc = env.focus.focusedDocument();
        if (!doc) return;
        DocumentState* state = doc->documentState();
        if (!state) env.services.saveDocument(*doc);
        // An untitled document is saved exactly as with Save As.
        else if (!state->fileURL()) saveAs(env, *state);
        else state->save();
    };
    const bool canPanel = present && env.files;
    // Used only for the enabled state of New Sprite from Selection; the action fetches the state
    // again.
    const DocumentState* state = focusedDocumentState(env);
    // Turns a function on a DocumentState into a menu action that does nothing once no state is
    // focused. It takes a plain function pointer, so saveCopyAs, whose parameter is const, needs
    // the small wrapper lambda below.
    auto withState = [&env](void (*action)(const MenuEnvironment&, DocumentState&)) {
        return [&env, action] {
            if (DocumentState* s = focusedDocumentState(env)) action(env, *s);
        };
    };
    // The close key is answered before the menus; the item only shows it.
    MenuItem close = withKey(item("file.close", "Close", [&env] { closeFocusedTab(env); }), "w", cmd);
    close.shortcutShownOnly = true;

    // The actions keep env by reference, so it must live as long as the items.
    return {
        withKey(item("file.new", "New", newItem), "n", cmd),
        // Ctrl+Shift+N belongs to New Layer: one key, one command.
        item("file.newFromClipboard", "New from Clipboard", [&env] { newArtworkFromClipboard(env); }, env.files),
        withKey(item("file.newSpriteFromSelection", "New Sprite from Selection",
                    [&env] { newSpriteFromSelection(env); }, state && state->document().artwork.selection),
            "n", cmd | opt),
        withKey(item("file.open", "Open...", [&env] { open(env); }, env.files), "o", cmd),
        submenu("file.openRecent", "Open Recent", openRecentSubmenu(env)),
        bound(item("file.reopenClosed", "Reopen Closed File",
                  [&env] {
                      // Taken off the list before it opens, even if it no longer can.
                      if (auto path = env.closedFiles.takeLast(); !path.empty()) postOpen(env, path);
                  },
                  !env.closedFiles.empty()),
            AppCommand::reopenClosedFile, env),
        separator(),
        close,
        separator(),
        withKey(item("file.save", "Save", save, present), "s", cmd),
        withKey(item("file.saveAs", "Save As...", withState(saveAs), canPanel), "s", cmd | shift),
        item("file.saveCopyAs", "Save Copy As...", withState([](const MenuEnvironment& e, DocumentState& s) {
            saveCopyAs(e, s);
        }), canPanel),
        separator(),
        submenu("file.import", "Import", importSubmenu(env)),
        submenu("file.export", "Export", exportSubmenu(env)),
        separator(),
        item("file.settings", "Settings\u2026", [&env] { env.services.showSettings(); }),
        separator(),
        withKey(item("file.quit", "Quit", [&env] { env.services.quit(); }), "q", cmd),
    };
}

} // namespace ferno::menus
