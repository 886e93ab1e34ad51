/*
 * Runs exports, from choosing a destination to reporting the outcome. Both job starters follow one
 * pattern: they put down a lifted transform, copy the artwork, and build a work closure that fills
 * shared results and a finish closure that reads them. With task and scheduler services the pair
 * goes to startDocumentJob; otherwise both run in place before the call returns. Failures reach
 * the user as message text through callbacks, since the work closures catch exceptions and turn
 * them into strings.
 */
#include "commands/ExportCommands.h"

#include "base/AtomicFile.h"
#include "commands/DocumentJob.h"
#include "commands/RepeatLastExportCommand.h"
#include "documents/CommandNames.h"
#include "documents/DocumentState.h"
#include "editor/CommandRoutes.h"
#include "editor/EditorSession.h"
#include "export/ExportError.h"
#include "export/ExportRequest.h"
#include "export/RepeatLastExport.h"
#include "kit/ToastCenter.h"
#include "settings/AppSettings.h"
#include "shell/FilePorts.h"
#include "shell/FileTransfers.h"
#include "tools/ToolManager.h"

#include <memory>

namespace ferno {

namespace {

FilePanelRequest panelRequest(ExportMode mode, const DocumentState& document)
{
    FilePanelRequest request;
    switch (mode) {
    // A folder needs no extensions or proposed name, so this case returns before they are filled
    // in.
    case ExportMode::frameSequence:
        request.kind = FilePanelRequest::Kind::chooseFolder;
        request.title = "Export Frames";
        request.prompt = "Export Here";
        return request;
    case ExportMode::currentFrame:
        request.title = "Export Frame";
        break;
    case ExportMode::animation:
        request.title = "Export Animation";
        break;
    case ExportMode::spriteSheet:
        request.title = "Export Sprite Sheet";
        break;
    }
    request.kind = FilePanelRequest::Kind::save;
    request.extensions = exportExtensions(mode);
    const std::string suffix = mode == ExportMode::spriteSheet ? "_sheet." : ".";
    // For a document shown as Walk whose first extension is png, a sprite sheet proposes
    // Walk_sheet.png and the other modes Walk.png. The extension list must not be empty, as its
    // front is read.
    request.proposedName = document.displayName() + suffix + request.extensions.front();
    return request;
}

void tell(const ExportCommandPorts& ports, const std::string& message)
{
    if (ports.showError) ports.showError(message);
}

} // namespace

// True means the export was started, not that it succeeded; a later failure arrives through the
// ports. False means there was no panel, nothing was chosen, or the chosen path gave no request
// for this mode.
bool exportWithDefaults(EditorSession& session, ExportMode mode, const ExportCommandPorts& ports)
{
    if (!ports.panel) return false;
    DocumentState& document = session.document();
    const auto chosen = ports.panel->run(panelRequest(mode, document));
    if (!chosen) return false;
    const auto request = defaultExportRequest(mode, *chosen);
    if (!request) {
        tell(ports,
            "Ferno cannot export this as “" + chosen->filename().string() + "”: choose a file ending in ."
                + exportExtensions(mode).front() + ".");
        return false;
    }
    // The callbacks below capture this copy by value because they can run after this function has
    // returned.
    const ExportRequest chosenRequest = *request;
    startExportJob(
        session, chosenRequest, [ports](const std::string& message) { tell(ports, message); },
        [chosenRequest](EditorSession& done) {
            RepeatLastExport::noteWritten(chosenRequest.destination);
            // Repeat Last Export makes this export again.
            if (chosenRequest.mode != ExportMode::currentFrame && chosenRequest.mode != ExportMode::animation) return;
            // Only single frames and animations get this far; sheets and frame sequences returned
            // above without storing a record. Without settings nothing is stored either.
            if (AppSettings* settings = done.services().settings)
                RepeatLastExport::store(settings->store(), RepeatLastExport::recordOf(chosenRequest));
        });
    return true;
}

// At most one of failed and succeeded is called, then ended in either case. Any of the three may
// be empty.
void startExportJob(EditorSession& session, const ExportRequest& request,
    std::function<void(const std::string& message)> failed, std::function<void(EditorSession&)> succeeded,
    std::function<void(EditorSession&)> ended)
{
    // Edits made while the export runs are not exported; a lifted
    // transform is put down first.
    session.toolManager().commitActiveTransform();
    // Taken after the commit, so the copy includes the transform's result, and the active frame
    // index comes from the same copy.
    const Artwork artwork = session.document().artwork().artwork;
    const int frame = int(artwork.activeFrameIndex);
    // The work and finish closures are separate objects, so they share these results through
    // pointers. An empty failure text stands for no failure.
    auto failure = std::make_shared<std::string>();
    auto notices = std::make_shared<std::vector<std::string>>();
    auto wrote = std::make_shared<bool>(false);
    const auto work = [artwork, frame, request, failure, notices, wrote](
                          const std::function<bool()>& isCancelled, const std::function<void(double)>& report) {
        try {
            // Notices are only collected during the work; finish shows them as toasts, and drops
            // them if the export failed.
            const auto notice = [notices](const std::string& n) { notices->push_back(n); };
            *wrote = runExport(artwork, frame, request, ExportControl {report, isCancelled, notice});
            // An export that made nothing, uncancelled, is told, not silent.
            if (!*wrote && !isCancelled())
                *failure = "The export made nothing to write: the artwork has no frames "
                           "in the chosen range, or its pictures could not be encoded.";
            return *wrote;
        } catch (const ExportError& e) {
            *failure = e.what();
        } catch (const FileWriteError& e) {
            *failure = std::string("The export could not be written: ") + e.what();
        } catch (const std::bad_alloc&) {
            *failure = "There is not enough memory for this export.";
        } catch (const std::exception& e) {
            // Nothing may escape the worker's thread.
            *failure = std::string("The export failed: ") + e.what();
        }
        return false;
    };
    // The outcome is read from the shared results and the bool is ignored. A cancelled export that
    // wrote nothing and threw nothing has no failure text and wrote is false, so neither failed
    // nor succeeded is called, only ended.
    const auto finish = [failed = std::move(failed), succeeded = std::move(succeeded), ended = std::move(ended),
                            failure, notices, wrote](EditorSession& done, bool) {
        if (!failure->empty()) {
            if (failed) failed(*failure);
        } else {
            if (ToastCenter* toasts = done.services().toasts)
                for (const std::string& n : *notices) toasts->showMessage(n);
            if (*wrote && succeeded) succeeded(done);
        }
        if (ended) ended(done);
    };
    if (!session.services().tasks || !session.services().scheduler) {
        // Without a worker (previews, tests) the export runs at once.
        work([] { return false; }, [](double) {});
        finish(session, true);
        return;
    }
    startDocumentJob(session, "Exporting…", work, finish);
}

void startExportAllFramesJob(
    EditorSession& session, const std::filesystem::path& folder, std::function<void(const std::string& message)> failed)
{
    session.toolManager().commitActiveTransform();
    // Edits made while the frames are written are not exported.
    const Artwork artwork = session.document().artwork().artwork;
    // With no frames, no job starts and failed is not called.
    if (artwork.frames.empty()) return;
    auto result = std::make_shared<FrameExportResult>();
    const auto work = [artwork, folder, result](
                          const std::function<bool()>& isCancelled, const std::function<void(double)>& report) {
        try {
            *result = exportAllFrames(artwork, folder, isCancelled, report);
        } catch (const std::bad_alloc&) {
            // If exportAllFrames throws, its result is never assigned, so this line is the only
            // failure reported.
            result->failures.push_back("There is not enough memory to export the frames.");
        } catch (const std::exception& e) {
            // Nothing may escape the worker's thread.
            result->failures.push_back(e.what());
        }
        // Frames that failed do not make this false; only cancelling does. finish reports the
        // failures from the shared result.
        return !result->cancelled;
    };
    const auto finish = [failed = std::move(failed), result](EditorSession&, bool) {
        // One message covers all failures, each on its own line under the heading: two failures
        // make three lines. They are told even after a cancel.
        if (result->failures.empty() || !failed) return;
        std::string message = "Some frames could not be exported:";
        for (const auto& line : result->failures) message += "\n" + line;
        failed(message);
    };
    if (!session.services().tasks || !session.services().scheduler) {
        work([] { return false; }, [](double) {});
        finish(session, true);
        return;
    }
    startDocumentJob(session, "Exporting Frames…", work, finish);
}

// The handlers keep their own copies of the ports, so the caller's object need not outlive this
// call.
void registerExportCommands(CommandRoutes& routes, ExportCommandPorts ports)
{
    routes.receive(command::exportAllFrames, [ports](EditorSession& session, const Notification& n) {
        const auto folder = n.info<std::string>("folder");
        // A notification without a folder, or with an empty one, is ignored without a message.
        if (!folder || folder->empty()) return;
        startExportAllFramesJob(
            session, std::filesystem::path(*folder), [ports](const std::string& message) { tell(ports, message); });
    });
    routes.receive(command::showExportDialog, [ports](EditorSession& session, const Notification& n) {
        // The mode names what the dialog opens on; none is the plain
        // "Export...", which opens on the document's last export (its mode,
        // then that mode's format, name and scale), else on the frame.
        const auto raw = n.info<std::string>("mode");
        // A mode that is given but not recognised falls back to the current frame, not to the last
        // export; the last export mode is consulted only when no mode was sent.
        const ExportMode mode = raw ? exportModeFromRawValue(*raw).value_or(ExportMode::currentFrame)
                                    : session.dialogs().lastExportMode().value_or(ExportMode::currentFrame);
        // The Export dialog opens on the mode; its confirm exports.
        session.dialogs().exportInitialMode.set(mode);
        // Set after the mode, so whatever reacts to this flag already finds the mode in place.
        session.dialogs().showExportDialog.set(true);
    });
    receiveRepeatLastExport(routes, ports.confirmReplace);
}

} // namespace ferno
