#pragma once

// The overlay pass of the canvas: everything drawn over the presenter's
// picture that is not the artwork's pixels, in view points. What stands for
// a place on the canvas follows the mirrored view, as canvas input does:
// grids, the selection, the text tool's marks, effect handles,
// symmetry axes, slices and the brush outline; their words still read left
// to right. The guides and the labels beside the pointer never mirror.
// What is drawn is computed by the Qt-free overlay code of the canvas core;
// this class only paints it.
//
// The overlay never changes the document or the tools. Canvas input keeps
// the pointer fields of `inputs()` current and asks for a redraw.

#include "canvas/CanvasViewModel.h"
#include "canvas/overlays/BrushOutline.h"
#include "canvas/overlays/DynamicLightHandles.h"
#include "canvas/overlays/SelectionOutline.h"
#include "canvas/overlays/SliceMarkCache.h"
#include "libraries/BrushPreset.h"
#include "model/SymmetryState.h"
#include "ui/canvas/CanvasScene.h"
#include "ui/canvas/EffectHandlesPainter.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QTransform>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace ferno {

class TextTool;
class TransformTool;

struct CanvasOverlayInputs {
    std::optional<Point> mousePosition; // view points as shown (mirrored with the view)
    bool isMouseInCanvas = false;
    bool isMousePressed = false;
    OutlineTool outlineTool; // the current tool's footprint
    bool optionHeld = false; // also read live from the keyboard when painting
    bool editingEffectOnCanvas = false;
    std::optional<SymmetryState> symmetry; // the tools' state; else the artwork's
    bool symmetryHandleVisible = false;
    bool symmetryHandleDragging = false;
    std::vector<std::string> pointerLabel; // drawn beside the pointer when not empty
    bool showMoveEdgeDistances = false;
    // The selection: marching ants with this dash phase, or a tint over the
    // unselected canvas (red, green, blue 0...1 and opacity); hidden while a
    // transform shows its own box.
    double antsPhase = 0;
    bool selectionAsColorOverlay = false;
    double overlayRed = 1, overlayGreen = 32.0 / 255, overlayBlue = 32.0 / 255, overlayOpacity = 0.4;
    bool transformActive = false;
    // The selection tools' shapes in progress, in canvas pixels.
    std::optional<Rect> marqueeRect;
    bool marqueeIsEllipse = false;
    std::vector<Point> polygonVertices;
    std::optional<int> polygonSelectedVertex;
    std::vector<Point> lassoPoints;
    std::optional<Rect> slicePreview;
    const TransformTool* transform = nullptr; // the active transform, drawn over the picture
    TextTool* textTool = nullptr; // the current text tool: its open text, caret and buttons
    std::optional<Rect> moveLayerFrame; // where the layer a move drags stands now, in artwork pixels
    // The effects edited on the canvas (their layer and id) and the light's
    // handle being dragged.
    struct EffectRef {
        int layerIndex = 0;
        Uuid effectID;
    };
    std::optional<EffectRef> gradientEffect;
    std::optional<EffectRef> dynamicLightEffect;
    std::optional<DynamicLightHandleDragTarget> dynamicLightHeld;
    // The gradient tool's drag, in canvas pixels, with its end colours.
    struct GradientToolLine {
        IntPoint start;
        IntPoint end;
        PixelColor startColor;
        PixelColor endColor;
    };
    std::optional<GradientToolLine> gradientToolLine;
    // Slices: the slice tool's selection shows its handles while the tool is current.
    bool sliceToolCurrent = false;
    std::optional<Uuid> selectedSliceID;
    PixelColor slicePreviewColor {0, 200, 255, 255};
    // A painting tool's brush that takes its tip from the artwork.
    std::optional<BrushTipSource> brushSource;
    bool brushSourceIsDynamic = false;
    // The tilemap stamp: the tile and its flips.
    bool tilemapStampMode = false;
    int activeLayerIndex = -1;
    std::uint32_t selectedTileID = 0;
    bool stampFlipX = false, stampFlipY = false, stampFlipD = false;
    // The theme's accent (the text frame, the gradient's start disc without colours).
    QColor accent {0x2f, 0x80, 0xed};
    // A stroke's working copy, set for one paint: a dragged selection's ants
    // follow it before the document learns of the move.
    const Artwork* workingArtwork = nullptr;
};

class CanvasOverlayPainter {
public:
    explicit CanvasOverlayPainter(const CanvasViewModel& model)
        : model_(model)
    {
    }

    CanvasOverlayInputs& inputs() { return inputs_; }

    // Whether a change of this view option changes what the overlay shows.
    static bool concerns(CanvasViewModel::Property property);

    // suppressExpensive: the viewport is moving; axes, guides and the
    // outline wait for it to rest.
    void paint(QPainter& painter, QSize viewSize, const CanvasSceneState& scene, const Artwork& artwork,
        bool suppressExpensive, bool darkTheme);

    // The slices the last paint drew the outlines of (for tests).
    const SliceList& drawnSlices() const { return drawnSlices_; }

private:
    void paintSelection(QPainter& painter, const QRectF& rect, double zoom, const Artwork& artwork);
    void paintSelectionPreviews(QPainter& painter, const QRectF& rect, double zoom);
    // The gradient line, the edited effects' handles, slices and the stamp preview.
    void paintToolMarks(QPainter& painter, const Rect& canvasRect, double zoom, const Artwork& artwork);
    // Only the slices that reach into the view; marks kept until the slices or the view change.
    void paintSlices(QPainter& painter, QSize viewSize, const Rect& canvasRect, double zoom, const Artwork& artwork);

    const CanvasViewModel& model_;
    CanvasOverlayInputs inputs_;
    SelectionOutlineCache selectionOutline_;
    QPainterPath selectionScreenPath_;
    std::uint64_t selectionScreenGeneration_ = 0;
    double selectionScreenZoom_ = 0;
    QPointF selectionScreenOrigin_;
    QImage selectionTint_;
    std::uint64_t selectionTintKey_ = 0;
    SliceMarkCache sliceMarks_;
    std::optional<SliceTagReach> sliceTags_;
    QImage sliceImage_;
    std::uint64_t sliceImageRevision_ = 0;
    QTransform sliceImageTransform_;
    SliceList drawnSlices_;
};

} // namespace ferno
