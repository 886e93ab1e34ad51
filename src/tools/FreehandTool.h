#pragma once

// What the freehand tools (pencil, brush, eraser) share: the course of a
// stroke from press to release, its records and its one undo step.
//
// A press refuses a locked layer, takes the snapshot of the cel (after the
// cel is made, so the first stroke into a new cel records its pixels), and
// paints the first dab or a shift-click line from the previous release. A
// drag joins the previous point to the new one (the tool decides where its
// dabs go), with the 45-degree constraint of shift and tile-mode wrapping.
// Every dab is repeated at its symmetry mirrors; each copy keeps its own
// number so clean-up passes treat the mirrors as paths of their own. On a
// tilemap layer the tool's tilemap helper takes the writes, and in stamp mode
// whole tiles are placed. The release runs the tool's clean-up passes on one
// working copy and records the step: its payload is prepared in the
// background and lands after the steps of every earlier stroke.

#include "model/Trace.h"
#include "tools/BrushTip.h"
#include "tools/StrokeGeometry.h"
#include "tools/TilemapDrawHelper.h"
#include "tools/Tool.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ferno {

class FreehandTool : public Tool {
public:
    void pointerDown(ToolContext context, double x, double y) override;
    void pointerDragged(ToolContext context, double x, double y) override;
    void pointerUp(ToolContext context, double x, double y) override;
    void reset() override;

    bool isDrawing() const { return isDrawing_; }
    std::optional<PixelPoint> lastPoint() const { return lastPoint_; }
    std::optional<PixelPoint> lastClickPoint() const { return lastClickPoint_; }
    // Centre of every dab of the stroke with the symmetry copy it belongs to
    // (0 the stroke's own path, k the k-th mirror).
    struct Plotted {
        PixelPoint point;
        int copy = 0;
        friend bool operator==(const Plotted&, const Plotted&) = default;
    };
    const std::vector<Plotted>& plottedPoints() const { return plotted_; }
    // The dab centres of the stroke's own path, in stroke order.
    std::vector<PixelPoint> primaryPath() const;
    TilemapDrawHelper& tilemapHelper() { return tilemapHelper_; }
    // Forgets which pixels the stroke already shifted along the shade ramp,
    // so the "Shade Ramp" ink can shift them again.
    void resetRampShiftTracking() { rampShifted_.clear(); }

    // The tip offsets of the current settings (also what the tilemap helper stamps).
    virtual const TipOffsets& stampOffsets() = 0;
    // The dab centres a drag from `last` to `to` paints (unwrapped, `last`
    // itself excluded: the previous event painted it). Default: every pixel
    // of the line.
    virtual std::vector<PixelPoint> dragDabs(PixelPoint last, PixelPoint to, const ToolContext& context) const;

protected:
    // ---- What each tool decides ----------------------------------------------
    // One dab centred on canvas pixel (x, y) of the working copy.
    virtual void stampDab(std::int64_t x, std::int64_t y, Artwork& artwork, const ToolContext& context, int copy) = 0;
    // The name of the stroke's undo step, and of its step on a tilemap layer.
    virtual std::string strokeActionName() const = 0;
    virtual std::string tilemapActionName(bool stampMode) const = 0;
    // False when a drag event is too short to paint; the stroke then keeps
    // measuring from the same point.
    virtual bool dragReachesNextDab(PixelPoint last, PixelPoint to, const ToolContext& context) const;
    // One write of a tilemap stroke at a pixel. Default: the tip's stamp of
    // the stamped tile in stamp mode, else the tip painted into the tiles.
    virtual void tilemapWrite(PixelPoint p, Artwork& artwork, const ToolContext& context);
    // Whether ordinary tilemap strokes go through stampDab (with mirrors and
    // shift-click lines) instead of one tilemapWrite per point.
    virtual bool tilemapStrokesUseDabs() const { return false; }
    // Whether stamp mode places tileset tiles on ordinary layers.
    virtual bool placesTilesOnOrdinaryLayers() const { return true; }
    // Whether shift during a drag snaps it to 45 degrees.
    virtual bool constrainsShiftDrag() const { return true; }
    // Clean-up passes at release on the working copy (not on tilemap layers).
    virtual void releasePasses(Artwork& artwork, const ToolContext& context)
    {
        (void)artwork;
        (void)context;
    }

    // ---- Shared operations ----------------------------------------------------
    // stampDab at p and at each of its symmetry mirrors.
    void paintWithMirrors(PixelPoint p, Artwork& artwork, const ToolContext& context);
    // Live pixel-perfect: when the copy's last two dabs and (x, y) make an L,
    // the corner returns to its colour from before the stroke and leaves the
    // path and the records.
    void removeLiveCorner(std::int64_t x, std::int64_t y, int copy, Artwork& artwork, int layerIndex);
    // Places the stamped tile on an ordinary layer; its pixels join the records.
    void placeTile(PixelPoint p, Artwork& artwork, const ToolContext& context);
    // Removes the L corners of each copy's path and completes the kept path:
    // recorded pixels off it return to their snapshot colour, kept pixels no
    // dab changed are composited with the ink at this opacity (over the
    // snapshot colour when `overSnapshot`, else over the current colour).
    void antiJagPass(Artwork& artwork, const ToolContext& context, double inkOpacity, bool overSnapshot);
    // Adds selective anti-aliasing at the stroke's corners into the records.
    void selectiveAntiAliasPass(Artwork& artwork, const ToolContext& context);
    // Sends the stroke's changed pixels to the history as one step.
    void recordStroke(const Artwork& artwork, const ToolContext& context);
    std::uint32_t snapshotColor(int x, int y) const { return snapshot_ ? snapshot_->pixel(x, y) : 0; }
    void endStroke();

    // Evenly spaced dab centres from `last` (excluded) to `to`: n =
    // ceil(distance / (spacing x speedFactor)) steps, each rounded half away
    // from zero.
    static std::vector<PixelPoint> spacedDabs(PixelPoint last, PixelPoint to, double spacing, double speedFactor);
    // The active layer's size and its cel's position (truncated), which map
    // canvas pixels to cel pixels and stroke indices.
    struct CelFrame {
        int width = 0;
        int height = 0;
        std::int64_t x = 0;
        std::int64_t y = 0;
        bool contains(std::int64_t cx, std::int64_t cy) const { return cx >= 0 && cy >= 0 && cx < width && cy < height; }
    };
    // Nothing for a layer index out of range.
    static std::optional<CelFrame> celFrame(const Artwork& artwork, int layerIndex);
    // Whether the index names a layer of the artwork.
    static bool hasLayer(const Artwork& artwork, int layer)
    {
        return layer >= 0 && std::size_t(layer) < artwork.layers.size();
    }

    bool isDrawing_ = false;
    std::optional<PixelPoint> lastPoint_;
    std::optional<PixelPoint> lastClickPoint_;
    std::optional<PixelPoint> dragAnchor_;
    bool shiftAtDown_ = false;
    std::vector<Plotted> plotted_;
    std::optional<StrokeSnapshot> snapshot_;
    // Stroke records keyed by y x layer width + x in cel coordinates.
    std::unordered_set<std::int64_t> recorded_;
    std::unordered_set<std::int64_t> rampShifted_;
    std::unordered_map<std::int64_t, PixelColor> strokeColors_;
    TilemapDrawHelper tilemapHelper_;
};

} // namespace ferno
