#pragma once

// One document window: its tabs, its focused document, the editor session
// of the document it shows and that document's canvas, in the window's
// layout. One document per window until windows hold tabs.

#include "base/Signal.h"
#include "shell/FocusTracker.h"

#include <functional>
#include <memory>

namespace ferno {

class CursorState;
class DocumentStateRegistry;
class EditorSession;
class FocusHolder;
class MainWindow;
class SessionCanvas;
class TabManager;

class DocumentWindow {
public:
    DocumentWindow(WindowId id, std::shared_ptr<EditorSession> session, DocumentStateRegistry& registry);
    ~DocumentWindow();
    DocumentWindow(const DocumentWindow&) = delete;
    DocumentWindow& operator=(const DocumentWindow&) = delete;

    WindowId id() const { return id_; }
    MainWindow& window() const { return *window_; }
    // The session of the document the window shows.
    EditorSession& session() const { return *session_; }
    const std::shared_ptr<EditorSession>& sessionPtr() const { return session_; }
    SessionCanvas& canvas() const { return *canvas_; }
    TabManager& tabs() const { return *tabs_; }
    FocusHolder& focus() const { return *focus_; }
    CursorState& cursor() const { return *cursor_; }

    // The title names the document and marks unsaved changes.
    void updateTitle();

    // The focused document changed (a pane took the focus).
    Signal<> focusChanged;

private:
    WindowId id_;
    std::shared_ptr<EditorSession> session_;
    std::unique_ptr<TabManager> tabs_;
    std::unique_ptr<FocusHolder> focus_;
    std::unique_ptr<CursorState> cursor_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<SessionCanvas> canvas_;
    std::vector<ScopedConnection> connections_;
};

} // namespace ferno
