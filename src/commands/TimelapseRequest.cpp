#include "commands/TimelapseRequest.h"

#include "documents/DialogState.h"
#include "documents/DocumentState.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "export/TimelapseExport.h"
#include "history/HistoryManager.h"


namespace ferno {

void exportTimelapse(EditorSession& session, TimelapseExport* recorder, const InformAlert& inform,
    const std::function<void(EditorSession&)>& present)
{
    if (!recorder || !recorder->hasFrames()) {
        HistoryManager& history = session.history();
        bool captured = history.entryCount() > 0;
        if (recorder && captured) {
            std::weak_ptr<EditorSession> weak = session.weak_from_this();
            recorder->rebuildFromHistory(history, [weak] {
                auto live = weak.lock();
                return live ? CommandFrame(*live).artwork() : Artwork {};
            });
            captured = recorder->hasFrames();
        }
        if (!captured) {
            static const std::string message = "No History";
            static const std::string informative = "Do some edits first, then try again.";
            if (inform)
                inform(message, informative);
            else
                CommandFrame(session).warn(message);
            return;
        }
    }
    if (present)
        present(session);
    else
        session.dialogs().showTimelapseExportDialog.set(true);
}

HistoryMoveCaption historyMoveCaption(const std::vector<HistoryEntry>& entries, std::int64_t from, std::int64_t to)
{
    if (from == to) return {"History", "doc"};
    return timelapseCaption(entries, from, to);
}

} // namespace ferno
