#pragma once

// The rectangle and ellipse selection tools: drag out a rectangle from the
// press pixel (Shift square, Option from the centre; a key that chose the
// operation must be let go and pressed again before it shapes), snapped to
// whole tiles on a tilemap layer, and combine its shape with the selection.
// A click outside the selection deselects; a press inside a selection of the
// tool's own shape moves it. Each finished gesture that changes something is
// one undo step.

#include "model/Selection.h"
#include "tools/SelectionOperation.h"
#include "tools/StrokeGeometry.h"
#include "tools/Tool.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

class MarqueeSelectTool : public Tool {
public:
    std::optional<PixelPoint> startPoint;
    // The rubber band in canvas pixels; previewRect is what the canvas draws.
    std::optional<Rect> currentRect;
    std::optional<Rect> previewRect;
    bool isDragging = false;
    bool isMovingSelection = false;
    std::optional<Rect> selectionStartBounds;
    SelectionOperation operation = SelectionOperation::replace;
    bool hasDragged = false;
    std::optional<Selection> previousSelection;
    bool shiftPressedAtMouseDown = false;
    bool optionPressedAtMouseDown = false;
    bool shiftReleasedDuringDrag = false;
    bool optionReleasedDuringDrag = false;
    bool lastShiftState = false;
    bool lastOptionState = false;

    void pointerDown(ToolContext context, double x, double y) override;
    void pointerDragged(ToolContext context, double x, double y) override;
    void pointerUp(ToolContext context, double x, double y) override;
    void reset() override;

    // The operation the cursor badge shows: the keys while idle, the
    // gesture's operation during one.
    SelectionOperation cursorOperation(ModifierFlags modifiers) const;

protected:
    virtual SelectionType movableType() const = 0;
    virtual std::string stepName() const = 0;
    // The tool's shape over the rubber band within a canvas of W x H.
    virtual Selection shape(const Rect& rect, int canvasWidth, int canvasHeight) const = 0;

private:
    void fullReset();
};

class RectangleSelectTool final : public MarqueeSelectTool {
public:
    std::string name() const override { return "Rectangle Select"; }
    std::string iconName() const override { return "rectangle.dashed"; }
    ToolCommand command() const override { return ToolCommand::rectangleSelect; }

    // The active layer's RGBA under the selection, as a block of the
    // selection's bounds (unselected pixels 0); none without a selection or layer.
    std::optional<std::vector<std::uint8_t>> copySelectedPixels(const ToolContext& context) const;
    // Makes the selected pixels of the active layer transparent; no undo step.
    void clearSelectedPixels(const ToolContext& context) const;

protected:
    SelectionType movableType() const override { return SelectionType::rectangle; }
    std::string stepName() const override { return "Rectangular Selection"; }
    Selection shape(const Rect& rect, int canvasWidth, int canvasHeight) const override;
};

class EllipticalSelectTool final : public MarqueeSelectTool {
public:
    std::string name() const override { return "Ellipse Select"; }
    std::string iconName() const override { return "circle.dashed"; }
    ToolCommand command() const override { return ToolCommand::ellipticalSelect; }

protected:
    SelectionType movableType() const override { return SelectionType::ellipse; }
    std::string stepName() const override { return "Elliptical Selection"; }
    Selection shape(const Rect& rect, int canvasWidth, int canvasHeight) const override;
};

} // namespace ferno
