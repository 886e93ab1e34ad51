#include "commands/ExportDialogRun.h"

#include "commands/ExportCommands.h"
#include "editor/EditorSession.h"
#include "export/ExportDialogModel.h"
#include "export/RepeatLastExport.h"
#include "settings/AppSettings.h"

namespace ferno {

std::string safeExportName(const std::string& typed)
{
    std::string name;
    name.reserve(typed.size());
    for (char c : typed)
        if (c != '/' && c != '\\' && c != '\0') name += c;
    for (auto at = name.find(".."); at != std::string::npos; at = name.find("..")) name.erase(at, 2);
    const auto first = name.find_first_not_of(" \t");
    if (first == std::string::npos) return "export";
    name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
    return name.empty() ? "export" : name;
}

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
    case ExportMode::spriteSheet:
        request.title = "Export Sprite Sheet";
        request.proposedName = name + "_sheet.png";
        request.extensions = {"png"};
        break;
    case ExportMode::currentFrame:
    case ExportMode::animation:
        request.title = model.mode() == ExportMode::animation ? "Export Animation" : "Export Frame";
        request.proposedName = name + "." + extension;
        request.extensions = {extension};
        if (model.format() == ExportFormat::jpeg) request.extensions.push_back("jpeg");
        break;
    }
    request.kind = FilePanelRequest::Kind::save;
    return request;
}

bool runExportDialog(EditorSession& session, const ExportDialogModel& model, ExportDialogRunPorts ports)
{
    if (!ports.panel) return false;
    const auto chosen = ports.panel->run(exportDialogPanelRequest(model));
    if (!chosen) return false;
    const ExportRequest request = model.request(*chosen);
    auto failed = ports.failed;
    auto succeeded = ports.succeeded;
    startExportJob(
        session, request,
        [failed](const std::string& message) {
            if (failed) failed(message);
        },
        [request, succeeded](EditorSession& done) {
            RepeatLastExport::noteWritten(request.destination);
            // Repeat Last Export makes a frame or animation export again.
            if (request.mode == ExportMode::currentFrame || request.mode == ExportMode::animation)
                if (AppSettings* settings = done.services().settings)
                    RepeatLastExport::store(settings->store(), RepeatLastExport::recordOf(request));
            if (succeeded) succeeded();
        });
    if (ports.started) ports.started();
    return true;
}

} // namespace ferno
