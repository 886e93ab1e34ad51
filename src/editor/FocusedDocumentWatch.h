#pragma once

// Follows the focused document of a window for views that show a few facts
// of it (the bars under the canvas): tells when the focus moves to another
// session and when that session's document may have changed (any edit, a
// load, a colour-mode conversion, a live canvas commit). Holds the focused
// session while it watches it. Main thread only.

#include "base/Signal.h"

#include <memory>
#include <vector>

namespace ferno {

class EditorSession;
class FocusHolder;

class FocusedDocumentWatch {
public:
    explicit FocusedDocumentWatch(FocusHolder& focus);
    ~FocusedDocumentWatch();
    FocusedDocumentWatch(const FocusedDocumentWatch&) = delete;
    FocusedDocumentWatch& operator=(const FocusedDocumentWatch&) = delete;

    // None while the window has no focused document.
    EditorSession* session() const { return session_.get(); }

    Signal<> sessionChanged;
    Signal<> documentChanged;

private:
    void follow(std::shared_ptr<EditorSession> session);

    std::shared_ptr<EditorSession> session_;
    std::vector<ScopedConnection> watches_;
    ScopedConnection focusWatch_;
};

} // namespace ferno
