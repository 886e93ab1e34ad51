#pragma once

// The Export Timelapse dialog's state: its options and their settings
// snapshot, the estimates and texts it shows, the stepping preview player
// (a one-shot timer on the scheduler, re-armed per frame) and the state of
// a running export. Qt-free; the dialog view draws it and the export run
// drives it.

#include "base/Scheduler.h"
#include "base/Signal.h"
#include "export/ByteCountText.h"
#include "export/TimelapseExporter.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

class TimelapseRecorder;

namespace timelapseDialog {

inline constexpr int scalePresets[] = {2, 3, 4, 8, 16, 32};
inline constexpr double holdOptions[] = {0, 0.5, 1, 2, 3, 5};
// More captured frames than this open on the movie format.
inline constexpr std::size_t gifFrameLimitForOpening = 300;
// More than this in a GIF draws the size warning.
inline constexpr std::size_t gifWarningFrames = 500;
// The renderer's largest picture side.
inline constexpr std::int64_t maxOutputSide = std::int64_t(1) << 15;

const char* formatLabel(TimelapseFormat format);
const char* codecLabel(TimelapseVideoCodec codec);
// "0.4s", "12.5s" below a minute; "1m 15s" from a minute on.
std::string formatDuration(double seconds);
// The progress card's right-hand text.
std::string remainingTimeText(int framesDone, int totalFrames, double secondsRemaining);
// The hold dropdown's label: "None" for 0, else "2.0 s".
std::string holdLabel(double seconds);
// The custom scale's range.
inline constexpr int minCustomScale = 1;
inline constexpr int maxCustomScale = 64;
// Trimmed, optional sign, digits only, within 64 bits; none otherwise. Not
// held to the range.
std::optional<std::int64_t> readCustomScale(const std::string& text);
// The export name made safe to name a file or folder: path separators,
// control characters and leading dots removed, ".." gone, trimmed;
// "timelapse" when nothing is left.
std::string safeExportName(const std::string& name);

} // namespace timelapseDialog

class TimelapseDialogModel {
public:
    // The recorder lives as long as its editor; `alive` expires with it,
    // after which the dialog shows no frames and exports nothing.
    TimelapseDialogModel(const TimelapseRecorder& recorder, std::weak_ptr<const void> alive, Scheduler& scheduler);
    ~TimelapseDialogModel();
    TimelapseDialogModel(const TimelapseDialogModel&) = delete;
    TimelapseDialogModel& operator=(const TimelapseDialogModel&) = delete;

    // ---- Options ---------------------------------------------------------------
    double frameRate = 12.0;
    double holdLast = 2.0;
    int scale = 4;
    bool overlayEnabled = false;
    TimelapseOverlayPosition overlayPosition = TimelapseOverlayPosition::below;
    TimelapseOverlayMode overlayMode = TimelapseOverlayMode::perFrame;
    TimelapseOverlayTheme overlayTheme = TimelapseOverlayTheme::dark;
    bool paletteAware = true;
    TimelapseBackground backgroundColor = TimelapseBackground::transparent;
    TimelapseVideoCodec codec = TimelapseVideoCodec::h264;
    std::string exportName = "timelapse";
    TimelapseFormat format = TimelapseFormat::gif;

    const std::string& customScaleText() const { return customScaleText_; }
    // The custom field's text: an integer sets the scale, held to 1...64
    // (so the scale used is never one an earlier keystroke left); the text
    // itself is kept as typed while it is typed.
    void setCustomScaleText(std::string text);
    // Return or focus loss: a text that is not empty then shows the scale
    // used.
    void commitCustomScaleText();
    // Beside the field: "At most 64", "At least 1", "Not a number", or
    // empty when the text was used as typed.
    const std::string& customScaleNote() const { return customScaleNote_; }
    // A preset chip: its factor, and the custom field emptied.
    void choosePresetScale(int factor);
    // A picture-shaping option changed: the preview renders again.
    void optionsChanged();
    // The frame rate or the hold changed: a playing preview re-times.
    void timingChanged();

