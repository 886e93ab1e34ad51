#pragma once

// The polygonal selection: vertices placed click by click on pixel corners,
// shown live as the selection once there are two; vertices can be dragged,
// inserted on an edge and removed (Option-click or right-click), the last
// one taken back with Command-Z or Delete. Return closes the polygon into
// the selection (inverted with the inverse option), Escape cancels it.
// Closed, a press inside the selection drags it. The polygon always
// replaces the selection. An open polygon survives tool switches (the tool
// manager does not reset this tool), except a switch to the transform tool.

#include "model/Selection.h"
#include "tools/StrokeGeometry.h"
#include "tools/Tool.h"

#include <functional>
#include <optional>
#include <vector>

namespace ferno {

class PolygonalSelectTool final : public Tool {
public:
    std::vector<Point> vertices;
    std::optional<int> selectedVertexIndex;
    bool isActive = false;
    bool isFinalized = false;
    std::optional<Selection> previousSelection;
    std::optional<int> draggingVertexIndex;
    bool isMovingSelection = false;
    std::optional<PixelPoint> moveStartPoint;
    std::optional<Rect> selectionStartBounds;
    // A closed polygon covered no pixel; given the centroid of its vertices.
    std::function<void(Point)> onEmptySelection;

    std::string name() const override { return "Polygon Select"; }
    std::string iconName() const override { return "skew"; }
    ToolCommand command() const override { return ToolCommand::polygonalSelect; }

    void pointerDown(ToolContext context, double x, double y) override;
    void pointerDragged(ToolContext context, double x, double y) override;
    void pointerUp(ToolContext context, double x, double y) override;
    void reset() override;
    bool handleKeyDown(std::uint16_t keyCode, ModifierFlags modifiers, ToolContext context) override;

    void closePolygon(const ToolContext& context);
    void cancelPolygon(const ToolContext& context);
    void removeVertex(int index, const ToolContext& context);
    void insertVertex(int index, Point point, const ToolContext& context);
    // The edge within `radius` of p (lowest index on ties), as the index of its first vertex.
    std::optional<int> nearestEdge(Point p, double radius) const;
    // p moved onto the nearest multiple of 45 degrees from the anchor, same distance.
    static Point snapTo45Degrees(Point anchor, Point p);
    // The hit radius of a vertex in canvas pixels at a zoom level.
    static double vertexRadius(double zoom);

private:
    void clearPolygon();
    void previewUpdate(const ToolContext& context);
    // Records a vertex step from `old` to the selection read back.
    void recordVertexStep(const ToolContext& context, const std::string& name, const std::string& icon,
        std::optional<Selection> old);
};

} // namespace ferno
