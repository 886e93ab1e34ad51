/*
 * Turns the environment's menu models into Qt menu bars, one per attached window, all showing the
 * same QAction objects. A refresh asks buildMenuBar for new models, copies titles, keys and states
 * onto the shared actions, and rebuilds the bars only if the structure string differs. Focus
 * changes, title changes and chosen items schedule that refresh through the event loop, while
 * binding changes run it directly. Window activation and presses on a bar are reported to
 * env_.focus, so that the next models describe the right document.
 */
#include "app/MenuBarController.h"

#include "shell/ShortcutManager.h"
#include "ui/kit/QtKeys.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace ferno {

namespace {

// Menu titles are shown as they stand: "&" is not a mnemonic marker.
QString menuText(const std::string& title) { return QString::fromStdString(title).replace('&', "&&"); }

// Writes the string refresh() compares to decide on a rebuild. A plain item adds only its id,
// since update() changes it in place; a submenu has no shared action, so its title and enabled
// state must be in the string too. An enabled submenu "recent" titled "Open Recent" with one child
// "a" gives "recent[Open Recent+a;];".
void describe(const std::vector<MenuItem>& items, std::string& out)
{
    for (const auto& item : items) {
        out += item.isSeparator() ? std::string("-") : item.id;
        if (item.kind == MenuItem::Kind::submenu) {
            out += '[';
            out += item.title;
            out += item.enabled ? '+' : '-';
            describe(item.children, out);
            out += ']';
        }
        out += ';';
    }
}

} // namespace

// Keeps a reference to env, which must therefore outlive the controller.
MenuBarController::MenuBarController(const MenuEnvironment& env, QObject* parent) : QObject(parent), env_(env)
{
    connections_.emplace_back(env_.focus.changed, env_.focus.changed.connect([this] { scheduleRefresh(); }));
    connections_.emplace_back(
        env_.shortcuts.bindingsChanged, env_.shortcuts.bindingsChanged.connect([this] { refresh(); }));
    // Maps the focused window to an attached one by climbing its transient parents: a panel whose
    // transient parent is a document window activates that document's id.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (!window) return; // the program went to the background: the focus stays
        for (const auto& attached : windows_) {
            // windowHandle() is null until Qt has created the native window, so such a window
            // cannot be the one with focus.
            if (!attached.window || !attached.window->windowHandle()) continue;
            QWindow* top = attached.window->windowHandle();
            // A floating panel of a document window keeps that window's focus.
            for (QWindow* w = window; w; w = w->transientParent())
                if (w == top) {
                    env_.focus.activateWindow(attached.id);
                    return;
                }
        }
        // Reached only when no attached window is among the parents. Tools and popups leave the
        // focus alone; another window, such as an unrelated dialog, takes it from the documents.
        if (window->flags().testFlag(Qt::Tool) || window->type() == Qt::Popup) return;
        env_.focus.activateOtherWindow();
    });
    // Fills menus_ now, because attach() builds a new bar from it without refreshing.
    refresh();
}

MenuBarController::~MenuBarController() = default;

void MenuBarController::attach(QMainWindow& window, WindowId id)
{
    env_.focus.addWindow(id);
    // The window is watched through a QPointer, not owned; the entry turns null if the window is
    // destroyed first.
    windows_.push_back({&window, id});
    window.installEventFilter(this);
    auto* bar = new QMenuBar(&window);
    window.setMenuBar(bar);
    bar->installEventFilter(this);
    // refresh() touches bars only when the structure changes, so a new bar has to be filled here.
    rebuildBar(*bar);
    if (window.isActiveWindow()) env_.focus.activateWindow(id);
}

void MenuBarController::detach(WindowId id)
{
    std::erase_if(windows_, [&](const Attached& a) { return a.id == id || !a.window; });
    env_.focus.removeWindow(id);
}

// Only observes: the base class returns false, so the event still reaches the window or bar.
bool MenuBarController::eventFilter(QObject* watched, QEvent* event)
{
    // The Window menu lists the windows by their titles.
    if (event->type() == QEvent::WindowTitleChange) scheduleRefresh();
    if (event->type() == QEvent::WindowActivate) {
        for (const auto& attached : windows_)
            if (attached.window == watched) env_.focus.activateWindow(attached.id);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // A menu opened from a window's bar acts on that window's document,
        // also where the window system has not made it the active one (a
        // window just shown, or the one under a window that closed). This
        // runs before the bar opens the menu, so rebuilding it is safe.
        for (const auto& attached : windows_)
            if (attached.window && attached.window->menuBar() == watched
                && env_.focus.activeWindow() != attached.id) {
                env_.focus.activateWindow(attached.id);
                // Run directly, because the bar opens its menu right after this filter returns.
                // The refresh scheduled by the focus change would come too late and then be held
                // back by the open popup.
                refresh();
                break;
            }
    }
    return QObject::eventFilter(watched, event);
}

std::vector<MenuEnvironment::OpenWindow> MenuBarController::openWindows() const
{
    std::vector<MenuEnvironment::OpenWindow> open;
    for (const auto& attached : windows_) {
        if (!attached.window) continue;
        // The title bar's "name[*] — Ferno" without its marks.
        QString title = attached.window->windowTitle();
        title.remove(QStringLiteral("[*]"));
        const QString suffix = QStringLiteral(" — Ferno");
        // The suffix is cut only when something remains, so a title equal to the suffix does not
        // become empty.
        if (title.endsWith(suffix) && title.size() > suffix.size()) title.chop(suffix.size());
        open.push_back({attached.id, title.toStdString()});
    }
    return open;
}

