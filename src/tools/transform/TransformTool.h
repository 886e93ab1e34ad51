#pragma once

// Free transform of the active cel's pixels: the piece inside the selection
// (or every opaque pixel without one) is lifted out of the cel and floats in
// a box with scale handles, rotate zones and a pivot; only numbers change
// while the user works, and the piece is resampled into the cel once, on
// commit, as one "Transform" step. Cancel puts the cel back untouched.
//
// Positions are in the pixels of the active cel's image (canvas pixels
// minus the cel's position); the selection, kept in canvas pixels, is
// shifted into them. The cel's own size is the buffer size everywhere, so a
// cel smaller than or offset from its layer is never read out of bounds.

#include "base/Geometry.h"
#include "base/Scheduler.h"
#include "base/Uuid.h"
#include "history/HistoryManager.h"
#include "model/ResamplingAlgorithms.h"
#include "model/Selection.h"
#include "tools/BoundingHandle.h"
#include "tools/Tool.h"
#include "tools/transform/PixelArtResampling.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ferno {

// The largest side a transformed piece may have, in pixels.
inline constexpr double maxTransformedSide = 4096;

// A landing of which no pixel is left (scaled too thin, or clipped away)
// puts the piece back as it was, recording nothing, and says so.
inline constexpr std::string_view transformLandsNothingWarning
    = "Nothing of the piece is left at this size: it is put back as it was.";

// Why a scale was held to that side: "At most 4096 px wide" (or "high"),
// with " (proportions locked)" when the lock carried the limit of the side
// not asked for over to the one asked for.
std::string heldScaleNote(bool byWidth, bool carriedByLock);

class TransformTool final : public Tool {
public:
    static constexpr std::array<double, 18> scaleSnapValues {
        0.0625, 0.125, 0.25, 0.5, 0.75, 1, 1.5, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64};
    // The refresh interval of the live preview, seconds.
    static constexpr double previewInterval = 0.033;
    // Pieces above this many pixels preview RotSprite on a reduced copy.
    static constexpr int previewPixelLimit = 65536;

    TransformTool() = default;
    ~TransformTool() override;
    TransformTool(const TransformTool&) = delete;
    TransformTool& operator=(const TransformTool&) = delete;

    std::string name() const override { return "Transform"; }
    std::string iconName() const override { return "arrow.up.left.and.down.right.and.arrow.up.right.and.down.left"; }
    ToolCommand command() const override { return ToolCommand::transform; }
    void pointerDown(ToolContext context, double x, double y) override;
    void pointerDragged(ToolContext context, double x, double y) override;
    void pointerUp(ToolContext context, double x, double y) override;
    void reset() override { resetState(); }
    // Escape cancels (and is always consumed), Return commits.
    bool handleKeyDown(std::uint16_t keyCode, ModifierFlags modifiers, ToolContext context) override;

    // ---- Settings (copied in by the tool manager) ---------------------------
    bool proportionalScale = true;
    bool scaleSnapEnabled = false;
    bool clipAtCanvasBounds = false;
    RotationAlgorithm rotationAlgorithm = RotationAlgorithm::nearestNeighbor;
    ScalingAlgorithm scalingAlgorithm = ScalingAlgorithm::nearestNeighbor;
    // The system's double-click interval (seconds), for the pivot reset.
    double doubleClickInterval = 0.5;
    // Time for the preview throttle and its trailing refresh; without one
    // every change is previewed at once.
    Scheduler* scheduler = nullptr;

    // ---- Callbacks ----------------------------------------------------------
    std::function<void(bool)> onActiveChanged;
    std::function<void()> onTransformChanged;
    // A transform refused: nothing to transform, or a tilemap layer.
    std::function<void()> onEmptyLayer;
    std::function<void()> onTilemapLayer;
    // Tells the document's views that the transform changed the document.
    std::function<void(std::optional<Uuid>)> onDocumentMutated;

    // ---- Operations ---------------------------------------------------------
    bool isActive() const { return isActive_; }
    void beginTransform(const ToolContext& context);
    // Resamples the piece into the cel and records "Transform"; a piece left
    // as it was is put back as a cancel puts it, recording nothing. A step
    // the history refuses (the document could not be saved with it) gives
    // the cel back as it was; with `keepIfRefused` the piece stays pending,
    // else it is put back.
    void commitTransform(const ToolContext& context, bool keepIfRefused = false);
    // Puts the cel and the selection back; records nothing.
    void cancelTransform(const ToolContext& context);
    // Neither scaled, turned nor moved.
    bool changesNothing() const;
    void resetState();
    // Refreshes the tool-built preview (throttled, with a trailing refresh).
    void updatePreview();
    // While active: rebuilds the box from the scales (the options bar's fields).
    void applyScaleToBoundingBox();
    void setScaleXPercent(double percent);
    void setScaleYPercent(double percent);
    void updatePivotFromRelative();

