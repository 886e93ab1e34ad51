#pragma once

// The eraser: a round stamp along the stroke that makes pixels transparent
// at full opacity, and at a lower opacity lowers each pixel's alpha to a
// fixed share of the alpha it had when the stroke began, so going over a
// place twice in one stroke erases no further. It never consults the ink or
// the colours. On a tilemap layer it clears the cells its stamps touch.
// Strokes are recorded as one "Erase" ("Erase (Tilemap)", "Erase Tile").

#include "tools/FreehandTool.h"

#include <optional>
#include <vector>

namespace ferno {

class EraserTool final : public FreehandTool {
public:
    // Stamp diameter in pixels.
    int size = 1;
    // Strength, 0 to 1.
    double opacity = 1.0;
    // Removes L-shaped corners of one-pixel strokes while they are drawn.
    bool pixelPerfectMode = false;

    std::string name() const override { return "Eraser"; }
    std::string iconName() const override { return "eraser"; }
    ToolCommand command() const override { return ToolCommand::eraser; }

    // The round stamp of the current size (cached per size).
    const TipOffsets& stampOffsets() override;
    // The canvas pixels a stamp at (x, y) covers: what the canvas outlines.
    std::vector<PixelPoint> stampPoints(std::int64_t x, std::int64_t y);

    std::vector<PixelPoint> dragDabs(PixelPoint last, PixelPoint to, const ToolContext& context) const override;

protected:
    void stampDab(std::int64_t x, std::int64_t y, Artwork& artwork, const ToolContext& context, int copy) override;
    std::string strokeActionName() const override { return "Erase"; }
    std::string tilemapActionName(bool stampMode) const override
    {
        return stampMode ? "Erase Tile" : "Erase (Tilemap)";
    }
    void tilemapWrite(PixelPoint p, Artwork& artwork, const ToolContext& context) override;
    bool placesTilesOnOrdinaryLayers() const override { return false; }
    bool constrainsShiftDrag() const override { return false; }

private:
    struct CachedStamp {
        int size;
        TipOffsets offsets;
    };
    std::optional<CachedStamp> cachedStamp_;
};

} // namespace ferno
