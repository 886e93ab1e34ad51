#pragma once

// The export commands' receiver: "showExportDialog" asks for a file (a
// folder for the frames) and exports the document with the export
// defaults, as a cancellable job on a copy of the document.

#include "documents/DialogState.h"

#include <functional>
#include <string>

namespace ferno {

class CommandRoutes;
class EditorSession;
class FilePanel;

struct ExportCommandPorts {
    FilePanel* panel = nullptr;
    // Tells the user why an export wrote nothing.
    std::function<void(const std::string& message)> showError;
};

// Asks for the destination of the mode's export and starts it. False when
// the panel was cancelled or the document has nothing to export.
bool exportWithDefaults(EditorSession& session, ExportMode mode, const ExportCommandPorts& ports);

void registerExportCommands(CommandRoutes& routes, ExportCommandPorts ports);

} // namespace ferno
