/*
 * Builds the View menu from the focused canvas and tab. Titles, check marks and enabled states are
 * a snapshot taken while building, whereas the actions look up the focus again when chosen, so
 * they act on whatever is focused then and do nothing if it is gone. The menu environment is
 * captured by reference and must therefore outlive the returned items.
 */
#include "canvas/CanvasViewModel.h"
#include "documents/DocumentState.h"
#include "documents/TabManager.h"
#include "shell/MenuItems.h"
#include "shell/ZoomSteps.h"

namespace ferno::menus {

namespace {

// Runs on the focused canvas when chosen; nothing when there is none.
std::function<void()> onCanvas(const MenuEnvironment& env, std::function<void(CanvasViewModel&)> act)
{
    // The action is moved into the closure, but the canvas is not captured: a pointer kept from
    // build time could dangle once its document closes.
    return [&env, act = std::move(act)] {
        if (CanvasViewModel* canvas = focusedCanvas(env)) act(*canvas);
    };
}

std::shared_ptr<DocumentState> focusedTabState(const MenuEnvironment& env)
{
    const TabManager* tabs = env.focus.focusedTabManager();
    return tabs ? tabs->focusedState() : nullptr;
}

} // namespace

std::vector<MenuItem> viewMenu(const MenuEnvironment& env)
{
    const CanvasViewModel* canvas = focusedCanvas(env);
    const bool hasCanvas = canvas != nullptr;
    // The fallback only gives the comparison below a value; without a canvas the tile mode items
    // are disabled anyway.
    const TileMode currentTileMode = canvas ? canvas->tileMode() : TileMode::off;
    // The current mode's own item is disabled, so with Horizontal active only Off, Vertical and
    // Tiled (Both) can be chosen.
    auto tileMode = [&](const char* id, const char* title, TileMode mode) {
        return item(id, title, onCanvas(env, [mode](CanvasViewModel& c) { c.setTileMode(mode); }),
            hasCanvas && currentTileMode != mode);
    };
    // Makes a check item from a getter and setter pair. The getter must return const bool& to fit
    // the pointer type. The action negates the value read when it runs, not the one shown by the
    // check mark, so a change made in between is respected.
    auto flag = [&](const char* id, const char* title, const bool& (CanvasViewModel::*get)() const,
                    void (CanvasViewModel::*set)(bool)) {
        return toggle(id, title, canvas && (canvas->*get)(),
            onCanvas(env, [get, set](CanvasViewModel& c) { (c.*set)(!(c.*get)()); }), hasCanvas);
    };
    const TabManager* tabs = env.focus.focusedTabManager();
    const DocumentTab* activeTab = tabs ? tabs->activeTab() : nullptr;
    const auto state = focusedTabState(env);
    // Previews are looked up by the id of the document state, the same key the action below uses
    // to close one.
    const bool previewShown = state && env.previews && env.previews->hasPreview(state->id());
    // Decides between closing and opening when chosen, whatever the title said at build time.
    // Opening needs the shell document, not just its state, and goes ahead only if both carry the
    // same id, so a preview is not opened for a document other than the focused tab's.
    auto togglePreview = [&env] {
        const auto focused = focusedTabState(env);
        ShellDocument* doc = env.focus.focusedDocument();
        if (!focused || !env.previews) return;
        if (env.previews->hasPreview(focused->id()))
            env.previews->closePreview(focused->id());
        else if (doc && doc->id() == focused->id())
            env.previews->openPreview(*doc);
    };
    // Zoom In and Zoom Out carry fixed keys, while Fit Screen and Show Grid are tied to a command
    // through bound(). The zoom items are disabled at the limits: Zoom In from 128 upwards, Zoom
    // Out from 0.1 downwards.
    return {
        withKey(item("view.zoomIn", "Zoom In", onCanvas(env, [](CanvasViewModel& c) { ZoomSteps::step(c, true); }),
                    canvas && ZoomSteps::canZoomIn(canvas->displayZoomLevel())),
            "=", cmd),
        withKey(item("view.zoomOut", "Zoom Out", onCanvas(env, [](CanvasViewModel& c) { ZoomSteps::step(c, false); }),
                    canvas && ZoomSteps::canZoomOut(canvas->displayZoomLevel())),
            "-", cmd),
        bound(
            item("view.fitScreen", "Fit Screen",
                onCanvas(env, [](CanvasViewModel& c) { c.animateZoom(ZoomSteps::fitScreenZoom, ZoomSteps::duration); }),
                hasCanvas),
            AppCommand::fitScreen, env),
        separator(),
        submenu("view.tileMode", "Tile Mode",
            {tileMode("view.tileMode.off", "Off", TileMode::off),
                tileMode("view.tileMode.horizontal", "Horizontal", TileMode::horizontal),
                tileMode("view.tileMode.vertical", "Vertical", TileMode::vertical),
                tileMode("view.tileMode.both", "Tiled (Both)", TileMode::both)},
            hasCanvas),
        separator(),
        bound(flag("view.showGrid", "Show Grid", &CanvasViewModel::showGrid, &CanvasViewModel::setShowGrid),
            AppCommand::toggleGrid, env),
        flag("view.showTileGrid", "Show Tile Grid", &CanvasViewModel::showTileGrid, &CanvasViewModel::setShowTileGrid),
        flag("view.showRulers", "Show Rulers", &CanvasViewModel::showRulers, &CanvasViewModel::setShowRulers),
        flag("view.showGuides", "Show Guides", &CanvasViewModel::showGuides, &CanvasViewModel::setShowGuides),
        item("view.clearGuides", "Clear All Guides", onCanvas(env, [](CanvasViewModel& c) { c.clearGuides(); }),
            canvas && !canvas->guides().empty()),
        separator(),
        flag("view.mirrorView", "Mirror View", &CanvasViewModel::mirrorView, &CanvasViewModel::setMirrorView),
        separator(),
        item(
            "view.clearSplit", "Clear Split View",
            [&env] {
                if (TabManager* t = env.focus.focusedTabManager()) t->unsplit();
            },
            activeTab && activeTab->splitTabID),
        separator(),
        item("view.preview", previewShown ? "Re-attach Preview" : "Detach as Preview", togglePreview,
            state && env.previews),
    };
}

} // namespace ferno::menus
