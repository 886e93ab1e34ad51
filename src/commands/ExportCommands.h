#pragma once

// The export commands' receiver: "showExportDialog" opens the Export
// dialog on the mode it names; exportWithDefaults asks for a file (a folder
// for the frames) and exports the document with the export defaults, as a
// cancellable job on a copy of the document.

#include "documents/DialogState.h"

#include <filesystem>
#include <functional>
#include <string>

namespace ferno {

class CommandRoutes;
class EditorSession;
class FilePanel;
struct ExportRequest;

struct ExportCommandPorts {
    FilePanel* panel = nullptr;
    // Tells the user why an export wrote nothing.
    std::function<void(const std::string& message)> showError;
    // Asks before Repeat Last Export replaces a file this run did not write.
    std::function<bool(const std::string& message, const std::string& informative)> confirmReplace;
};

// Asks for the destination of the mode's export and starts it. False when
// the panel was cancelled or the document has nothing to export.
bool exportWithDefaults(EditorSession& session, ExportMode mode, const ExportCommandPorts& ports);

// Runs the export as a cancellable job on a copy of the document as it is
// now (at once where the session has no worker). Back on the main thread,
// `failed` gets the message of an export that threw, `succeeded` follows
// one that wrote its file, and what the export noticed on the way goes to
// the session's toasts.
// `ended` follows every end, a cancel included.
void startExportJob(EditorSession& session, const ExportRequest& request,
    std::function<void(const std::string& message)> failed, std::function<void(EditorSession&)> succeeded,
    std::function<void(EditorSession&)> ended = {});

// Also receives "repeatLastExport" (see RepeatLastExportCommand.h).
// Writes every frame as frame_NNNN.png into the folder as a cancellable job
// on a copy of the document (at once where the session has no worker);
// `failed` gets one message listing the frames that could not be written.
void startExportAllFramesJob(EditorSession& session, const std::filesystem::path& folder,
    std::function<void(const std::string& message)> failed);

void registerExportCommands(CommandRoutes& routes, ExportCommandPorts ports);

} // namespace ferno
