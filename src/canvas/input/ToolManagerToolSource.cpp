/*
 * Lets the canvas work with a ToolManager: commands are passed straight on, and state is read back
 * as one CanvasToolSettings value. settings() fills a new value at each call, first with what
 * holds for whichever tool is current, then with the parts that depend on the current tool. Fields
 * whose condition fails keep their defaults, so nothing lingers from an earlier call. The value
 * also carries pointers to the manager's own tools, so it must not be used after the manager is
 * gone.
 */
#include "canvas/input/ToolManagerToolSource.h"

#include "tools/ToolManager.h"

namespace ferno {

// The tool getters here take addresses of the manager's tools, so unlike a source over loose
// pointers they do not return null.
Tool* ToolManagerToolSource::currentTool() { return &manager_.currentTool(); }
void ToolManagerToolSource::selectTool(Tool& tool) { manager_.setCurrentTool(tool); }
Tool* ToolManagerToolSource::moveTool() { return &manager_.moveTool; }
EyedropperTool* ToolManagerToolSource::eyedropperTool() { return &manager_.eyedropperTool; }
Tool* ToolManagerToolSource::eraserTool() { return &manager_.eraserTool; }
int ToolManagerToolSource::activeLayerIndex() const { return manager_.activeLayerIndex(); }
void ToolManagerToolSource::setActiveLayerIndex(int index) { manager_.activeLayerIndex.set(index); }

CanvasToolSettings ToolManagerToolSource::settings() const
{
    const ToolManager& m = manager_;
    CanvasToolSettings s;
    s.foregroundColor = m.foregroundColor();
    s.backgroundColor = m.backgroundColor();
    s.selectionMode = m.selectionMode();
    s.inverseSelection = m.inverseSelection();
    s.inkType = m.inkType();
    s.rampIndices = m.rampIndices();
    s.rampSmartMode = m.rampSmartMode();
    s.rampShadingTolerance = m.rampShadingTolerance();
    s.brushSelectiveAAEnabled = m.brushSelectiveAAEnabled();
    s.brushSelectiveAAFactor = m.brushSelectiveAAFactor();
    // With no preset selected, s.brush is left at its default.
    if (const std::optional<BrushPreset> preset = m.brushManager.selectedPreset()) {
        CanvasBrushDynamics b;
        b.flow = preset->flow;
        b.jitter = preset->jitter;
        b.rotationMin = preset->rotationMin;
        b.rotationMax = preset->rotationMax;
        b.ditherPattern = preset->ditherPattern;
        b.algorithmicDitherPatterns = preset->algorithmicDitherPatterns;
        // Any alignment in force other than canvas reads as false.
        b.tipIsCanvasAligned = preset->alignmentInForce() == BrushTipAlignment::canvas;
        b.pressureEnabled = preset->pressureEnabled;
        b.pressureSensitivity = preset->pressureSensitivity;
        s.brush = b;
    }
    s.symmetryState = m.symmetryState();
    s.tilemapStampMode = m.tilemapStampMode();
    s.selectedTileID = m.selectedTileID();
    s.stampFlipX = m.stampFlipX();
    s.stampFlipY = m.stampFlipY();
    s.stampFlipD = m.stampFlipD();
    s.selectedTilesetID = m.selectedTilesetID();
    // Either effect is enough for this flag. The two handles below are filled independently, so
    // both can be present at once.
    s.editsEffectOnCanvas = m.selectedGradientEffect().has_value() || m.selectedDynamicLightEffect().has_value();
    if (const auto& h = m.selectedGradientEffect()) s.gradientEffect = CanvasEffectHandle {h->layerIndex, h->effectID};
    if (const auto& h = m.selectedDynamicLightEffect())
        s.dynamicLightEffect = CanvasEffectHandle {h->layerIndex, h->effectID};
    // Only the exact text "Out" counts; any other value reads as not zooming out.
    s.zoomModeOut = m.zoomMode() == "Out";
    s.pixelSize = m.pixelSize();
    s.brushSize = m.brushSize();
    s.eraserSize = m.eraserSize();
    s.transformActive = m.transformTool.isActive();
    // The box is read only while the transform is active, whereas the tool pointer below is set
    // regardless.
    if (s.transformActive) s.transformBox = m.transformTool.canvasBox();
    // Always the tool: the overlay draws it whenever it is active, also when
    // it became active between two syncs.
    s.transform = &m.transformTool;
    if (&m.currentTool() == &m.textTool) s.textTool = &manager_.textTool;
    // Both conditions are needed: the move tool must be current and in the middle of a move,
    // otherwise no offset is reported.
    if (&m.currentTool() == &m.moveTool && m.moveTool.isMoving) s.moveOffset = m.moveTool.moveOffset;
    // From here on tools are recognised by address, not by name or kind. A current tool that
    // matches none of the branches leaves the outline at its default.
    const Tool* tool = &m.currentTool();
    // A reference into s, so what the branches assign ends up in the returned value. They read
    // s.pixelSize, s.brushSize and s.eraserSize, which therefore have to be copied before this
    // point.
    OutlineTool& o = s.outlineTool;
    if (tool == &m.pencilTool) {
        // The pencil hands over its shape and size with an empty pixel list; the brush and eraser
        // branches work out their outline pixels here, at each call.
        o = {OutlineToolKind::pencil, s.pixelSize, m.pencilShape(), {}, 1};
    } else if (tool == &m.brushTool) {
        o = {OutlineToolKind::brush, s.brushSize, m.brushShape(), pencilOutlinePixels(m.brushShape(), s.brushSize), 1};
    } else if (tool == &m.eraserTool) {
        // The eraser has no shape setting here: its outline is a circle at any size.
        o = {OutlineToolKind::eraser, s.eraserSize, BrushShape::circle,
            pencilOutlinePixels(BrushShape::circle, s.eraserSize), 1};
    } else if (tool == &m.swatchTool) {
        // Only the kind and sample size are set; the other outline fields keep their defaults.
        o.kind = OutlineToolKind::swatch;
        o.sampleSize = ToolManager::swatchSampleSize(m.swatchAreaSize());
    } else if (tool == &m.fillTool) {
        o.kind = OutlineToolKind::fill;
    } else if (tool == &m.magicWandTool) {
        o.kind = OutlineToolKind::magicWand;
    }
    if (tool == &m.rectangleSelectTool || tool == &m.ellipticalSelectTool) {
        // The address test above has already settled that this is one of the two marquee tools, so
        // a static_cast is enough. A further tool let into that test must derive from
        // MarqueeSelectTool too.
        const auto& marquee = static_cast<const MarqueeSelectTool&>(*tool);
        s.selectionToolDragging = marquee.isDragging;
        s.selectionToolMovingSelection = marquee.isMovingSelection;
        s.selectionToolOperation = marquee.operation;
        s.selectionPreviewRect = marquee.previewRect;
        s.selectionPreviewIsEllipse = tool == &m.ellipticalSelectTool;
    }
    // Vertices are passed on only while a polygon is in progress; the tool being current is not
    // enough.
    if (tool == &m.polygonalSelectTool && m.polygonalSelectTool.isActive) {
        s.polygonVertices = m.polygonalSelectTool.vertices;
        s.polygonSelectedVertex = m.polygonalSelectTool.selectedVertexIndex;
    }
    // A path needs two points to have a segment, so a pending lasso with a single point is left
    // out.
    if (tool == &m.lassoSelectTool && m.lassoSelectTool.isFreePathPending && m.lassoSelectTool.points.size() >= 2)
        s.lassoPath = m.lassoSelectTool.points;
    if (tool == &m.sliceTool) {
        s.slicePreview = m.sliceTool.previewBounds;
        // Tells a current slice tool with no preview or selection apart from another tool being
        // current.
        s.sliceToolCurrent = true;
        s.selectedSliceID = m.sliceTool.selectedSliceID;
    }
    return s;
}

void ToolManagerToolSource::setSymmetryState(const SymmetryState& state) { manager_.symmetryState.set(state); }
void ToolManagerToolSource::setTilemapHighlightedCell(std::optional<std::pair<int, int>> cell)
{
    manager_.tilemapHighlightedCell.set(cell);
}
void ToolManagerToolSource::setCurrentModifierFlags(ModifierFlags flags)
{
    // The manager keeps the flags as their raw value, so they are unwrapped here.
    manager_.currentModifierFlags.set(flags.rawValue);
}
void ToolManagerToolSource::refreshDynamicBrushTip() { manager_.refreshDynamicBrush(); }
void ToolManagerToolSource::applyTempBrushSlot(int slot) { manager_.applyTempBrushSlot(slot); }
void ToolManagerToolSource::storeTempBrushSlot(int slot) { manager_.storeTempBrushSlot(slot); }
void ToolManagerToolSource::clearTempBrushSlot(int slot) { manager_.clearTempBrushSlot(slot); }

} // namespace ferno
