/*
 * Runs one timelapse export for the dialog: it checks that an export may start, asks for a
 * destination, takes a snapshot and writes it. With both a worker and a scheduler the writing
 * happens on the worker and the result is posted back; otherwise everything runs before the
 * function returns. The work closure reads the snapshot and copied settings, and the land closure
 * then clears the export state on recorder and model. A shared atomic flag carries a cancel
 * request to the writer.
 */
#include "commands/TimelapseDialogRun.h"

#include "base/Scheduler.h"
#include "commands/TimelapseExportCommand.h"
#include "editor/EditorSession.h"
#include "export/TimelapseDialogModel.h"
#include "export/TimelapseRecorder.h"
#include "history/BackgroundWorker.h"
#include "shell/FilePorts.h"

#include <cmath>
#include <memory>
#include <system_error>

namespace ferno {

bool runTimelapseDialogExport(EditorSession& session, TimelapseDialogModel& model, TimelapseDialogRunPorts ports)
{
    TimelapseRecorder& recorder = session.timelapse();
    if (!model.isAlive() || model.recorder() != &recorder) return false;
    // The recorder's flag is checked beside the model's because exportTimelapseWithDefaults marks
    // only the recorder as exporting.
    if (model.frameCount() == 0 || model.isExporting || recorder.isExporting() || model.sizeProblem()) return false;
    if (!ports.panel) return false;

    // The options as they are now; later changes do not reach this export.
    const TimelapseExportSettings settings = model.settings();
    const TimelapseFormat format = model.format;
    FilePanelRequest request;
    if (format == TimelapseFormat::pngSequence) {
        request.kind = FilePanelRequest::Kind::chooseFolder;
        request.title = "Choose folder for PNG sequence";
        request.prompt = "Export Here";
    } else {
        request.kind = FilePanelRequest::Kind::save;
        request.title = "Export Timelapse";
        request.proposedName = model.proposedFileName();
        request.extensions = {model.fileExtension()};
        request.filterName = format == TimelapseFormat::gif ? "GIF Image" : "Movie";
    }
    const auto chosen = ports.panel->run(request);
    if (!chosen || chosen->empty()) return false;
    std::filesystem::path destination = *chosen;
    if (format == TimelapseFormat::pngSequence) {
        destination = model.pngSequenceFolder(*chosen);
        std::error_code ignored;
        std::filesystem::create_directories(destination, ignored);
    }

    std::shared_ptr<const TimelapseSnapshot> snapshot = recorder.snapshot();
    const int total = timelapsePictureCount(snapshot->frames().size(), format, settings.holdSeconds);
    Scheduler* scheduler = session.services().scheduler;
    BackgroundWorker* worker = session.services().tasks;
    recorder.beginExport(total, scheduler ? scheduler->clock().now() : 0.0);
    model.isExporting = true;
    model.didRequestCancel = false;
    model.message.clear();
    // The model holds one reference and the closures hold others, so the flag outlives a closed
    // dialog. It is atomic because the worker may read it while another thread sets it.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    model.exportCancel = cancelled;
    model.changed();

    std::weak_ptr<EditorSession> weak = session.weak_from_this();
    TimelapseRecorder* target = &recorder;
    const bool onWorker = worker && scheduler;
    const auto count = timelapseProgressCounter(session, recorder, total, onWorker);
    // Written by work and read by land, which runs only after work has returned, so the string
    // needs no lock.
    auto failure = std::make_shared<std::string>();
    const TimelapseDestination where {format, settings.codec, destination};
    std::function<bool()> work = [snapshot, settings, where, failure, count, cancelled]() {
        const ExportControl control {count, [cancelled] { return cancelled->load(); }};
        return writeTimelapse(*snapshot, where, settings, control, *failure);
    };
    // On the main thread, while the dialog's model lives (its card holds it
    // as long as the export runs: the close cancels first).
    std::weak_ptr<const void> modelAlive = model.lifetime();
    TimelapseDialogModel* shown = &model;
    auto land = [weak, target, failure, cancelled, modelAlive, shown, finished = std::move(ports.finished)](bool written) {
        // Session and model have separate lifetimes, so each has its own weak check. If the dialog
        // is gone but the session lives, the recorder still leaves its exporting state.
        if (weak.lock()) target->endExport();
        if (modelAlive.expired()) return;
        shown->exportCancel.reset();
        shown->isExporting = false;
        shown->didRequestCancel = false;
        if (written && !cancelled->load()) {
            // The finished callback comes last because it may close the dialog, after which shown
            // must not be used.
            shown->changed();
            if (finished) finished();
            return;
        }
        // A recorded failure takes precedence over the cancel text. The general message is left
        // for a false result with neither a failure nor a cancel.
        shown->message = !failure->empty() ? *failure
            : cancelled->load()            ? std::string("The export was cancelled; nothing was written.")
                                           : std::string("The timelapse could not be exported.");
        shown->changed();
    };
    if (!onWorker) {
        land(work());
        return true;
    }
    worker->submit([work = std::move(work), land = std::move(land), scheduler]() mutable {
        const bool written = work();
        // Releases what the closure holds, including its reference to the snapshot, before the
        // result is posted.
        work = nullptr;
        scheduler->post([land = std::move(land), written] { land(written); });
    });
    return true;
}

} // namespace ferno
