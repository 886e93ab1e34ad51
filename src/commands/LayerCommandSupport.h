#pragma once

// What the layer commands share: the change notice they post after an edit
// and after each undo and redo (the canvases rebuild their layer stacks from
// it), and the question the delete command asks.

#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"

#include <functional>
#include <string>

namespace ferno {

class EditorSession;

// Asks the user a yes-or-no question over the session's window and runs
// `confirmed` on "Yes" (never on "No"). The program shows the window's
// confirmation card; tests answer at once.
using ConfirmQuestion
    = std::function<void(EditorSession& session, std::string question, std::function<void()> confirmed)>;

inline void announceLayers(const CommandFrame& frame)
{
    frame.announce(aspect::layers);
}

} // namespace ferno
