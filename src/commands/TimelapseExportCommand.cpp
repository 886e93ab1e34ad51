/*
 * Writes a recorded timelapse as a GIF, a video or a folder of PNG pictures, and offers an export
 * that needs nothing but a file name. That export derives format and codec from the chosen
 * extension, takes a snapshot of the recorder and passes it to writeTimelapse, either as a
 * document job or directly. writeTimelapse turns exceptions into a message, so it can run on a
 * worker thread. Progress goes back to the recorder through a callback that posts to the scheduler
 * when asked to.
 */
#include "commands/TimelapseExportCommand.h"

#include "base/AtomicFile.h"
#include "base/Scheduler.h"
#include "commands/DocumentJob.h"
#include "editor/EditorSession.h"
#include "export/ExportError.h"
#include "export/TimelapseRecorder.h"
#include "shell/FilePorts.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace ferno {

namespace {

// Gives "gif" for "clip.GIF". By the rules of std::filesystem a name such as ".gif" has no
// extension, so it yields an empty string, which timelapseDestinationFor refuses.
std::string lowerExtension(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    // Going through unsigned char keeps std::tolower defined for bytes that are negative as plain
    // char.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

} // namespace

// The extension settles format and codec together: mp4 means H.264 and mov means ProRes 422,
// though both are video. An ending outside the four handled here gives nullopt.
std::optional<TimelapseDestination> timelapseDestinationFor(const std::filesystem::path& chosen)
{
    const std::string ext = lowerExtension(chosen);
    if (ext == "gif") return TimelapseDestination {TimelapseFormat::gif, TimelapseVideoCodec::h264, chosen};
    if (ext == "mp4") return TimelapseDestination {TimelapseFormat::video, TimelapseVideoCodec::h264, chosen};
    if (ext == "mov") return TimelapseDestination {TimelapseFormat::video, TimelapseVideoCodec::proRes422, chosen};
    if (ext == "png") {
        // A PNG sequence needs a folder, so the chosen file name becomes one: "out/walk.png" turns
        // into "out/walk".
        std::filesystem::path folder = chosen;
        folder.replace_extension();
        if (folder.filename().empty()) return std::nullopt;
        return TimelapseDestination {TimelapseFormat::pngSequence, TimelapseVideoCodec::h264, folder};
    }
    return std::nullopt;
}

// False has two meanings, told apart by failure: text means an error, while an untouched string
// means the export stopped without one, as after a cancel. Callers should pass in an empty string.
bool writeTimelapse(const TimelapseFrameSource& source, const TimelapseDestination& destination,
    const TimelapseExportSettings& settings, const ExportControl& control, std::string& failure)
{
    // The handlers run from specific to general. std::bad_alloc derives from std::exception, so
    // below the last handler it would not get its own message.
    try {
        if (destination.format == TimelapseFormat::pngSequence)
            return exportTimelapsePngSequence(source, destination.path, settings, control);
        if (destination.format == TimelapseFormat::video)
            return exportTimelapseVideo(source, destination.path, settings, control);
        // The GIF is built in memory before anything reaches the disk. Cancellation is tested once
        // more in between, so a late cancel leaves an existing file at that path untouched.
        const auto bytes = exportTimelapseGif(source, settings, control);
        if (!bytes || control.cancelled()) return false;
        writeFileAtomically(destination.path, *bytes);
        return true;
    } catch (const ExportError& e) {
        failure = e.what();
    } catch (const FileWriteError& e) {
        failure = std::string("The timelapse could not be written: ") + e.what();
    } catch (const std::bad_alloc&) {
        failure = "There is not enough memory for this export.";
    } catch (const std::exception& e) {
        // Nothing may escape the worker's thread.
        failure = std::string("The timelapse export failed: ") + e.what();
    }
    return false;
}

// Builds the callback that turns a fraction into a number of finished pictures: with a total of
// 40, a fraction of 0.5 reports 20. Pass posted as true when the callback will run on a worker, so
// that the recorder is updated through the scheduler and not from that thread.
std::function<void(double)> timelapseProgressCounter(
    EditorSession& session, TimelapseRecorder& recorder, int total, bool posted)
{
    std::weak_ptr<EditorSession> weak = session.weak_from_this();
    TimelapseRecorder* target = &recorder;
    Scheduler* scheduler = session.services().scheduler;
    return [weak, target, total, scheduler, posted](double fraction) {
        const int done = int(std::lround(clampedJobProgress(fraction) * total));
        auto apply = [weak, target, done] {
            // The recorder lives as long as its session.
            if (weak.lock()) target->exportProgressed(done);
        };
        if (posted && scheduler)
            scheduler->post(std::move(apply));
        else
            apply();
    };
}

// True means an export was started, not that a file was written. False covers a missing panel, an
// empty recording, an export already running, a dismissed panel and an unsupported extension.
bool exportTimelapseWithDefaults(
    EditorSession& session, TimelapseRecorder& recorder, const TimelapseExportPorts& ports)
{
    const auto tell = [&ports](const std::string& message) {
        if (ports.showError) ports.showError(message);
    };
    if (!ports.panel || !recorder.hasFrames() || recorder.isExporting()) return false;
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::save;
    request.title = "Export Timelapse";
    request.proposedName = "timelapse.gif";
    request.extensions = {"gif", "png", "mp4", "mov"};
    request.filterName = "Timelapse";
    const auto chosen = ports.panel->run(request);
    if (!chosen) return false;
    const auto destination = timelapseDestinationFor(*chosen);
    if (!destination) {
        tell("Ferno cannot export a timelapse as “" + chosen->filename().string()
            + "”: choose a file ending in .gif, .mp4 or .mov, or .png for a folder of pictures.");
        return false;
    }

    // The job reads a snapshot: captures made meanwhile are not exported.
    std::shared_ptr<const TimelapseSnapshot> snapshot = recorder.snapshot();
    TimelapseExportSettings settings;
    settings.codec = destination->codec;
    const int total = timelapsePictureCount(snapshot->frames().size(), destination->format, settings.holdSeconds);
    Scheduler* scheduler = session.services().scheduler;
    // Stands after the last refusal, so a return of false never leaves the recorder marked as
    // exporting.
    recorder.beginExport(total, scheduler ? scheduler->clock().now() : 0.0);
    std::weak_ptr<EditorSession> weak = session.weak_from_this();
    TimelapseRecorder* target = &recorder;
    // The last argument matches the test that chooses between the direct run and the job below:
    // updates are posted only when a job is used.
    const auto count = timelapseProgressCounter(session, recorder, total, session.services().tasks && scheduler);
    auto failure = std::make_shared<std::string>();
    const auto work = [snapshot, settings, destination = *destination, failure, count](
                          const std::function<bool()>& isCancelled, const std::function<void(double)>& report) {
        // Each fraction feeds both the job's own progress and the recorder's counter. Capturing by
        // reference is enough because control does not outlive this call.
        const ExportControl control {[&report, &count](double fraction) {
                                         report(fraction);
                                         count(fraction);
                                     },
            isCancelled};
        return writeTimelapse(*snapshot, destination, settings, control, *failure);
    };
    const auto finish = [tell, failure, weak, target](EditorSession&, bool) {
        if (weak.lock()) target->endExport();
        if (!failure->empty()) tell(*failure);
    };
    if (!session.services().tasks || !session.services().scheduler) {
        // Without a worker (previews, tests) the export runs at once.
        work([] { return false; }, [](double) {});
        // No job calls finish on this path, so it is called here to pair beginExport with
        // endExport.
        finish(session, true);
        return true;
    }
    startDocumentJob(session, "Exporting Timelapse…", work, finish);
    return true;
}

} // namespace ferno
