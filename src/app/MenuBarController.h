#pragma once

#include "shell/FocusTracker.h"
#include "shell/MenuModel.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <string>
#include <vector>

class QAction;
class QKeySequence;
class QMainWindow;
class QMenu;
class QMenuBar;

namespace ferno {

// Builds each document window's menu bar from the shell's menu models. One
// QAction per menu item id is shared by every window's menu bar, with an
// application-wide shortcut, so a key works while a floating panel is
// active and no key is registered twice. Titles, enabled states, check marks
// and keys are recomputed (coalesced) whenever the focus, the bindings or
// anything the menus read changes, so a disabled item never takes its key.
class MenuBarController : public QObject {
    Q_OBJECT
public:
    MenuBarController(const MenuEnvironment& env, QObject* parent = nullptr);
    ~MenuBarController() override;

    // Gives the window a menu bar of its own and follows its activation.
    void attach(QMainWindow& window, WindowId id);
    void detach(WindowId id);

    // Recomputes at once (tests, and the coalesced refresh).
    void refresh();
    // Asks for a refresh soon; many requests make one.
    void scheduleRefresh();

    // The shared action of a menu item (null when no such item).
    QAction* action(const std::string& id) const;
    const std::vector<Menu>& menus() const { return menus_; }

    // The attached windows, in the order they were attached, with their
    // titles (the document's name; "Ferno" on a home screen).
    std::vector<MenuEnvironment::OpenWindow> openWindows() const;
    // Brings an attached window to the front and gives it the focus.
    void raise(WindowId id);

    // Every action that currently answers a key.
    std::vector<QAction*> actionsWithShortcuts() const;
    // Whether one of them answers this key.
    bool answersKey(const QKeySequence& key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* actionFor(const MenuItem& item);
    void update(QAction& action, const MenuItem& item);
    void fill(QMenu& menu, const std::vector<MenuItem>& items);
    void rebuildBar(QMenuBar& bar);
    void trigger(const std::string& id);

    const MenuEnvironment& env_;
    std::vector<Menu> menus_;
    std::map<std::string, QAction*> actions_;
    // The menu structure (ids in order); bars are rebuilt only when it changes.
    std::string structure_;
    struct Attached {
        QPointer<QMainWindow> window;
        WindowId id;
    };
    std::vector<Attached> windows_;
    bool refreshPending_ = false;
    std::vector<ScopedConnection> connections_;
};

} // namespace ferno
