#pragma once

// The editor session's own receivers in the command table: tool switches,
// frame steps, the dialog openers, panel focus and the timelapse switch.
// None edits the document's content; each acts on the focused session only.

namespace ferno {

class CommandRoutes;
class EditorSession;

void registerSessionReceivers(CommandRoutes& routes);

// The receivers, for tests and the key dispatch.
void frameForward(EditorSession& session);
void frameBackward(EditorSession& session);
void toggleTimelapse(EditorSession& session);

} // namespace ferno
