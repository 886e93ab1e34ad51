#pragma once

// Exporting the timelapse recording with the export defaults: a save panel
// whose file type picks the form (GIF; a PNG sequence in a folder named
// after the chosen file; an H.264 movie in .mp4 or ProRes 422 in .mov), then the export as a cancellable job over a
// snapshot of the recording.

#include "export/TimelapseExporter.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace ferno {

class EditorSession;
class FilePanel;
class TimelapseFrameSource;
class TimelapseRecorder;

struct TimelapseExportPorts {
    FilePanel* panel = nullptr;
    // Tells the user why an export wrote nothing.
    std::function<void(const std::string& message)> showError;
};

// What a chosen file asks for: the form and the path written (for a PNG
// sequence the folder, the chosen name without its extension). None for a
// file type the export does not write.
struct TimelapseDestination {
    TimelapseFormat format = TimelapseFormat::gif;
    TimelapseVideoCodec codec = TimelapseVideoCodec::h264;
    std::filesystem::path path;
};
std::optional<TimelapseDestination> timelapseDestinationFor(const std::filesystem::path& chosen);

// Writes the recording in the destination's form, the GIF whole. False
// when cancelled or failed; a failure's reason goes to `failure`. Safe on
// a worker thread.
bool writeTimelapse(const TimelapseFrameSource& source, const TimelapseDestination& destination,
    const TimelapseExportSettings& settings, const ExportControl& control, std::string& failure);

// What an export reports as its share done, turned into the recorder's
// frames-done count on the main thread (posted when `posted`, else at once).
std::function<void(double)> timelapseProgressCounter(
    EditorSession& session, TimelapseRecorder& recorder, int total, bool posted);

// Asks for the destination and starts the export. False when the panel was
// cancelled, the type is not one the export writes, or nothing is recorded.
bool exportTimelapseWithDefaults(
    EditorSession& session, TimelapseRecorder& recorder, const TimelapseExportPorts& ports);

} // namespace ferno
