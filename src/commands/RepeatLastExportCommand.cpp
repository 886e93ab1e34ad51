/*
 * Replays the stored export record on the session's document, going through a row of checks that
 * can each end it before a job starts. The record is loaded and made into a request, its
 * destination is matched against the format, and an existing file is asked about unless this run
 * wrote it. A finished job notes its destination, so the next repeat in the same run skips that
 * question.
 */
#include "commands/RepeatLastExportCommand.h"

#include "commands/ExportCommands.h"
#include "documents/CommandNames.h"
#include "documents/DocumentState.h"
#include "editor/CommandRoutes.h"
#include "editor/EditorSession.h"
#include "export/RepeatLastExport.h"
#include "kit/ToastCenter.h"
#include "settings/AppSettings.h"

#include <filesystem>
#include <system_error>

namespace ferno {

bool repeatLastExport(EditorSession& session, const ConfirmReplace& confirm)
{
    AppSettings* settings = session.services().settings;
    if (!settings) return false;
    const auto record = RepeatLastExport::load(settings->store());
    if (!record) return false;
    const auto request = RepeatLastExport::replayRequest(*record);
    if (!request) return false;
    ToastCenter* toasts = session.services().toasts;
    const std::string name = request->destination.filename().string();
    // Comes before the question about replacing, so the user is never asked about a file that
    // would be refused anyway.
    if (exportFormatForPath(request->mode, request->destination) != request->format) {
        // Never write one format's bytes into a file of another kind (an
        // artwork named as a PNG frame's destination): the record goes.
        settings->store().remove(RepeatLastExport::recordKey);
        if (toasts)
            toasts->showMessage("The last export can't be repeated: “" + name + "” is not a "
                + record->format + " file. Export again to choose the file.");
        return false;
    }
    std::error_code error;
    if (std::filesystem::exists(request->destination, error) && !RepeatLastExport::wroteThisRun(request->destination)) {
        const bool replace = confirm
            && confirm("Replace “" + name + "”?",
                "Ferno has not written this file since it started. Repeating the last export replaces it with "
                "the current document.");
        if (!replace) return false;
    }
    // Copied for the callback below, which may run after this function and its request are gone.
    const std::filesystem::path destination = request->destination;
    startExportJob(session, *request,
        [toasts, name](const std::string& message) {
            // The toast centre is held by plain pointer, so it must outlive the job.
            if (toasts) toasts->showMessage("“" + name + "” was not exported again. " + message);
        },
        [destination](EditorSession&) { RepeatLastExport::noteWritten(destination); });
    // Means the job was started; a later failure is told only through the toast.
    return true;
}

void receiveRepeatLastExport(CommandRoutes& routes, ConfirmReplace confirm)
{
    routes.receive(command::repeatLastExport, [confirm = std::move(confirm)](EditorSession& session, const Notification&) {
        // One export of a document at a time.
        if (session.document().currentOperation()) return;
        repeatLastExport(session, confirm);
    });
}

} // namespace ferno
