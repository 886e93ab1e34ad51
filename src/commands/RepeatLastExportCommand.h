#pragma once

// "repeatLastExport": makes the last export again on the focused document,
// with its settings and onto its file, without a dialog. It runs as a
// cancellable job on a copy of the document; the file is written whole, so
// a failure leaves the old file as it was and is told in a toast.

namespace ferno {

class CommandRoutes;
class EditorSession;

// False when there is nothing to replay: no record, a record that does not
// decode, or a mode and format that are not replayed. Those end silently.
bool repeatLastExport(EditorSession& session);

void receiveRepeatLastExport(CommandRoutes& routes);

} // namespace ferno
