/*
 * Turns signals from the clipboard, panels, settings, canvas and tabs into one posted check per
 * burst, which builds the menu bar anew and compares its text with the text kept from the last
 * time. Connections made once in the constructor are held apart from those of the focused
 * document, which are replaced on each focus change. A difference is announced by firing the focus
 * tracker's own signal, which this class also listens to, so a flag marks that round trip.
 */
#include "shell/MenuStateWatch.h"

#include "canvas/CanvasViewModel.h"
#include "documents/TabManager.h"
#include "settings/AppSettings.h"
#include "shell/MenuItems.h"

namespace ferno {

namespace {

// The control characters keep fields and items apart, and the braces keep a submenu's items
// distinct from the siblings after it. An enabled, unchecked item with id "a", title "B", no key
// and no children becomes a, 0x1f, "B+or", 0x1e.
void appendItems(std::string& out, const std::vector<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        out += item.id;
        out += '\x1f';
        out += item.title;
        out += item.enabled ? "+" : "-";
        out += item.checked ? "x" : "o";
        if (item.shortcut) out += item.shortcut->linuxText();
        out += item.shortcutShownOnly ? "s" : "r";
        out += '\x1e';
        if (!item.children.empty()) {
            out += '{';
            appendItems(out, item.children);
            out += '}';
        }
    }
}

} // namespace

MenuStateWatch::MenuStateWatch(const MenuEnvironment& env, Scheduler& scheduler)
    : env_(env)
    , scheduler_(scheduler)
{
    auto changed = [this] { somethingChanged(); };
    global_.emplace_back(env.focus.changed, env.focus.changed.connect([this] { focusChanged(); }));
    SelectionClipboard& clipboard = menus::clipboard(env);
    global_.emplace_back(clipboard.pixels.changed, clipboard.pixels.changed.connect(changed));
    global_.emplace_back(clipboard.width.changed, clipboard.width.changed.connect(changed));
    global_.emplace_back(clipboard.height.changed, clipboard.height.changed.connect(changed));
    PaneVisibilityState& panes = menus::panes(env);
    global_.emplace_back(panes.changed, panes.changed.connect([this](Pane) { somethingChanged(); }));
    global_.emplace_back(env.settings.changed, env.settings.changed.connect([this](AppSettings::Property p) {
        if (p == AppSettings::Property::toolbarSide) somethingChanged();
    }));
    hookFocused();
    // The baseline has to exist before the first check: compared with an empty text, any first
    // signal would count as a change.
    shown_ = signature(buildMenuBar(env_));
}

MenuStateWatch::~MenuStateWatch()
{
    // The posted task holds a bare `this`, so it must not run once the watch is gone.
    if (pending_) scheduler_.cancel(*pending_);
}

std::string MenuStateWatch::signature(const std::vector<Menu>& menus)
{
    std::string out;
    for (const Menu& menu : menus) {
        out += menu.title;
        out += '[';
        appendItems(out, menu.items);
        out += ']';
    }
    return out;
}

void MenuStateWatch::focusChanged()
{
    // The menu bar refreshes on every focus change by itself; what it shows
    // now is the new baseline.
    hookFocused();
    // While check() is telling, it has just stored this same text, so a second build is skipped;
    // the hooks above are renewed either way.
    if (!telling_) shown_ = signature(buildMenuBar(env_));
}

void MenuStateWatch::hookFocused()
{
    // The old connections go first, even when nothing is focused now, so a document that lost the
    // focus no longer causes checks.
    focused_.clear();
    auto changed = [this] { somethingChanged(); };
    ShellDocument* doc = env_.focus.focusedDocument();
    if (doc) {
        if (Signal<>* signal = doc->menuStateChanged()) focused_.emplace_back(*signal, signal->connect(changed));
        if (CanvasViewModel* canvas = doc->canvasViewModel()) {
            using P = CanvasViewModel::Property;
            focused_.emplace_back(canvas->changed, canvas->changed.connect([this](P p) {
                // Only these properties lead to a check. A canvas property that a menu begins to
                // show has to be listed here, or its change alone leaves the menus stale.
                switch (p) {
                case P::displayZoomLevel:
                case P::tileMode:
                case P::showGrid:
                case P::showTileGrid:
                case P::showRulers:
                case P::showGuides:
                case P::guides:
                case P::mirrorView:
                case P::onionSkinning:
                    somethingChanged();
                    break;
                default:
                    break;
                }
            }));
        }
    }
    if (TabManager* tabs = env_.focus.focusedTabManager())
        focused_.emplace_back(
            tabs->changed, tabs->changed.connect([this](TabManager::Property) { somethingChanged(); }));
}

void MenuStateWatch::somethingChanged()
{
    if (pending_) return;
    pending_ = scheduler_.post([this] {
        // Cleared before the check, so a change raised during it can post another one.
        pending_.reset();
        check();
    });
}

void MenuStateWatch::check()
{
    std::string now = signature(buildMenuBar(env_));
    if (now == shown_) return;
    // Stored before the signal goes out, because focusChanged() leaves the baseline alone while
    // `telling_` is set.
    shown_ = std::move(now);
    telling_ = true;
    env_.focus.changed();
    telling_ = false;
}

} // namespace ferno
