#pragma once

// The pencil: hard-edged strokes of the tip stamped at every pixel of the
// pointer's path (the integer line between events), mirrored by symmetry,
// clipped to the layer and the selection, written through the active ink and
// recorded as one "Pencil Stroke" when the button is released. Shift-click
// draws a line from the previous release, shift during a drag constrains it
// to 45 degrees, tile mode continues the stroke across the canvas edges, and
// tilemap layers go through the tilemap helper.

#include "model/Trace.h"
#include "tools/BrushShape.h"
#include "tools/BrushTip.h"
#include "tools/StrokeGeometry.h"
#include "tools/TilemapDrawHelper.h"
#include "tools/Tool.h"

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

namespace ferno {

class PencilTool final : public Tool {
public:
    // ---- Settings (copied in by the tool manager) ----------------------------
    int size = 1;
    BrushShape shape = BrushShape::circle;
    std::optional<std::vector<std::uint8_t>> customPixels;
    std::optional<std::vector<std::uint8_t>> customColorPixels;
    int customWidth = 0;
    int customHeight = 0;
    // Removes L-shaped corners while a one-pixel stroke is drawn.
    bool pixelPerfectMode = false;
    // Cleans a finished one-pixel stroke of its corners at release.
    bool antiJagMode = false;

    std::string name() const override { return "Pencil"; }
    std::string iconName() const override { return "pencil.line"; }
    ToolCommand command() const override { return ToolCommand::pencil; }

    void pointerDown(ToolContext context, double x, double y) override;
    void pointerDragged(ToolContext context, double x, double y) override;
    void pointerUp(ToolContext context, double x, double y) override;
    void reset() override;

    // The tip of the current size and shape (cached except for custom tips).
    const TipOffsets& stampOffsets();
    // The tip at another size (pressure-scaled stamps); a custom tip keeps its size.
    TipOffsets shapeOffsets(int s);

    bool isDrawing() const { return isDrawing_; }
    std::optional<PixelPoint> lastClickPoint() const { return lastClickPoint_; }
    // Centre of every stamp of the stroke with the symmetry copy it belongs
    // to (0 the stroke's own path, k the k-th mirror).
    struct Plotted {
        PixelPoint point;
        int copy = 0;
        friend bool operator==(const Plotted&, const Plotted&) = default;
    };
    const std::vector<Plotted>& plottedPoints() const { return plotted_; }
    TilemapDrawHelper& tilemapHelper() { return tilemapHelper_; }
    // Forgets which pixels the stroke already shifted along the shade ramp.
    void resetRampShiftTracking() { rampShifted_.clear(); }

private:
    // One stamp of the tip centred on canvas pixel (x, y).
    void stampDab(std::int64_t x, std::int64_t y, Artwork& artwork, const ToolContext& context, int copy);
    // stampDab at p and at each of its symmetry mirrors.
    void stampWithMirrors(PixelPoint p, Artwork& artwork, const ToolContext& context);
    void stampTile(PixelPoint p, Artwork& artwork, const ToolContext& context);
    void antiJagPass(Artwork& artwork, const ToolContext& context);
    void recordStroke(const Artwork& artwork, const ToolContext& context);
    std::uint32_t snapshotColor(int x, int y) const;
    void endStroke();

    bool isDrawing_ = false;
    std::optional<PixelPoint> lastPoint_;
    std::optional<PixelPoint> lastClickPoint_;
    std::optional<PixelPoint> dragAnchor_;
    bool shiftAtDown_ = false;
    std::vector<Plotted> plotted_;
    std::optional<StrokeSnapshot> snapshot_;
    std::unordered_set<std::int64_t> recorded_;
    std::unordered_set<std::int64_t> rampShifted_;
    TilemapDrawHelper tilemapHelper_;
    struct CachedTip {
        int size;
        BrushShape shape;
        TipOffsets offsets;
    };
    std::optional<CachedTip> cachedShapeOffsets_;
    TipOffsets customTip_;
};

} // namespace ferno
