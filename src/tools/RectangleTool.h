#pragma once

// The rectangle tool: an axis-aligned rectangle spanned by the press and the
// pointer (both corners included), filled or as a border measured inwards,
// with optionally rounded corners; mirrored by symmetry in the preview and
// at release; recorded as one "Rectangle". Shift makes it a square.

#include "tools/ShapeTool.h"

namespace ferno {

// The pixels of the rectangle x0...x1 by y0...y1 row by row, each row left to
// right: filled, or a border `lineWidth` wide inside it (filled when the
// inner rectangle is empty), with corners of the radius (limited to half the
// shorter side, rounded down).
std::vector<PixelPoint> roundedRectanglePixels(std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1,
    bool filled, int lineWidth, int cornerRadius);

class RectangleTool final : public ShapeTool {
public:
    bool filled = false;
    // Border width, measured inwards.
    int lineWidth = 1;
    int cornerRadius = 0;
    // Kept for the settings; rectangles are always drawn hard-edged.
    bool antiAliasing = false;
    bool backgroundMatch = true;

    std::string name() const override { return "Rectangle"; }
    std::string iconName() const override { return "rectangle"; }
    ToolCommand command() const override { return ToolCommand::rectangle; }

protected:
    std::vector<PixelPoint> shapePoints(
        PixelPoint start, PixelPoint end, const ToolContext& context, const Artwork& artwork, bool final) const override;
    std::string stepName() const override { return "Rectangle"; }
    std::string tilemapStepName() const override { return "Rectangle (Tilemap)"; }
};

} // namespace ferno
