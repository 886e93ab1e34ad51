#pragma once

// The lasso: a hand-drawn outline on pixel corners whose inside is combined
// with the selection at its start. In "contour" mode the outline follows the
// drag and closes on release, the selection following it live; in "free"
// mode the path stays open across releases (drags add freehand stretches,
// clicks straight ones) and closes when the pointer returns to its start,
// by a click on its last point, or by Return. A press inside the selection
// without Shift or Option drags the selection instead.

#include "model/Selection.h"
#include "tools/SelectionOperation.h"
#include "tools/StrokeGeometry.h"
#include "tools/Tool.h"

#include <optional>
#include <string>
#include <vector>

namespace ferno {

class LassoTool final : public Tool {
public:
    std::string lassoMode = "contour";
    std::vector<Point> points;
    bool isDragging = false;
    bool isFreePathPending = false;
    std::optional<Selection> previousSelection;
    std::optional<Selection> baseSelection;
    SelectionOperation booleanMode = SelectionOperation::replace;
    bool isMovingSelection = false;
    std::optional<PixelPoint> moveStartPoint;
    std::optional<Rect> selectionStartBounds;
    static constexpr double closeTolerance = 6;

    std::string name() const override { return "Lasso"; }
    std::string iconName() const override { return "lasso"; }
    ToolCommand command() const override { return ToolCommand::lassoSelect; }

    void pointerDown(ToolContext context, double x, double y) override;
    void pointerDragged(ToolContext context, double x, double y) override;
    void pointerUp(ToolContext context, double x, double y) override;
    void reset() override;
    bool handleKeyDown(std::uint16_t keyCode, ModifierFlags modifiers, ToolContext context) override;

    // Writes the outline's combination into the artwork; with `commit`
    // records "Lasso Selection".
    void applyLasso(const ToolContext& context, bool commit);
    void closeFreePath(const ToolContext& context);

private:
    bool isFree() const { return lassoMode == "free"; }
    void restoreAndDrop(const ToolContext& context);
};

} // namespace ferno
