#pragma once

// The sprite-sheet import dialog without its widgets: the grid over the
// sheet (counts, frame numbers, the empty-cell test), the preview's zoom,
// pan and fit scale, the six grid guides with their drags and arrow keys,
// and the detections that run off the main thread. It edits the host's
// fields through SpriteSheetImportBindings, so the editor window's dialog
// state and the home screen's own state both serve.

#include "base/ObservableValue.h"
#include "base/Scheduler.h"
#include "base/Signal.h"
#include "documents/DialogState.h" // SpriteSheetReadOrder, SpriteSheetImportMode
#include "export/SpriteSheetImportPort.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class BackgroundWorker;

// The host's seventeen import fields, each read, written and watched
// through its observable value. The host owns them and outlives the model.
struct SpriteSheetImportBindings {
    ObservableValue<std::vector<std::uint8_t>>* sheetPixels = nullptr;
    ObservableValue<std::int64_t>* sheetWidth = nullptr;
    ObservableValue<std::int64_t>* sheetHeight = nullptr;
    ObservableValue<std::string>* sheetName = nullptr;
    ObservableValue<std::int64_t>* frameWidth = nullptr;
    ObservableValue<std::int64_t>* frameHeight = nullptr;
    ObservableValue<std::int64_t>* paddingX = nullptr;
    ObservableValue<std::int64_t>* paddingY = nullptr;
    ObservableValue<std::int64_t>* offsetX = nullptr;
    ObservableValue<std::int64_t>* offsetY = nullptr;
    ObservableValue<std::int64_t>* detectedSourceScale = nullptr;
    ObservableValue<std::int64_t>* importSourceScale = nullptr;
    ObservableValue<SpriteSheetReadOrder>* readOrder = nullptr;
    ObservableValue<bool>* skipEmpty = nullptr;
    ObservableValue<SpriteSheetImportMode>* importMode = nullptr;
    ObservableValue<bool>* removeBackground = nullptr;
    ObservableValue<std::int64_t>* backgroundTolerance = nullptr;
    // True when the grid comes from the sheet's own description; may be absent.
    ObservableValue<bool>* gridDescribed = nullptr;
    // The frames that description lists, and why one was not used; may be absent.
    ObservableValue<std::optional<SpriteSheetDescription>>* description = nullptr;
    ObservableValue<std::string>* descriptionNote = nullptr;

    // The sprite fields of a window's dialog state.
    static SpriteSheetImportBindings of(DialogState& dialogs);
};

// The grid a sheet is cut along, in sheet pixels.
struct SpriteSheetGrid {
    std::int64_t sheetWidth = 0;
    std::int64_t sheetHeight = 0;
    std::int64_t frameWidth = 0;
    std::int64_t frameHeight = 0;
    std::int64_t paddingX = 0;
    std::int64_t paddingY = 0;
    std::int64_t offsetX = 0;
    std::int64_t offsetY = 0;
    SpriteSheetReadOrder readOrder = SpriteSheetReadOrder::leftToRight;

    // Whole cells only; padding below 1 counts as none.
    std::int64_t columnCount() const;
    std::int64_t rowCount() const;
    std::int64_t cellCount() const { return columnCount() * rowCount(); }
    bool overLimit() const { return cellCount() > spriteSheetCellLimit; }
    // The frame number (from 0) of a cell in the read order.
    std::int64_t frameIndex(std::int64_t column, std::int64_t row) const;
    // Changes whenever the geometry or the read order does.
    std::string key() const;

    friend bool operator==(const SpriteSheetGrid&, const SpriteSheetGrid&) = default;
};

// The description that cuts the sheet: the one read beside it, while the
// grid is still the one the card opened with and the import makes frames
// or layers (a tileset is the sheet's grid); none otherwise.
const SpriteSheetDescription* spriteSheetDescriptionInUse(
    const std::optional<SpriteSheetDescription>& description, const SpriteSheetGrid& grid, SpriteSheetImportMode mode);

// The card's line for a description that was not used.
std::string spriteSheetDescriptionRefusedText(const std::string& fileName, const std::string& reason);
// The card's grid line while a description cuts the sheet: "from sheet.json".
std::string spriteSheetDescribedText(const std::string& fileName);

