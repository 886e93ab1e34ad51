#pragma once

// The pencil: hard-edged strokes of the tip stamped at every pixel of the
// pointer's path (the integer line between events), each stamp composited
// over the pixel's current colour, so overlapping stamps of one stroke build
// up. Pixel-perfect mode removes L-shaped corners of a one-pixel stroke while
// it is drawn. Strokes are recorded as one "Pencil Stroke".

#include "tools/TipStrokeTool.h"

namespace ferno {

class PencilTool final : public TipStrokeTool {
public:
    // Removes L-shaped corners while a one-pixel stroke is drawn.
    bool pixelPerfectMode = false;

    std::string name() const override { return "Pencil"; }
    std::string iconName() const override { return "pencil.line"; }
    ToolCommand command() const override { return ToolCommand::pencil; }

    // The tip at a pressure-reduced size; a custom tip keeps its full size.
    TipOffsets scaledStampOffsets(int s) const override;

protected:
    void stampDab(std::int64_t x, std::int64_t y, Artwork& artwork, const ToolContext& context, int copy) override;
    std::string strokeActionName() const override { return "Pencil Stroke"; }
    std::string tilemapActionName(bool stampMode) const override
    {
        return stampMode ? "Stamp Tile" : "Pencil Stroke (Tilemap)";
    }
    bool tilemapStrokesUseDabs() const override { return true; }
    DabStyle dabStyle() const override { return {}; }
    TipOffsets tipAtSize(int s) const override;
};

} // namespace ferno
