#pragma once

// The state of the Export dialog and the rules around it: the formats of
// each mode, which sections and rows show, the option labels, the frame
// range and sequence names, the sheet options, the size estimate, the
// animated preview's timing, the slice actions, and the request an export
// of the chosen settings makes. It holds a copy of the document's artwork;
// slice edits go back through a callback that records them.

#include "base/Scheduler.h"
#include "base/Signal.h"
#include "documents/CancellationToken.h"
#include "export/ByteCountText.h"
#include "export/ExportRequest.h"
#include "export/SpriteSheetExport.h"
#include "model/Artwork.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ferno {

class BackgroundWorker;

inline constexpr std::array<int, 6> exportScales = {1, 2, 4, 8, 10, 20};
inline constexpr std::array<double, 9> exportSpeedOptions = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
inline constexpr std::array<int, 8> exportHoldOptions = {0, 100, 250, 500, 1000, 2000, 3000, 5000};
inline constexpr std::array<int, 6> exportLoopCounts = {0, 1, 2, 3, 5, 10};

std::vector<ExportFormat> availableFormats(ExportMode mode);
bool supportsAnimation(ExportFormat format);
bool hasQualitySetting(ExportFormat format);
// "png", "jpg", "bmp", "png" (APNG), "gif", "webp", "mp4".
std::string_view fileExtension(ExportFormat format);

// "25%" ... "400%": the speed in whole percent, truncated.
std::string speedLabel(double speed);
// "Forever", "Play once", "3 times".
std::string loopLabel(int count);
// "None", "250 ms", "1 sec", "1.5 sec".
std::string holdLabel(int milliseconds);
// "90%": the quality in whole percent, truncated.
std::string qualityLabel(double quality);
// "Include audio (1 track)", "Include audio (3 tracks)".
std::string audioLabel(std::size_t tracks);
// "Horizontal", "Vertical", "Grid", "Packed".
std::string_view sheetLayoutLabel(SpriteSheetExportConfig::SheetLayout layout);

// A rough size of the file, from the raw pixel bytes by a fixed fraction
// per format, for when nothing could be encoded to measure it; 64 bits
// throughout, held inside what 64 bits can hold.
std::int64_t estimateExportBytes(std::int64_t width, std::int64_t height, int scale, std::int64_t frames,
    ExportFormat format, bool lossless, double quality);

// "8,0,16,24": a slice's bounds truncated, for finding duplicates.
std::string sliceBoundsKey(const Rect& bounds);
inline constexpr std::array<PixelColor, 5> sliceColors = {PixelColor {0, 200, 255, 255}, PixelColor {255, 130, 80, 255},
    PixelColor {130, 230, 130, 255}, PixelColor {255, 220, 90, 255}, PixelColor {220, 100, 200, 255}};
// The name's first 64 user-perceived characters.
std::string sliceNameCut(const std::string& name);

// One preview picture: RGBA, straight alpha.
struct ExportPreviewImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// The preview is for looking: its pictures are made at about the size the
// box shows them (200 points, twice that on a dense screen), whatever the
// export's scale, and all of them together stay within a fixed budget.
inline constexpr int maxPreviewEnlargement = 4;
inline constexpr int maxPreviewSide = 512;
inline constexpr std::int64_t maxPreviewBytes = std::int64_t(64) << 20;

// The size of each of `frames` preview pictures of a width x height canvas:
// the canvas enlarged by the largest whole factor up to `factor` that fits
// the side and the budget (factor then says which), else sampled down to
// fit, keeping the canvas's shape (factor 0).
struct PreviewPictureSize {
    int width = 0;
    int height = 0;
    int factor = 0;
};
PreviewPictureSize previewPictureSize(int width, int height, int factor, std::int64_t frames);
// One flattened canvas as its preview picture.
ExportPreviewImage previewPicture(
    std::span<const std::uint8_t> canvas, int width, int height, const PreviewPictureSize& size);

class ExportDialogModel {
public:
    struct Ports {
        Scheduler* scheduler = nullptr;
        // Where the preview frames are flattened; none: on the main thread.
        BackgroundWorker* worker = nullptr;
        // Where the size estimates are measured, apart from the preview and
        // the export so none waits behind another; none: `worker`.
        BackgroundWorker* estimateWorker = nullptr;
        // Set when the program quits: a measure under way stops at its next look.
        std::shared_ptr<const CancellationToken> quitting;
        // Hands an edited slice list and its action name to the document
        // (one undo step); none: no slice edits.
        std::function<void(SliceList, std::string)> updateSlices;
        // The document's last export in each mode: entering a mode starts
        // on its name, scale and format.
        std::map<ExportMode, DialogState::ExportChoice> remembered;
    };

