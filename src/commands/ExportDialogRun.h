#pragma once

// The Export dialog's confirm: the file (or folder) asked for under the
// name the dialog proposes, then the export of the dialog's settings as a
// cancellable job; a frame or animation export that wrote its file is
// remembered for Repeat Last Export.

#include "shell/FilePorts.h"

#include <functional>
#include <string>

namespace ferno {

class EditorSession;
class ExportDialogModel;

// The typed name as a file name that stays in the chosen folder: path
// separators and ".." taken out, surrounding spaces trimmed; "export" when
// nothing is left.
std::string safeExportName(const std::string& typed);

// The panel the mode asks with: a save panel proposing the name and the
// format's extension (the sheet's "NAME_sheet.png"), or a folder panel for
// the frames.
FilePanelRequest exportDialogPanelRequest(const ExportDialogModel& model);

struct ExportDialogRunPorts {
    FilePanel* panel = nullptr;
    // After the job has started.
    std::function<void()> started;
    // The export wrote its files.
    std::function<void()> succeeded;
    // The message of an export that failed.
    std::function<void(const std::string&)> failed;
};

// False when the panel was cancelled (nothing started).
bool runExportDialog(EditorSession& session, const ExportDialogModel& model, ExportDialogRunPorts ports);

} // namespace ferno