// The frame indices of the cells in which no sample differs from the
// sheet's border colour by more than 8 in a channel (transparent samples
// never count); empty for a byte count other than width x height x 4.
std::set<std::int64_t> computeEmptySpriteFrames(std::span<const std::uint8_t> rgba, const SpriteSheetGrid& grid);

// Texts of the dialog.
std::string spriteSheetFrameLimitWarning(); // "Over the 8192-frame limit — ..."
std::string spriteSheetOverlayLimitText(std::int64_t cells); // "8193 frames — exceeds 8192 limit"
std::string spriteSheetGridSizeText(std::int64_t columns, std::int64_t rows); // "5 × 2"
std::string spriteSheetFrameCountText(std::int64_t frames); // "1 frame", "2 frames"
std::string spriteSheetSkippedText(std::size_t skipped); // "3 skipped"
std::string spriteSheetSourceScaleLabel(std::int64_t scale); // "3x source scale"
std::string spriteSheetSourceScaleHelp(std::int64_t scale);
std::string spriteSheetRegionLabel(std::int64_t lower, std::int64_t upper); // "y0–16  ·  16px"

enum class SpriteSheetPreviewZoom { fit, actual, doubled, quadruple };
enum class SpriteSheetPreviewTool { pan, zoom };
enum class SpriteSheetGuideFocus { offsetX, offsetY, frameWidth, frameHeight, paddingX, paddingY };
inline constexpr SpriteSheetGuideFocus allSpriteSheetGuides[] = {SpriteSheetGuideFocus::offsetX,
    SpriteSheetGuideFocus::offsetY, SpriteSheetGuideFocus::frameWidth, SpriteSheetGuideFocus::frameHeight,
    SpriteSheetGuideFocus::paddingX, SpriteSheetGuideFocus::paddingY};

std::string_view rawValue(SpriteSheetPreviewZoom zoom); // "Fit", "100%", "200%", "400%"
SpriteSheetPreviewZoom zoomedIn(SpriteSheetPreviewZoom zoom); // ... 400% wraps to Fit
SpriteSheetPreviewZoom zoomedOut(SpriteSheetPreviewZoom zoom); // stops at Fit

// Fit: the whole sheet, enlarged until the shorter frame side is 28
// points, but at most six times the whole-sheet scale.
double spriteSheetFitScale(double previewWidth, double previewHeight, const SpriteSheetGrid& grid);

// Where the sheet lies in the preview: its top-left corner, points per
// sheet pixel, and its drawn size.
struct SpriteSheetPreviewTransform {
    double originX = 0;
    double originY = 0;
    double scale = 0;
    double width = 0;
    double height = 0;
};

// Vertical guides (lines across x) and their sheet coordinate.
bool isVerticalGuide(SpriteSheetGuideFocus guide);
std::int64_t guideValue(SpriteSheetGuideFocus guide, const SpriteSheetGrid& grid);
// The grid after dragging a guide to a sheet coordinate: rounded half away
// from zero, clamped (the upper bound wins over the lower), frame sides and
// dragged paddings kept at 1 or more.
SpriteSheetGrid draggedGuide(SpriteSheetGrid grid, SpriteSheetGuideFocus guide, double sheetCoordinate);

enum class ArrowKey { left, right, down, up };
// The grid after an arrow on the focused guide (Shift: 8 pixels); none when
// the key is not one of the guide's axis.
std::optional<SpriteSheetGrid> nudgedGuide(SpriteSheetGrid grid, SpriteSheetGuideFocus guide, ArrowKey key, bool shift);

struct PreviewPan {
    double width = 0;
    double height = 0;
    friend bool operator==(const PreviewPan&, const PreviewPan&) = default;
};

struct SheetRowBand {
    std::int64_t lower = 0;
    std::int64_t upper = 0;
    friend bool operator==(const SheetRowBand&, const SheetRowBand&) = default;
};

class SpriteSheetImportModel {
public:
    using Detect = std::function<SpriteSheetImportGuess(std::span<const std::uint8_t>, std::int64_t, std::int64_t)>;
    struct Services {
        Scheduler* scheduler = nullptr; // results land and the highlight ends through it
        BackgroundWorker* worker = nullptr; // none: detections run at once
        Detect detect; // the grid guess of one band
    };

    SpriteSheetImportModel(SpriteSheetImportBindings bindings, Services services);
    ~SpriteSheetImportModel();
    SpriteSheetImportModel(const SpriteSheetImportModel&) = delete;
    SpriteSheetImportModel& operator=(const SpriteSheetImportModel&) = delete;