    ExportDialogModel(Artwork artwork, ExportMode initialMode, Ports ports);
    ~ExportDialogModel();
    ExportDialogModel(const ExportDialogModel&) = delete;
    ExportDialogModel& operator=(const ExportDialogModel&) = delete;

    // Told after every change the dialog shows.
    Signal<> changed;

    const Artwork& artwork() const { return artwork_; }
    Scheduler* scheduler() const { return ports_.scheduler; }
    // The document changed (a slice edit came back): the copy follows.
    void setArtwork(Artwork artwork);
    int frameCount() const { return int(artwork_.frames.size()); }

    // ---- Settings ---------------------------------------------------------------
    ExportMode mode() const { return mode_; }
    ExportFormat format() const { return format_; }
    int scale() const { return scale_; }
    double speed() const { return speed_; }
    int loopCount() const { return loopCount_; }
    bool loopAnimation() const { return loopAnimation_; }
    int holdMs() const { return holdMs_; }
    bool lossless() const { return lossless_; }
    double quality() const { return quality_; }
    bool includeAudio() const { return includeAudio_; }
    const std::string& exportName() const { return exportName_; }
    // The name, scale and format, as the mode's next opening brings back.
    DialogState::ExportChoice choice() const { return {exportName_, scale_, format_}; }

    // The mode rule: the format kept in the mode's list, the whole range
    // for Frames, the preview rebuilt.
    void setMode(ExportMode mode);
    void setFormat(ExportFormat format);
    void setScale(int scale);
    void setSpeed(double speed);
    // 1 plays once; every other count loops.
    void setLoopCount(int count);
    void setHoldMs(int milliseconds);
    void setLossless(bool lossless);
    void setQuality(double quality);
    void setIncludeAudio(bool include);
    void setExportName(std::string name);

    // ---- What shows ---------------------------------------------------------------
    bool showsModeRow() const { return frameCount() >= 2; }
    bool showsSpeedRow() const { return mode_ == ExportMode::animation && frameCount() >= 2; }
    bool showsOptions() const;
    bool showsLoopRows() const { return showsOptions() && mode_ == ExportMode::animation; }
    // The Loop choice among them: a movie file cannot loop, so an MP4 only
    // holds its last frame.
    bool showsLoopChoice() const { return showsLoopRows() && format_ != ExportFormat::mp4; }
    bool showsLosslessRow() const { return showsOptions() && format_ == ExportFormat::webp; }
    bool showsQualityRow() const;
    bool showsAudioRow() const;
    bool showsFramesSection() const { return mode_ == ExportMode::frameSequence; }
    bool showsSheetSection() const { return mode_ == ExportMode::spriteSheet; }
    bool showsPlaybackRow() const { return mode_ == ExportMode::animation && frameCount() >= 2; }

    // ---- Frame range and numbering ------------------------------------------------
    int seqFrom() const { return seqFrom_; }
    int seqTo() const { return seqTo_; }
    int seqStart() const { return seqStart_; }
    int seqPad() const { return seqPad_; }
    void setSeqFrom(int from);
    void setSeqTo(int to);
    void setSeqStart(int start);
    void setSeqPad(int pad);
    // exportName + the number (start + offset), zero-padded to seqPad
    // digits, + "." + the extension.
    std::string sequenceFileName(int offset) const;
    // "export1.png, export2.png…".
    std::string sequenceExample() const;

    // ---- Sheet --------------------------------------------------------------------
    SpriteSheetExportConfig& sheet() { return sheet_; }
    const SpriteSheetExportConfig& sheet() const { return sheet_; }
    int gridColumns() const { return gridColumns_; }
    void setGridColumns(int columns);
    void setSheet(SpriteSheetExportConfig config);
    // Extrusion is offered only with some padding.
    bool extrudeAvailable() const { return ExportEngine::extrusionAvailable(sheet_.innerPadding, sheet_.outerPadding); }
    // What the export writes: extrusion only with padding, columns only for
    // the grid, the export scale.
    SpriteSheetExportConfig sheetConfig() const;

    // ---- Slices -------------------------------------------------------------------
    bool canEditSlices() const { return bool(ports_.updateSlices); }
    // Finds the sprites of the active frame and adds a slice for each new
    // one; false when none was added (and nothing is recorded).
    bool autoSliceCurrentFrame();
    void renameSlice(const Uuid& id, const std::string& name);
    void deleteSlice(const Uuid& id);

