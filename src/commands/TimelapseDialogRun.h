#pragma once

// The Export Timelapse dialog's confirm: the destination panel by format,
// then one export over a snapshot of the recording on the editor's worker.
// The recorder's counters move on the main thread, so the dialog's progress
// card shows frames done and time left; Cancel stops between pictures and
// leaves no partial GIF or movie.

#include <functional>
#include <string>

namespace ferno {

class EditorSession;
class TimelapseDialogModel;
class FilePanel;

struct TimelapseDialogRunPorts {
    FilePanel* panel = nullptr;
    // A written timelapse: the dialog closes.
    std::function<void()> finished;
};

// False when nothing started (no frames, a size the renderer refuses, a
// cancelled panel, an export already running).
bool runTimelapseDialogExport(EditorSession& session, TimelapseDialogModel& model, TimelapseDialogRunPorts ports);

} // namespace ferno
