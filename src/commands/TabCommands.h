#pragma once

// The window's tab commands, received by the focused document's session and
// carried out on its window's tabs: "createNewTab" adds a tab with a new
// document; "closeTabWithSaveCheck" closes the tab it names (object: the tab
// id) after the unsaved-changes check, in the window that holds the tab only.

#include "documents/DocumentCloseFlow.h"

#include <functional>
#include <memory>

namespace ferno {

class CommandRoutes;
class DocumentState;
class EditorSession;
class Uuid;

struct TabCommandPorts {
    // Asks for the document of a new tab (the new-canvas sheet), which is
    // handed to `deliver` when there is one, perhaps later; none, or no
    // call: no tab opens.
    using Deliver = std::function<void(std::shared_ptr<DocumentState>)>;
    std::function<void(Deliver deliver)> newDocument;
    // Opens the new tab in the session's window itself (the window's "Home"
    // tab); when set, `newDocument` is not asked.
    std::function<void(EditorSession&)> newTab;
    // Closes the tab in the session's window itself; when set, it stands in
    // for the plain close after the check.
    std::function<void(EditorSession&, const Uuid& tabID)> closeTab;
    // The unsaved-changes questions, asked over the session's window.
    std::function<CloseQuestions(EditorSession&)> closeQuestions;
};

void registerTabCommands(CommandRoutes& routes, TabCommandPorts ports);

} // namespace ferno