    // The part of the box under a cel-pixel position (x, y include the cel
    // position: canvas pixels), at a zoom in view points per pixel.
    std::optional<BoundingHandle> hitTestHandle(double x, double y, double zoom) const;
    // What a press at the unrounded canvas point (x, y) grabs, as the hover
    // cursor shows it: the handle at its whole pixel, the pivot only when
    // the point lies on the pivot's drawn mark.
    std::optional<BoundingHandle> handleUnderPointer(double x, double y, double zoom) const;
    static double nearestSnapScale(double value);
    // Bounds of the piece's box under the map (cel pixels).
    Rect transformedBounds() const;
    // The box as shown: the piece's box scaled and moved, standardised, so
    // that it covers a mirrored piece too (cel pixels).
    Rect shownBox() const;
    // The shown box in canvas pixels with the rotation, for the canvas.
    TransformBoxGeometry canvasBox() const;

    // The floating piece as the canvas shows it while the user works: the
    // tool-built preview when there is one, else the piece resampled with
    // nearest neighbour, as the commit does. Cel pixels; none while inactive
    // or when nothing of it lands on the canvas.
    struct PreviewPiece {
        RgbaImage image;
        int left = 0; // cel position of the image's top-left pixel
        int top = 0;
    };
    std::optional<PreviewPiece> previewPiece() const;

    // ---- State read by the canvas and the options bar -------------------------
    Rect boundingBox; // origin = originalBox origin, size = originalBox size x scales (signed)
    Point pivotPoint;
    double rotation = 0; // radians, clockwise on screen
    double scaleX = 1;
    double scaleY = 1;
    Point translateOffset;
    Point tracePosition;
    bool shouldResizeLayer = false; // a reference layer: the commit resizes and moves it
    int layerIndex = 0;
    int canvasWidth = 0; // the transformed cel's image size
    int canvasHeight = 0;
    int artworkWidth = 0; // the canvas the cel lies on
    int artworkHeight = 0;
    Rect originalBox;
    Point originalPivot;
    double pivotRelativeX = 0.5;
    double pivotRelativeY = 0.5;
    std::optional<Selection> originalSelection;
    std::optional<BoundingHandle> activeHandle;
    // The lifted piece, originalBox-sized, transparent where not lifted.
    RgbaImage source;
    // The tool-built preview (Scale2x or RotSprite) and where it lies (cel pixels).
    std::optional<RgbaImage> rasterizedOverlay;
    Rect rasterizedOverlayRect;
    // Why the last handle drag held its scale, while the scales are still
    // the ones it held; else empty.
    std::string dragScaleNote() const;

private:
    struct Dest;
    void setActive(bool active);
    // Finds the lifted cel's layer and frame by their ids, as the artwork
    // now orders them; false when either is gone.
    bool followTarget(const Artwork& art);
    void changed();
    void refreshPreview();
    void extractSource();
    void buildDownsampledSource();
    void buildOverlay();
    void placeOverlay();
    std::optional<BoundingHandle> handleAt(double x, double y, double zoom, bool pivot) const;
    bool onPivotMark(double x, double y, double zoom) const;
    void applyHandleDrag(BoundingHandle handle, bool constrain, bool fromCentre, bool snap, double dx, double dy);
    void clearSourceArea(Dest dest) const;
    // Each writes the piece's opaque pixels into dest and counts them.
    std::int64_t rasterizeNearest(Dest dest, bool wholeBuffer) const;
    std::int64_t rasterizeScale2x(Dest dest) const;
    std::int64_t placeImage(Dest dest, const RgbaImage& image, int left, int top) const;
    std::uint32_t sourceAt(std::int64_t celX, std::int64_t celY) const;
    double now() const;

    bool isActive_ = false;
    bool committing_ = false;
    // The cel the piece was lifted from: its layer and frame.
    HistoryManager::CelTarget celTarget_;
    std::vector<std::uint8_t> preTransformPixels;
    std::vector<bool> selectionMask; // cel-sized; empty without a selection
    int sourceLeft = 0; // Int(originalBox.origin)
    int sourceTop = 0;
    RgbaImage downsampledSource;
    int downsampleFactor = 1;
    double lastRasterTime = -1;
    // What the tool-built preview was made from: rotation, scales, algorithms.
    std::optional<std::array<double, 5>> overlayKey;
    std::optional<Scheduler::TaskId> trailingRefresh;
    Point dragStartPoint;
    Rect dragStartBox;
    Point dragStartPivot;
    double dragStartRotation = 0;
    double dragStartScaleX = 1;
    double dragStartScaleY = 1;
    Point dragStartTranslate;
    std::string dragNote_;
    std::pair<double, double> dragNotedScales_;
    double lastPivotClickTime = -1e9;
    Point lastPivotClickPoint;
};

} // namespace ferno
