#include "commands/RepeatLastExportCommand.h"

#include "commands/ExportCommands.h"
#include "documents/CommandNames.h"
#include "documents/DocumentState.h"
#include "editor/CommandRoutes.h"
#include "editor/EditorSession.h"
#include "export/RepeatLastExport.h"
#include "kit/ToastCenter.h"
#include "settings/AppSettings.h"

namespace ferno {

bool repeatLastExport(EditorSession& session)
{
    AppSettings* settings = session.services().settings;
    if (!settings) return false;
    const auto record = RepeatLastExport::load(settings->store());
    if (!record) return false;
    const auto request = RepeatLastExport::replayRequest(*record);
    if (!request) return false;
    const std::string name = request->destination.filename().string();
    startExportJob(session, *request,
        [toasts = session.services().toasts, name](const std::string& message) {
            if (toasts) toasts->showMessage("“" + name + "” was not exported again. " + message);
        },
        {});
    return true;
}

void receiveRepeatLastExport(CommandRoutes& routes)
{
    routes.receive(command::repeatLastExport, [](EditorSession& session, const Notification&) {
        // One export of a document at a time.
        if (session.document().currentOperation()) return;
        repeatLastExport(session);
    });
}

} // namespace ferno
