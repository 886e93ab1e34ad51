#include "commands/ExportCommands.h"

#include "base/AtomicFile.h"
#include "commands/DocumentJob.h"
#include "documents/CommandNames.h"
#include "documents/DocumentState.h"
#include "editor/CommandRoutes.h"
#include "editor/EditorSession.h"
#include "export/ExportError.h"
#include "export/ExportRequest.h"
#include "shell/FilePorts.h"
#include "tools/ToolManager.h"

#include <memory>

namespace ferno {

namespace {

FilePanelRequest panelRequest(ExportMode mode, const DocumentState& document)
{
    FilePanelRequest request;
    switch (mode) {
    case ExportMode::frameSequence:
        request.kind = FilePanelRequest::Kind::chooseFolder;
        request.title = "Export Frames";
        request.prompt = "Export Here";
        return request;
    case ExportMode::currentFrame: request.title = "Export Frame"; break;
    case ExportMode::animation: request.title = "Export Animation"; break;
    case ExportMode::spriteSheet: request.title = "Export Sprite Sheet"; break;
    }
    request.kind = FilePanelRequest::Kind::save;
    request.extensions = exportExtensions(mode);
    const std::string suffix = mode == ExportMode::spriteSheet ? "_sheet." : ".";
    request.proposedName = document.displayName() + suffix + request.extensions.front();
    return request;
}

void tell(const ExportCommandPorts& ports, const std::string& message)
{
    if (ports.showError) ports.showError(message);
}

} // namespace

bool exportWithDefaults(EditorSession& session, ExportMode mode, const ExportCommandPorts& ports)
{
    if (!ports.panel) return false;
    DocumentState& document = session.document();
    const auto chosen = ports.panel->run(panelRequest(mode, document));
    if (!chosen) return false;
    const auto request = defaultExportRequest(mode, *chosen);
    if (!request) {
        tell(ports, "Ferno cannot export this as “" + chosen->filename().string() + "”: choose a file ending in ."
                + exportExtensions(mode).front() + ".");
        return false;
    }
    // Edits made while the export runs are not exported; a lifted
    // transform is put down first.
    session.toolManager().commitActiveTransform();
    const Artwork artwork = document.artwork().artwork;
    const int frame = int(artwork.activeFrameIndex);
    auto failure = std::make_shared<std::string>();
    const auto work = [artwork, frame, request = *request, failure](
                          const std::function<bool()>& isCancelled, const std::function<void(double)>& report) {
        try {
            return runExport(artwork, frame, request, ExportControl {report, isCancelled});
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
    const auto finish = [ports, failure](EditorSession&, bool) {
        if (!failure->empty()) tell(ports, *failure);
    };
    if (!session.services().tasks || !session.services().scheduler) {
        // Without a worker (previews, tests) the export runs at once.
        work([] { return false; }, [](double) {});
        finish(session, true);
        return true;
    }
    startDocumentJob(session, "Exporting…", work, finish);
    return true;
}

void registerExportCommands(CommandRoutes& routes, ExportCommandPorts ports)
{
    routes.receive(command::showExportDialog, [ports](EditorSession& session, const Notification& n) {
        // The mode names what the dialog opens on; none is the plain "Export...".
        const auto raw = n.info<std::string>("mode");
        const ExportMode mode = raw ? exportModeFromRawValue(*raw).value_or(ExportMode::currentFrame)
                                    : ExportMode::currentFrame;
        session.dialogs().exportInitialMode.set(mode);
        exportWithDefaults(session, mode, ports);
    });
}

} // namespace ferno
