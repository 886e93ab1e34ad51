#pragma once

// The fill: on the press, the region of the active cel connected to the
// clicked pixel (4-connected) whose colours lie within the tolerance of the
// clicked colour, or with `contiguous` off every such pixel of the cel, takes
// the foreground colour (the background colour when that is the target); the
// release records it as one "Fill" step. With `fillAllLayers` the region is
// found in the frame as the canvas shows it, and still written into the
// active cel alone. Tilemap layers fill whole cells through the tilemap
// helper.
//
// The region is found by scanlines over one visited bit per layer pixel and
// kept as runs (FillChange), so filling a large empty layer needs a few
// megabytes beside the cel itself.

#include "tools/FillChange.h"
#include "tools/TilemapDrawHelper.h"
#include "tools/Tool.h"

namespace ferno {

class FillTool final : public Tool {
public:
    // Largest per-channel difference (alpha included) that still matches.
    int tolerance = 0;
    // True: the connected region; false: every matching pixel of the cel.
    bool contiguous = true;
    // "Background" fills with the background colour; anything else with the foreground.
    std::string colorTarget = "Foreground";
    // The region is bounded by every shown layer merged, not by the active cel.
    bool fillAllLayers = false;

    std::string name() const override { return "Fill"; }
    std::string iconName() const override { return "drop.fill"; }
    std::optional<std::string> customIconAsset() const override { return std::string("fill.tool"); }
    ToolCommand command() const override { return ToolCommand::fill; }

    void pointerDown(ToolContext context, double x, double y) override;
    void pointerDragged(ToolContext, double, double) override { }
    void pointerUp(ToolContext context, double x, double y) override;
    void reset() override;

    static bool colorsMatch(PixelColor a, PixelColor b, int tolerance);

    // The pixels the last press changed (cel coordinates) and their old colours.
    const FillChange& fillPixels() const { return fillPixels_; }
    TilemapDrawHelper& tilemapHelper() { return tilemapHelper_; }

    // The searches, on the cel image as it was before the fill. (cx, cy) is
    // the cel's position, for testing the selection in canvas coordinates;
    // w and h the layer's size.
    static FillChange floodFill(const PixelBuffer& image, int w, int h, int startX, int startY, PixelColor target,
        int tolerance, const Selection* selection, int cx, int cy);
    static FillChange globalFill(const PixelBuffer& image, int w, int h, PixelColor target, int tolerance,
        const Selection* selection, int cx, int cy);

private:
    FillChange fillPixels_;
    TilemapDrawHelper tilemapHelper_;
};

} // namespace ferno
