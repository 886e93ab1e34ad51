#pragma once

// The ellipse tool: an axis-aligned ellipse inscribed in the box between the
// press and the pointer (the pointer's own column and row lie outside it),
// as an outline of a line width or filled; mirrored by symmetry in the
// preview and at release; recorded as one "Ellipse". Shift makes it a circle.

#include "tools/ShapeTool.h"

namespace ferno {

class EllipseTool final : public ShapeTool {
public:
    bool filled = false;
    // Outline thickness; at half the smaller side or more the ellipse is filled.
    int lineWidth = 1;

    std::string name() const override { return "Ellipse"; }
    std::string iconName() const override { return "oval"; }
    ToolCommand command() const override { return ToolCommand::ellipse; }

    // The shape's canvas pixels for a press and end pixel, row by row.
    std::vector<PixelPoint> ellipsePixels(PixelPoint start, PixelPoint end) const;

protected:
    std::vector<PixelPoint> shapePoints(
        PixelPoint start, PixelPoint end, const ToolContext& context, const Artwork& artwork, bool final) const override;
    std::string stepName() const override { return "Ellipse"; }
    std::string tilemapStepName() const override { return "Ellipse (Tilemap)"; }
};

} // namespace ferno
