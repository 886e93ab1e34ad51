#pragma once

// What the line, rectangle and ellipse tools share: a press that fixes the
// start, drags that replace a live preview in the layer itself (the pixels
// the previous preview covered are put back first), and a release that puts
// the preview back, draws the final shape and records one step through
// commitShapeChange, or on a tilemap layer paints through the tilemap helper
// and records its step. Shapes write the foreground colour unchanged: no
// ink, no blending.

#include "tools/StrokeGeometry.h"
#include "tools/TilemapDrawHelper.h"
#include "tools/Tool.h"

#include <optional>
#include <string>
#include <vector>

namespace ferno {

class ShapeTool : public Tool {
public:
    void pointerDown(ToolContext context, double x, double y) override;
    void pointerDragged(ToolContext context, double x, double y) override;
    void pointerUp(ToolContext context, double x, double y) override;
    // Back to idle; a preview in the document stays there, unrecorded.
    void reset() override;

    std::optional<PixelPoint> startPoint() const { return startPoint_; }
    // The end pixel of the current preview.
    std::optional<PixelPoint> currentEndPoint() const { return currentEndPoint_; }
    TilemapDrawHelper& tilemapHelper() { return tilemapHelper_; }

protected:
    // The start pixel of a press.
    virtual PixelPoint pressPixel(const ToolContext& context, double x, double y) const
    {
        return context.pixelPoint(x, y);
    }
    // The end pixel for the pointer. Default: shift makes the box square,
    // keeping the pointer's direction (a zero difference counts as positive).
    virtual PixelPoint endPixel(const ToolContext& context, PixelPoint start, double x, double y) const;
    // The canvas points to write, in order, symmetry mirrors included where
    // the shape has them (`final` for the release, else the preview).
    virtual std::vector<PixelPoint> shapePoints(
        PixelPoint start, PixelPoint end, const ToolContext& context, const Artwork& artwork, bool final) const = 0;
    // Whether points are wrapped into the canvas by the tile mode.
    virtual bool wrapsPoints() const { return false; }
    // Whether the step lists written pixels that kept their colour.
    virtual bool listsUnchangedPixels() const { return false; }
    // The final shape on a tilemap layer. Default: every final point as a
    // one-pixel footprint.
    virtual void drawOnTilemap(PixelPoint start, PixelPoint end, Artwork& artwork, const ToolContext& context);
    virtual std::string stepName() const = 0;
    virtual std::string tilemapStepName() const = 0;

    // Each point followed by its symmetry mirrors.
    static std::vector<PixelPoint> withMirrors(
        const std::vector<PixelPoint>& points, const ToolContext& context, const Artwork& artwork);

    TilemapDrawHelper tilemapHelper_;

private:
    struct PlacedPixel {
        int x = 0;
        int y = 0;
        PixelColor old;
    };
    // The points that land in layer L (wrapped when the shape wraps, inside
    // the layer and the selection), in cel coordinates with their current
    // colour; the first point at a position wins.
    std::vector<PlacedPixel> place(const std::vector<PixelPoint>& points, const Artwork& artwork,
        const ToolContext& context, int layerIndex) const;
    void endShape();

    std::optional<PixelPoint> startPoint_;
    std::optional<PixelPoint> currentEndPoint_;
    // What the current preview covered, to be put back.
    std::vector<PlacedPixel> saved_;
};

} // namespace ferno