void MenuBarController::raise(WindowId id)
{
    for (const auto& attached : windows_)
        if (attached.id == id && attached.window) {
            if (attached.window->isMinimized()) attached.window->showNormal();
            attached.window->raise();
            attached.window->activateWindow();
            // Tells the focus at once instead of waiting for the window system, which may activate
            // the window later or not at all.
            env_.focus.activateWindow(id);
            return;
        }
}

void MenuBarController::scheduleRefresh()
{
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before refreshing, so that a request made during the refresh starts a new timer
        // instead of being lost.
        refreshPending_ = false;
        refresh();
    });
}

QAction* MenuBarController::action(const std::string& id) const
{
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

// Keys that are only shown live in the action's text, so those items appear neither here nor in
// answersKey().
std::vector<QAction*> MenuBarController::actionsWithShortcuts() const
{
    std::vector<QAction*> out;
    for (const auto& [id, action] : actions_)
        if (!action->shortcut().isEmpty()) out.push_back(action);
    return out;
}

bool MenuBarController::answersKey(const QKeySequence& key) const
{
    for (const auto& [id, action] : actions_)
        if (!action->shortcut().isEmpty() && action->shortcut().matches(key) == QKeySequence::ExactMatch) return true;
    return false;
}

// Actions belong to the controller, not to a menu, so they survive every rebuild of the bars.
QAction* MenuBarController::actionFor(const MenuItem& item)
{
    if (QAction* existing = action(item.id)) return existing;
    auto* created = new QAction(this);
    created->setShortcutContext(Qt::ApplicationShortcut);
    // The handler keeps a copy of the id, because item lives in menus_, which the next refresh
    // replaces.
    const std::string id = item.id;
    connect(created, &QAction::triggered, this, [this, id] { trigger(id); });
    actions_.emplace(item.id, created);
    return created;
}

void MenuBarController::update(QAction& action, const MenuItem& item)
{
    QString text = menuText(item.title);
    QKeySequence key;
    if (item.shortcut) {
        // Qt draws text after a tab in the shortcut column without registering it. The key stays
        // empty, so setShortcut() below also drops a binding the action had before.
        if (item.shortcutShownOnly) text += '\t' + keySequenceFor(*item.shortcut).toString(QKeySequence::NativeText);
        else key = keySequenceFor(*item.shortcut);
    }
    if (action.text() != text) action.setText(text);
    if (action.shortcut() != key) action.setShortcut(key);
    action.setCheckable(item.kind == MenuItem::Kind::toggle);
    // setChecked() emits toggled, not triggered, so matching the mark to the model does not run
    // the item's action.
    if (action.isChecked() != item.checked) action.setChecked(item.checked);
    const bool enabled = item.enabled && item.kind != MenuItem::Kind::label;
    if (action.isEnabled() != enabled) action.setEnabled(enabled);
    action.setToolTip(QString::fromStdString(item.toolTip)); // unchanged text changes nothing
}

void MenuBarController::refresh()
{
    // Rebuilding a menu that is open would pull it from under the pointer.
    if (QApplication::activePopupWidget()) {
        // Tries again every 100 ms until no popup is open; until then the menus, keys and states
        // all stay as they were.
        QTimer::singleShot(100, this, [this] { scheduleRefresh(); });
        return;
    }
    menus_ = buildMenuBar(env_);

    std::map<std::string, bool> seen;
    std::function<void(const std::vector<MenuItem>&)> walk = [&](const std::vector<MenuItem>& items) {
        for (const auto& item : items) {
            if (item.isSeparator()) continue;
            if (item.kind == MenuItem::Kind::submenu) {
                walk(item.children);
                continue;
            }
            update(*actionFor(item), item);
            // Items with the same id share one action, and the last one walked decides its state.
            seen[item.id] = true;
        }
    };
    for (const auto& menu : menus_) walk(menu.items);
    // Items that are gone (a closed tab's entry) keep their action, inert.
    for (const auto& [id, action] : actions_)
        if (!seen.contains(id)) {
            action->setEnabled(false);
            // Frees the key for another item. If the id comes back, actionFor() finds this action
            // again, with its handler still connected.
            action->setShortcut({});
        }

    std::string structure;
    for (const auto& menu : menus_) {
        structure += menu.title + "{";
        describe(menu.items, structure);
        structure += "}";
    }
    if (structure != structure_) {
        structure_ = structure;
        for (const auto& attached : windows_)
            if (attached.window && attached.window->menuBar()) rebuildBar(*attached.window->menuBar());
    }
}

void MenuBarController::fill(QMenu& menu, const std::vector<MenuItem>& items)
{
    for (const auto& item : items) {
        if (item.isSeparator()) {
            menu.addSeparator();
        } else if (item.kind == MenuItem::Kind::submenu) {
            QMenu* sub = menu.addMenu(menuText(item.title));
            sub->setEnabled(item.enabled);
            sub->setToolTipsVisible(true);
            fill(*sub, item.children);
        } else {
            menu.addAction(actionFor(item));
        }
    }
}

void MenuBarController::rebuildBar(QMenuBar& bar)
{
    // The bar's own menus go; the shared actions stay.
    const auto old = bar.findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    bar.clear();
    // clear() only takes the entries off the bar. The QMenu objects are its children and would
    // pile up with each rebuild; deleting them deletes their submenus too.
    qDeleteAll(old);
    for (const auto& menu : menus_) {
        QMenu* top = bar.addMenu(menuText(menu.title));
        top->setToolTipsVisible(true);
        fill(*top, menu.items);
    }
}

// Looks the id up in the current models, so an item that was removed or disabled since it was
// drawn does nothing.
void MenuBarController::trigger(const std::string& id)
{
    const MenuItem* item = findMenuItem(menus_, id);
    if (!item || !item->enabled || !item->action) return;
    auto action = item->action; // the menus may be rebuilt while it runs
    action();
    scheduleRefresh();
}

} // namespace ferno