    // The dialog is shown: the empty cells, then the content bands (which
    // may align the grid to the tallest band).
    void start();
    // Any state or field changed; the view redraws.
    Signal<> changed;

    const SpriteSheetImportBindings& bindings() const { return bindings_; }
    SpriteSheetGrid grid() const;
    void setGrid(const SpriteSheetGrid& grid);

    // Frames the import yields: the cells, less the empty ones while
    // skip-empty is on.
    std::int64_t importFrameCount() const;
    // The sheet's own description while it cuts the sheet, else none.
    const SpriteSheetDescription* descriptionInUse() const;
    // The empty cells of the current grid (empty while none is known yet).
    const std::set<std::int64_t>& emptyFrames() const;
    const std::string& emptyFramesKey() const { return emptyFramesKey_; }

    // Preview.
    SpriteSheetPreviewZoom zoom() const { return zoom_; }
    void setZoom(SpriteSheetPreviewZoom zoom); // a change centres the pan
    void zoomIn() { setZoom(zoomedIn(zoom_)); }
    void zoomOut() { setZoom(zoomedOut(zoom_)); }
    void resetView(); // centres, keeps the zoom
    SpriteSheetPreviewTool tool() const { return tool_; }
    void setTool(SpriteSheetPreviewTool tool);
    PreviewPan pan() const { return pan_; }
    void clickPreview(); // the zoom tool zooms in
    void panDragChanged(double dx, double dy); // the pan tool moves the sheet
    void panDragEnded();
    void scrolled(double dx, double dy);
    void pinchEnded(double magnification); // one step at most
    SpriteSheetPreviewTransform transform(double previewWidth, double previewHeight) const;

    // Guides.
    std::optional<SpriteSheetGuideFocus> focusedGuide() const { return focusedGuide_; }
    void focusGuide(SpriteSheetGuideFocus guide);
    // A drag of a guide to a preview point (its x for vertical guides).
    void dragGuide(SpriteSheetGuideFocus guide, double previewCoordinate, const SpriteSheetPreviewTransform& t);
    // Arrows nudge the focused guide; false when the key is not taken.
    bool handleArrow(ArrowKey key, bool shift, bool command, bool option, bool control);

    // Content bands.
    const std::vector<SheetRowBand>& regionBands() const { return regionBands_; }
    std::optional<SheetRowBand> glowBand() const { return glowBand_; }
    bool isDetectingRegion() const { return isDetectingRegion_; }
    void alignGridToBand(SheetRowBand band);
    static constexpr double glowSeconds = 1.6;

private:
    struct Alive {};
    void watch();
    void gridMaybeChanged();
    void recomputeEmptyFrames();
    void detectContentRegions();
    void applyGuess(const SpriteSheetImportGuess& guess, std::int64_t lower);
    std::vector<std::uint8_t> bandCopy(SheetRowBand band) const;
    void runOff(std::function<void()> job);
    // Hands a worker's result back: posted to the main thread (run at once
    // without a worker), dropped once the model is gone.
    struct Landing {
        Scheduler* scheduler = nullptr;
        std::weak_ptr<Alive> alive;
        void operator()(std::function<void()> apply) const;
    };
    Landing landing() const;

    SpriteSheetImportBindings bindings_;
    Services services_;
    std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();
    std::shared_ptr<const std::vector<std::uint8_t>> pixels_;
    std::vector<ScopedConnection> watches_;
    bool batching_ = false;

    SpriteSheetPreviewZoom zoom_ = SpriteSheetPreviewZoom::fit;
    SpriteSheetPreviewTool tool_ = SpriteSheetPreviewTool::pan;
    PreviewPan pan_;
    PreviewPan panStart_;
    std::optional<SpriteSheetGuideFocus> focusedGuide_;

    std::set<std::int64_t> emptyFrames_;
    std::string emptyFramesKey_;
    std::string pendingEmptyKey_;
    std::uint64_t emptyGeneration_ = 0;

    std::vector<SheetRowBand> regionBands_;
    std::optional<SheetRowBand> glowBand_;
    bool isDetectingRegion_ = false;
    std::optional<Scheduler::TaskId> glowTimer_;
};

} // namespace ferno
