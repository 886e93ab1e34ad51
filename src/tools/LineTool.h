#pragma once

// The line tool: a straight line from the press to the pointer, as thick as
// a square stamp of the line width (side 2 x (width / 2) + 1), shown as a
// live preview while dragging, drawn with its symmetry copies at release and
// recorded as one "Line". Shift snaps it to 45 degrees; tile mode continues
// it across the canvas edges.

#include "tools/ShapeTool.h"

namespace ferno {

class LineTool final : public ShapeTool {
public:
    int lineWidth = 1;
    // Allows the shift angle snap.
    bool snapToAngle = true;
    // Kept for the settings; lines are always drawn hard-edged.
    bool antiAliasing = false;
    bool backgroundMatch = true;

    std::string name() const override { return "Line"; }
    std::string iconName() const override { return "line.diagonal"; }
    ToolCommand command() const override { return ToolCommand::line; }

protected:
    PixelPoint pressPixel(const ToolContext& context, double x, double y) const override;
    PixelPoint endPixel(const ToolContext& context, PixelPoint start, double x, double y) const override;
    std::vector<PixelPoint> shapePoints(
        PixelPoint start, PixelPoint end, const ToolContext& context, const Artwork& artwork, bool final) const override;
    bool wrapsPoints() const override { return true; }
    bool listsUnchangedPixels() const override { return true; }
    void drawOnTilemap(PixelPoint start, PixelPoint end, Artwork& artwork, const ToolContext& context) override;
    std::string stepName() const override { return "Line"; }
    std::string tilemapStepName() const override { return "Line (Tilemap)"; }

private:
    // The square stamp of the line width.
    std::vector<IntPoint> stampOffsets() const;
    // The thin line from a to b, each pixel stamped with the square.
    std::vector<PixelPoint> linePixels(PixelPoint a, PixelPoint b) const;
};

} // namespace ferno
