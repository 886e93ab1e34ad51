#include "model/Artwork.h"
#include "model/DocumentLimits.h"
#include "shell/FileMenuActions.h"
#include "shell/MenuItems.h"

#include <new>
#include <stdexcept>

namespace ferno::menus {

namespace {

bool publishesSelection(const ShellDocument& doc)
{
    return doc.hasSelection().has_value();
}

// "Paste": the in-app clipboard has pixels, else the system clipboard offers
// an image. The program's clipboard keeps that as a flag, so a refresh never
// decodes; a pasteboard without the flag is read.
bool canPaste(const MenuEnvironment& env)
{
    if (clipboard(env).hasPixels()) return true;
    if (env.files) return menus::clipboardHasImage(env);
    return env.pasteboard && env.pasteboard->readImage().has_value();
}

// The one-layer artwork "Paste as New Artwork" opens: the clipboard's size,
// "Layer 1" holding its pixels, one frame of 100 ms, transparent, RGBA.
std::optional<Artwork> artworkFromClipboard(const SelectionClipboard& clip)
{
    const auto& pixels = clip.pixels.get();
    const std::int64_t width = clip.width.get(), height = clip.height.get();
    if (!pixels || width < 1 || height < 1 || width > maxDocumentSide || height > maxDocumentSide) return std::nullopt;
    try {
        Artwork artwork = Artwork::make(int(width), int(height));
        Trace cel;
        // Reads at most width x height x 4 bytes; a short array leaves the rest clear.
        cel.image = PixelBuffer(int(width), int(height), std::span<const std::uint8_t>(*pixels));
        artwork.frames.front().traces.emplace(artwork.layers.front().id, std::move(cel));
        return artwork;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
}

} // namespace

std::vector<MenuItem> editMenu(const MenuEnvironment& env)
{
    const ShellDocument* doc = env.focus.focusedDocument();
    const bool selection = hasSelection(env);
    const bool inAppPixels = clipboard(env).hasPixels();
    auto undo = [&env] {
        ShellDocument* d = env.focus.focusedDocument();
        if (!d) return;
        // An open transform is cancelled first; no step is undone then.
        if (d->isTransformActive())
            postDocumentCommand(env, "cancelTransformIfActive");
        else
            d->undo();
    };
    auto redo = [&env] {
        if (ShellDocument* d = env.focus.focusedDocument()) d->redo();
    };
    auto selectionItem = [&](const char* id, const char* title, const char* name) {
        return item(id, title, postToEditor(env, name, publishesSelection), selection);
    };
    // The editor's paste first takes over a new image from the system
    // clipboard, then places the clipboard as a new layer.
    auto paste = [&](const char* id, const char* title, bool enabled) {
        return item(id, title, postToEditor(env, "pasteSelection", publishesSelection), enabled);
    };
    auto pasteAsNewArtwork = [&env] {
        if (auto artwork = artworkFromClipboard(clipboard(env)))
            postDocumentCommand(env, "pasteAsNewArtwork", nullptr, {{"artwork", std::move(*artwork)}});
    };
    return {
        withKey(item("edit.undo", "Undo", undo, doc && (doc->canUndo() || doc->isTransformActive())), "z", cmd),
        withKey(item("edit.redo", "Redo", redo, doc && doc->canRedo()), "z", cmd | shift),
        separator(),
        withKey(selectionItem("edit.cut", "Cut", "cutSelection"), "x", cmd),
        withKey(selectionItem("edit.copy", "Copy", "copySelection"), "c", cmd),
        // Shows the binding of the rebindable Copy Merged, whose key the
        // Export submenu's item (first in the menu bar) answers.
        shownOnly(
            bound(documentCommand(env, "edit.copyMerged", "Copy Merged", "copyMerged"), AppCommand::copyMerged, env)),
        withKey(paste("edit.paste", "Paste", canPaste(env)), "v", cmd),
        submenu("edit.pasteSpecial", "Paste Special",
            {
                paste("edit.pasteAsNewLayer", "Paste as New Layer", inAppPixels),
                item("edit.pasteAsNewArtwork", "Paste as New Artwork", pasteAsNewArtwork, inAppPixels),
                withKey(item("edit.pasteInPlace", "Paste in Place", post(env, "pasteInPlace"), inAppPixels), "v",
                    cmd | shift),
                item("edit.pasteIntoLayer", "Paste into Layer", post(env, "pasteIntoLayer"), inAppPixels),
            }),
        withKey(selectionItem("edit.clear", "Clear", "deleteSelection"), "delete", 0),
        separator(),
        withKey(item("edit.transform", "Transform", post(env, "activateTransformTool")), "t", cmd),
        item("edit.fillSelection", "Fill Selection...", post(env, "showFillSelectionDialog"), selection),
        item("edit.strokeSelection", "Stroke Selection...", post(env, "showStrokeSelectionDialog"), selection),
    };
}

} // namespace ferno::menus
