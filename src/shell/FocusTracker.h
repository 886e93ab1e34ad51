#pragma once

#include "base/Signal.h"
#include "base/Uuid.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ferno {

class ShellDocument;
class TabManager;

using WindowId = std::uint64_t;

// Follows which document window is active and which document its focused
// pane shows, so that menus and shortcuts address that document only. A
// floating panel that becomes active leaves the focus where it was; the
// settings window (or any other non-document window) clears it.
class FocusTracker {
public:
    // Document windows, in the order they were opened.
    void addWindow(WindowId window);
    void removeWindow(WindowId window);
    const std::vector<WindowId>& windows() const { return order_; }

    // A document window became the active window.
    void activateWindow(WindowId window);
    // A window that is not a document window (and not a floating panel of
    // one) became active: nothing is focused.
    void activateOtherWindow();

    // The document shown by the window's focused pane (null: home screen).
    void setFocusedDocument(WindowId window, ShellDocument* document);
    ShellDocument* documentOf(WindowId window) const;

    std::optional<WindowId> activeWindow() const { return active_; }
    // The focused document of the active window, if any.
    ShellDocument* focusedDocument() const;
    std::optional<Uuid> focusedDocumentId() const;

    // The tabs of a document window (the Window and View menus list and
    // split them).
    void setTabManager(WindowId window, TabManager* tabs);
    // The active window's tabs, if it is a document window that has them.
    TabManager* focusedTabManager() const;

    // Something the menus read changed (focus, or a state they show).
    Signal<> changed;

private:
    struct Entry {
        WindowId window;
        ShellDocument* document;
        TabManager* tabs = nullptr;
    };
    Entry* find(WindowId window);
    const Entry* find(WindowId window) const;

    std::vector<WindowId> order_;
    std::vector<Entry> entries_;
    std::optional<WindowId> active_;
};

} // namespace ferno
