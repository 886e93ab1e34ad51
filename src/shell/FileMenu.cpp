#include "settings/AppSettings.h"
#include "shell/MenuItems.h"
#include "shell/PendingOpens.h"
#include "shell/RecentFiles.h"

#include <filesystem>

namespace ferno::menus {

namespace {

std::vector<MenuItem> exportSubmenu(const MenuEnvironment& env)
{
    const bool present = documentPresent(env);
    return {
        bound(item("file.export.export", "Export...", post(env, "showExportDialog"), present), AppCommand::exportArtwork,
            env),
        bound(inert("file.export.repeatLast", "Repeat Last Export"), AppCommand::repeatLastExport, env),
        withKey(item("file.export.copyFrame", "Copy Frame to Clipboard", {}, false), "c", cmd | shift | opt),
        bound(item("file.export.copyMerged", "Copy Merged", post(env, "copyMerged"), present), AppCommand::copyMerged,
            env),
        separator(),
        inert("file.export.allFrames", "Export All Frames as PNGs..."),
        documentCommand(env, "file.export.cutout", "Export Cutout...", "saveCutout"),
        item("file.export.animation", "Export Animation...", post(env, "showExportDialog", {{"mode", std::string("Animation")}}),
            present),
        item("file.export.spriteSheet", "Export Sprite Sheet...", post(env, "showExportDialog", {{"mode", std::string("Sheet")}}),
            present),
        separator(),
        inert("file.export.palette", "Export Palette..."),
        separator(),
        inert("file.export.history", "Export History..."),
        inert("file.export.timelapse", "Export Timelapse..."),
    };
}

void postOpen(const MenuEnvironment& env, const std::string& path)
{
    env.center.post(PendingOpens::openNotification, nullptr, {{"path", path}});
}

std::vector<MenuItem> openRecentSubmenu(const MenuEnvironment& env)
{
    const auto paths = env.recentDocuments.paths();
    if (paths.empty()) return {label("file.openRecent.none", "No Recent Documents")};
    std::vector<MenuItem> items;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        items.push_back(item("file.openRecent." + std::to_string(i), std::filesystem::path(paths[i]).stem().string(),
            [&env, path = paths[i]] { postOpen(env, path); }));
    }
    items.push_back(separator());
    items.push_back(item("file.openRecent.clear", "Clear Menu", [&env] { env.recentDocuments.clear(); }));
    return items;
}

std::vector<MenuItem> importSubmenu()
{
    return {
        inert("file.import.image", "Image as New Layer..."),
    };
}

} // namespace

std::vector<MenuItem> fileMenu(const MenuEnvironment& env)
{
    const bool present = documentPresent(env);
    auto newItem = [&env] {
        if (env.settings.documentOpenBehavior() == DocumentOpenBehavior::tab) env.center.post("createNewTab");
        else env.services.openNewWindow();
    };
    auto save = [&env] {
        if (ShellDocument* doc = env.focus.focusedDocument()) env.services.saveDocument(*doc);
    };
    // The close key is answered before the menus; the item only shows it.
    MenuItem close = withKey(item("file.close", "Close", [&env] { env.services.closeActiveWindow(); }), "w", cmd);
    close.shortcutShownOnly = true;

    return {
        withKey(item("file.new", "New", newItem), "n", cmd),
        // Ctrl+Shift+N belongs to New Layer: one key, one command.
        inert("file.newFromClipboard", "New from Clipboard"),
        withKey(inert("file.newSpriteFromSelection", "New Sprite from Selection"), "n", cmd | opt),
        withKey(inert("file.open", "Open..."), "o", cmd),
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
        withKey(inert("file.saveAs", "Save As..."), "s", cmd | shift),
        inert("file.saveCopyAs", "Save Copy As..."),
        separator(),
        submenu("file.import", "Import", importSubmenu()),
        submenu("file.export", "Export", exportSubmenu(env)),
        separator(),
        item("file.settings", "Settings\u2026", [&env] { env.services.showSettings(); }),
        separator(),
        withKey(item("file.quit", "Quit", [&env] { env.services.quit(); }), "q", cmd),
    };
}

} // namespace ferno::menus