    // ---- Size and estimate ------------------------------------------------------------
    // The canvas at the export scale; in Sheet mode the sheet the export
    // writes, once the preview has built it.
    std::int64_t outputWidth() const;
    std::int64_t outputHeight() const;
    // "128 × 64".
    std::string outputSizeText() const;
    // The estimate's text: the size of what the export writes, measured by
    // encoding it (a sample of a large one) off the main thread a moment
    // after a setting changes; the rough rate until a measure lands, or
    // when nothing could be encoded. Empty until the first preview is built.
    const std::string& estimatedSize() const { return estimatedSize_; }
    // Why the export cannot be made at this size (the export engines'
    // limits); empty when it can.
    const std::string& sizeProblem() const { return sizeProblem_; }
    bool canConfirm() const { return sizeProblem_.empty() && !isExporting_; }

    // ---- Preview ------------------------------------------------------------------
    const std::vector<ExportPreviewImage>& previewFrames() const { return previewFrames_; }
    int currentPreviewFrame() const { return currentPreviewFrame_; }
    bool isPreviewPlaying() const { return isPreviewPlaying_; }
    // "3/12".
    std::string previewCounterText() const;
    void togglePreviewPlayback();
    // Schedules a rebuild 0.05 s from now, replacing one still pending.
    void refreshPreview();
    // Stops the timer and any pending rebuild or measure, the one under way
    // included (the dialog is going).
    void stopPreview();
    // How many rebuilds have run (a test probe).
    int previewBuilds() const { return builds_; }

    // ---- Export -------------------------------------------------------------------
    bool isExporting() const { return isExporting_; }
    void setExporting(bool exporting);
    // Why the last export wrote nothing; empty after a new start.
    const std::string& exportError() const { return exportError_; }
    void setExportError(std::string message);
    // "Exporting GIF…".
    std::string exportingTitle() const;
    // The request the settings make, for `destination`.
    ExportRequest request(std::filesystem::path destination) const;

private:
    void keepFormatInMode();
    void updateEstimate();
    // Measures the export's size again 0.05 s from now, replacing a measure
    // still pending and stopping the one under way; the text follows when
    // it lands.
    void refreshEstimate();
    // Drops the pending measure and stops the one under way.
    void cancelEstimate();
    void updateSizeProblem();
    void startPreviewTimer();
    void advancePreviewFrame();
    void cancelTimer();

    Artwork artwork_;
    Ports ports_;
    ExportMode mode_ = ExportMode::currentFrame;
    ExportFormat format_ = ExportFormat::png;
    int scale_ = 1;
    bool loopAnimation_ = true;
    bool lossless_ = true;
    double quality_ = 0.9;
    double speed_ = 1.0;
    int holdMs_ = 0;
    int loopCount_ = 0;
    bool includeAudio_ = true;
    int seqFrom_ = 1;
    int seqTo_ = 1;
    int seqStart_ = 1;
    int seqPad_ = 0;
    SpriteSheetExportConfig sheet_;
    int gridColumns_ = 4;
    std::string exportName_ = "export";
    bool isExporting_ = false;
    std::string exportError_;

    std::vector<ExportPreviewImage> previewFrames_;
    // The sheet the last preview built, as the export writes it: its size
    // and the bytes of its PNG.
    struct BuiltSheet {
        std::int64_t width = 0;
        std::int64_t height = 0;
        std::int64_t pngBytes = 0;
    };
    std::optional<BuiltSheet> builtSheet_;
    struct PreviewBuild {
        std::vector<ExportPreviewImage> images;
        std::optional<BuiltSheet> sheet;
    };
    int currentPreviewFrame_ = 0;
    bool isPreviewPlaying_ = true;
    std::optional<Scheduler::TaskId> previewTimer_;
    std::optional<Scheduler::TaskId> pendingRebuild_;
    std::string estimatedSize_;
    // The bytes the last measure found, for the settings it was made for.
    std::optional<std::uint64_t> measuredBytes_;
    std::optional<Scheduler::TaskId> pendingEstimate_;
    std::uint64_t estimateGeneration_ = 0;
    // Set to stop the measure under way.
    std::shared_ptr<CancellationToken> estimateCancel_;
    std::string sizeProblem_;
    int builds_ = 0;
    // Results of older rebuilds are dropped; `alive_` goes with the model,
    // so a late result finds nothing to write into.
    std::uint64_t generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ferno
