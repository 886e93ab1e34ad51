#pragma once

// The current tool and every setting a tool context carries, as the canvas
// input reads them. The tool manager provides them in the program; a small
// adapter over one tool serves tests and windows without a tool manager.

#include "base/Geometry.h"
#include "base/Uuid.h"
#include "tools/BoundingHandle.h"
#include "canvas/overlays/BrushOutline.h"
#include "model/Ink.h"
#include "model/PixelColor.h"
#include "model/SymmetryState.h"
#include "tools/ModifierFlags.h"
#include "tools/SelectionOperation.h"
#include "tools/TextTool.h"
#include "tools/transform/TransformTool.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ferno {

class EyedropperTool;
class Tool;
class ToolManager;

// The selected brush preset's dynamics; absent without a selected preset.
struct CanvasBrushDynamics {
    double flow = 1;
    double jitter = 0;
    int rotationMin = 0;
    int rotationMax = 0;
    std::optional<std::string> ditherPattern;
    std::optional<std::vector<std::string>> algorithmicDitherPatterns;
    bool tipIsCanvasAligned = false;
    bool pressureEnabled = true;
    double pressureSensitivity = 0.5;
};

// An effect chosen for editing on the canvas: its layer and its id.
struct CanvasEffectHandle {
    int layerIndex = 0;
    Uuid effectID;
    friend bool operator==(const CanvasEffectHandle&, const CanvasEffectHandle&) = default;
};

struct CanvasToolSettings {
    PixelColor foregroundColor {0, 0, 0, 255};
    PixelColor backgroundColor {255, 255, 255, 255};
    SelectionOperation selectionMode = SelectionOperation::replace;
    bool inverseSelection = false;
    InkType inkType = InkType::normal;
    std::vector<int> rampIndices;
    bool rampSmartMode = false;
    int rampShadingTolerance = 0;
    bool brushSelectiveAAEnabled = false;
    double brushSelectiveAAFactor = 0;
    std::optional<CanvasBrushDynamics> brush;
    SymmetryState symmetryState;
    bool tilemapStampMode = false;
    std::uint32_t selectedTileID = 0;
    bool stampFlipX = false;
    bool stampFlipY = false;
    bool stampFlipD = false;
    std::optional<Uuid> selectedTilesetID;
    // A gradient or dynamic-light effect is being edited on the canvas.
    bool editsEffectOnCanvas = false;
    std::optional<CanvasEffectHandle> gradientEffect;
    std::optional<CanvasEffectHandle> dynamicLightEffect;

    // What the cursor and the brush outline show.
    bool zoomModeOut = false; // the zoom tool zooms out
    int pixelSize = 1;
    int brushSize = 1;
    int eraserSize = 1;
    OutlineTool outlineTool; // the current tool's footprint
    // The rectangle and ellipse selection tools' press in progress.
    bool selectionToolDragging = false;
    bool selectionToolMovingSelection = false;
    SelectionOperation selectionToolOperation = SelectionOperation::replace;
    // The selection and slice tools' shapes in progress, in canvas pixels.
    std::optional<Rect> selectionPreviewRect;
    bool selectionPreviewIsEllipse = false;
    std::vector<Point> polygonVertices; // the open polygon
    std::optional<int> polygonSelectedVertex;
    std::vector<Point> lassoPath; // the open free path
    std::optional<Rect> slicePreview;
    // The slice tool is current, with the slice it has selected.
    bool sliceToolCurrent = false;
    std::optional<Uuid> selectedSliceID;
    // The transform tool holds a transform, and its box when known.
    bool transformActive = false;
    std::optional<TransformBoxGeometry> transformBox;
    // The transform tool, for its box and floating piece while active; null without one.
    const TransformTool* transform = nullptr;
    // The move tool's offset while it drags (the pointer label, edge distances).
    std::optional<IntPoint> moveOffset;
    // The text tool while it is current: the overlay draws its open text and
    // writes back where it drew the commit and cancel buttons.
    TextTool* textTool = nullptr;
};

class CanvasToolSource {
public:
    virtual ~CanvasToolSource() = default;

    // Null when no tool is current.
    virtual Tool* currentTool() = 0;
    // Makes the tool current with the manager's switching rules.
    virtual void selectTool(Tool& tool) = 0;
    virtual Tool* moveTool() = 0;
    virtual EyedropperTool* eyedropperTool() = 0;
    // The eraser, for right-button erasing; null where there is none.
    virtual Tool* eraserTool() { return nullptr; }

    virtual int activeLayerIndex() const = 0;
    // Observers hear of it only when the index changes.
    virtual void setActiveLayerIndex(int index) = 0;
    // The settings as they are at this moment.
    virtual CanvasToolSettings settings() const = 0;
    virtual void setSymmetryState(const SymmetryState& state) = 0;
    // The tilemap cell under the pointer (column, row), or none.
    virtual void setTilemapHighlightedCell(std::optional<std::pair<int, int>> cell) { (void)cell; }
    virtual void setCurrentModifierFlags(ModifierFlags flags) = 0;

    // A brush whose tip follows the artwork takes it afresh.
    virtual void refreshDynamicBrushTip() = 0;
    virtual void applyTempBrushSlot(int slot) = 0;
    virtual void storeTempBrushSlot(int slot) = 0;
    virtual void clearTempBrushSlot(int slot) = 0;

    // The tool manager behind the source, if there is one: the canvas menus
    // change its sizes, modes and brush library.
    virtual ToolManager* toolManager() { return nullptr; }
};

} // namespace ferno
