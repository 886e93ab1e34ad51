#pragma once

// The brush: a stroke as a row of dabs spaced by the tip size (further apart
// when the pointer moves fast), each dab written at the brush's opacity over
// the colour each pixel had before the stroke, so overlapping dabs of one
// stroke do not build up; with partial flow a dab paints a random share of
// its pixels and builds up towards the colour, never past the opacity.
// Strokes are recorded as one "Brush Stroke".

#include "tools/TipStrokeTool.h"

#include <vector>

namespace ferno {

class BrushTool final : public TipStrokeTool {
public:
    // Stroke opacity, 0 to 1.
    double opacity = 1.0;

    std::string name() const override { return "Brush"; }
    std::string iconName() const override { return "paintbrush.pointed.fill"; }
    ToolCommand command() const override { return ToolCommand::brush; }

    TipOffsets scaledStampOffsets(int s) const override { return tipAtSize(s); }
    // The canvas pixels one dab at (x, y) covers (no pressure, rotation or
    // jitter): what the canvas outlines under the pointer.
    std::vector<Point> footprint(std::int64_t x, std::int64_t y);
    // The dab centres of the stroke's own path, in stroke order.
    std::vector<PixelPoint> strokeCenterPath() const { return primaryPath(); }

    std::vector<PixelPoint> dragDabs(PixelPoint last, PixelPoint to, const ToolContext& context) const override;

protected:
    void stampDab(std::int64_t x, std::int64_t y, Artwork& artwork, const ToolContext& context, int copy) override;
    std::string strokeActionName() const override { return "Brush Stroke"; }
    std::string tilemapActionName(bool stampMode) const override
    {
        return stampMode ? "Stamp Tile" : "Brush Stroke (Tilemap)";
    }
    bool dragReachesNextDab(PixelPoint last, PixelPoint to, const ToolContext& context) const override;
    DabStyle dabStyle() const override { return {opacity, true, true}; }
    TipOffsets tipAtSize(int s) const override;
};

} // namespace ferno
