#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class QKeySequence;

namespace ferno {

class ShortcutManager;

// Sees every key press of the program before any shortcut or widget. While
// a dialog, sheet or popover holds the keyboard, the key is its own and runs
// no document command. Otherwise, in this order: the focused pane's Escape,
// the close key (Ctrl+W), then the key monitor of the shortcut manager. A key any of them takes is consumed: no
// menu shortcut fires and the focused widget never sees it. Other keys go on
// to the menu shortcuts and then to the focused widget.
class KeyRouter : public QObject {
    Q_OBJECT
public:
    KeyRouter(ShortcutManager& shortcuts, QObject* parent = nullptr);
    ~KeyRouter() override;

    // Returns true when the focused pane used the Escape key.
    void setPaneEscapeHandler(std::function<bool()> handler) { paneEscape_ = std::move(handler); }
    // Closes the active tab of the active window (with its unsaved-changes
    // check); without one, the active window is closed.
    void setCloseKeyHandler(std::function<void()> handler) { closeKey_ = std::move(handler); }

    // Whether a text is being typed on the focused canvas: then plain keys and
    // the text editing keys (Ctrl with A, Z, X, C, V or Return) go to the
    // canvas instead of the menus and the key monitor.
    void setTypingQuery(std::function<bool()> query) { typing_ = std::move(query); }

    // Whether a menu item answers the key: while a dialog, sheet or popover
    // holds the keyboard such keys are kept from the menus.
    void setMenuKeyQuery(std::function<bool(const QKeySequence&)> query) { menuKey_ = std::move(query); }

    // Whether the widget with the keyboard focus takes typed text.
    static bool textInputFocused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool route(QKeyEvent& event);

    ShortcutManager& shortcuts_;
    std::function<bool()> paneEscape_;
    std::function<void()> closeKey_;
    std::function<bool()> typing_;
    std::function<bool(const QKeySequence&)> menuKey_;
    // The key of a consumed override, whose press is eaten too.
    int swallowKey_ = 0;
};

} // namespace ferno