    TimelapseExportSettings settings() const;

    // ---- What the recording holds ------------------------------------------------
    bool isAlive() const { return !alive_.expired(); }
    const TimelapseRecorder* recorder() const { return isAlive() ? &recorder_ : nullptr; }
    std::size_t frameCount() const;
    // The first captured frame's size; 0 x 0 without frames.
    std::pair<int, int> firstFrameSize() const;

    // ---- Estimates and texts ---------------------------------------------------
    // The size of the file an export with these options writes: measured
    // by encoding (a sample of) the recording as the export does, kept
    // until an option or the frame count changes; the rough rate per pixel
    // when nothing could be encoded.
    std::uint64_t byteEstimate() const;
    // The rough rate per pixel and format.
    std::uint64_t roughByteEstimate() const;
    double estimatedDuration() const;
    std::string durationLine() const; // "Duration: 3.1s"
    std::string outputSizeLine() const; // "512 × 512 px  •  ≈1.2 MB"; empty without frames
    std::string formatSummary() const;
    bool showsGifSizeWarning() const;
    // The message of an output too large for the renderer; none when it fits.
    std::optional<std::string> sizeProblem() const;
    std::string positionText() const; // "3/12"
    std::string counterText() const; // "12 frames"
    double previewAspectRatio(std::optional<std::pair<int, int>> previewSize) const;
    bool canConfirm() const;
    std::string confirmLabel() const { return isExporting ? "Exporting..." : "Export..."; }

    // ---- Destination -------------------------------------------------------------
    // "timelapse.gif", ".mp4", or ".mov" for ProRes; for a PNG sequence
    // the sub-folder's name.
    std::string proposedFileName() const;
    std::string fileExtension() const;
    // The folder a PNG sequence goes into inside the chosen one.
    std::filesystem::path pngSequenceFolder(const std::filesystem::path& chosen) const;

    // ---- Preview player ------------------------------------------------------------
    int currentFrame() const { return currentFrame_; }
    bool isPlaying() const { return isPlaying_; }
    // The index the preview shows: currentFrame within the frames.
    std::optional<int> shownFrameIndex() const;
    // The dialog came on screen: the opening format, then the player starts.
    void appear();
    // The dialog went: the timer stops.
    void disappear();
    void stepBack();
    void stepForward();
    void togglePlayback();
    // The timer's interval from the current frame.
    double playInterval() const;

    // ---- Export state --------------------------------------------------------------
    bool isExporting = false;
    bool didRequestCancel = false;
    // The last export's failure or cancel, shown in the dialog until the
    // next one starts.
    std::string message;
    // Raised by Cancel and read between pictures by the running export.
    std::shared_ptr<std::atomic<bool>> exportCancel;
    // The overlay's cancel: the export stops at its next picture; a second
    // press does nothing.
    void requestCancel();
    std::string progressTitle() const; // "Exporting GIF…", "Cancelling GIF…"
    std::string cancelLabel() const { return didRequestCancel ? "Cancelling…" : "Cancel"; }

    // Anything shown changed; previewChanged also when the picture must
    // be rendered again.
    Signal<> changed;
    Signal<> previewChanged;
    // Expires with the model: what lands after an export checks it.
    std::weak_ptr<const void> lifetime() const { return lifetime_; }

private:
    void scheduleTimer();
    void stopTimer();
    void setCurrentFrame(int index);

    const TimelapseRecorder& recorder_;
    std::weak_ptr<const void> alive_;
    Scheduler& scheduler_;
    std::string customScaleText_;
    std::string customScaleNote_;
    // The scale when the custom text's typing began.
    std::optional<int> customStartScale_;
    bool hasSetInitialFormat_ = false;
    int currentFrame_ = 0;
    bool isPlaying_ = true;
    std::optional<Scheduler::TaskId> timer_;
    std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);
    // The last measured estimate and what it was measured for.
    struct MeasuredEstimate {
        std::string key;
        std::uint64_t bytes = 0;
    };
    mutable std::optional<MeasuredEstimate> measured_;
};

} // namespace ferno
