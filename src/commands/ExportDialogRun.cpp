#include "commands/ExportDialogRun.h"

#include "commands/ExportCommands.h"
#include "documents/DialogState.h"
#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "export/ExportDialogModel.h"
#include "export/ExportRequest.h"
#include "export/RepeatLastExport.h"
#include "settings/AppSettings.h"

namespace ferno {

FilePanelRequest exportDialogPanelRequest(const ExportDialogModel& model)
{
    FilePanelRequest request;
    const std::string name = safeExportName(model.exportName());
    const std::string extension(fileExtension(model.format()));
    switch (model.mode()) {
    case ExportMode::frameSequence:
        request.kind = FilePanelRequest::Kind::chooseFolder;
        request.title = "Export Frames";
        request.prompt = "Export Here";
        return request;
    case ExportMode::spriteSheet: {
        request.title = "Export Sprite Sheet";
        request.extensions = {"png"};
        // The name typed as the save panel would write it, then the sheet's mark.
        const std::filesystem::path saved(savedFileName(request, name));
        request.proposedName = saved.stem().string() + "_sheet.png";
        break;
    }
    case ExportMode::currentFrame:
    case ExportMode::animation:
        request.title = model.mode() == ExportMode::animation ? "Export Animation" : "Export Frame";
        request.extensions = {extension};
        if (model.format() == ExportFormat::jpeg) request.extensions.push_back("jpeg");
        // One rule for the name typed here and in the save panel ("b.mp4"
        // under PNG is b.png either way).
        request.proposedName = savedFileName(request, name);
        break;
    }
    request.kind = FilePanelRequest::Kind::save;
    return request;
}

bool runExportDialog(EditorSession& session, const ExportDialogModel& model, ExportDialogRunPorts ports)
{
    if (!ports.panel) return false;
    // A range wholly past the frames has nothing to write: no folder is asked for.
    const ExportRequest planned = model.request({});
    if (planned.sequence && !sequenceFrames(*planned.sequence, model.frameCount())) return false;
    FilePanelRequest asked = exportDialogPanelRequest(model);
    // The panel opens where this document last exported to, else where it is saved.
    DialogState& dialogs = session.dialogs();
    asked.folder = dialogs.exportFolder();
    if (asked.folder.empty()) asked.folder = session.document().proposedSaveFile({}).parent_path();
    const auto chosen = ports.panel->run(asked);
    if (!chosen) return false;
    dialogs.exportFolder.set(asked.kind == FilePanelRequest::Kind::chooseFolder ? *chosen : chosen->parent_path());
    const ExportRequest request = model.request(*chosen);
    const DialogState::ExportChoice choice = model.choice();
    auto failed = ports.failed;
    auto succeeded = ports.succeeded;
    auto ended = ports.ended;
    if (ports.started) ports.started();
    startExportJob(
        session, request,
        [failed](const std::string& message) {
            if (failed) failed(message);
        },
        [request, choice, succeeded](EditorSession& done) {
            RepeatLastExport::noteWritten(request.destination);
            // The document's next Export dialog in this mode starts here, and
            // a plain Export... opens on this mode.
            auto choices = done.dialogs().exportChoices();
            choices[request.mode] = choice;
            done.dialogs().exportChoices.set(std::move(choices));
            done.dialogs().lastExportMode.set(request.mode);
            // Repeat Last Export makes a frame or animation export again.
            if (request.mode == ExportMode::currentFrame || request.mode == ExportMode::animation)
                if (AppSettings* settings = done.services().settings)
                    RepeatLastExport::store(settings->store(), RepeatLastExport::recordOf(request));
            if (succeeded) succeeded();
        },
        [ended](EditorSession&) {
            if (ended) ended();
        });
    return true;
}

} // namespace ferno
