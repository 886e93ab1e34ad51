#pragma once

// The overlay pass of the canvas: everything drawn over the presenter's
// picture that is not the artwork's pixels, in view points. Onion skins and
// the grids follow the mirrored view; the symmetry axes, guides, brush
// outline and labels never mirror. What is drawn is computed by the
// Qt-free overlay code of the canvas core; this class only paints it.
//
// The overlay never changes the document or the tools. Canvas input keeps
// the pointer fields of `inputs()` current and asks for a redraw.

#include "canvas/overlays/BrushOutline.h"
#include "canvas/CanvasViewModel.h"
#include "canvas/overlays/OnionSkins.h"
#include "model/SymmetryState.h"
#include "ui/canvas/CanvasScene.h"

#include <QImage>

#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace ferno {

class Artwork;
class TransformTool;

struct CanvasOverlayInputs {
    std::optional<Point> mousePosition; // view points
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
    const TransformTool* transform = nullptr; // the active transform, drawn over the picture
    std::optional<int> moveLayerIndex; // the layer a move drags (the document may name none)
};

class CanvasOverlayPainter {
public:
    explicit CanvasOverlayPainter(const CanvasViewModel& model) : model_(model) {}

    CanvasOverlayInputs& inputs() { return inputs_; }
    OnionSkinRenderer& onionSkins() { return onion_; }

    // Whether a change of this view option changes what the overlay shows.
    static bool concerns(CanvasViewModel::Property property);

    // suppressExpensive: the viewport is moving; onion skins, axes, guides
    // and the outline wait for it to rest.
    void paint(QPainter& painter, QSize viewSize, const CanvasSceneState& scene, const Artwork& artwork,
        bool suppressExpensive, bool darkTheme);

private:
    void paintOnionSkins(QPainter& painter, const QRectF& rect, const Artwork& artwork);

    const CanvasViewModel& model_;
    CanvasOverlayInputs inputs_;
    OnionSkinRenderer onion_;
    QImage onionImage_;
    std::uint64_t onionImageGeneration_ = ~std::uint64_t(0);
};

} // namespace ferno
