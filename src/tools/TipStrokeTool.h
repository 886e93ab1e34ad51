#pragma once

// The freehand tools that paint with a tip through the active ink: the
// pencil and the brush. They share the tip settings, the dab dynamics (pen
// pressure, flow, jitter, rotation by setting or tilt, colour tips,
// canvas-anchored tips, ordered and noise dither, the "Shade Ramp" guard),
// the per-pixel writer and the release passes (anti-jag, selective
// anti-aliasing). They differ in how the tip is built, where the dabs of a
// drag go and how a dab meets the pixels under it (the pencil composites over
// the current colour; the brush over the colour from before the stroke, at
// its opacity, so a stroke does not build up on itself).

#include "model/BrushShape.h"
#include "tools/BrushTip.h"
#include "tools/FreehandTool.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ferno {

class TipStrokeTool : public FreehandTool {
public:
    // ---- Settings (copied in by the tool manager) ----------------------------
    int size = 1;
    BrushShape shape = BrushShape::circle;
    std::optional<std::vector<std::uint8_t>> customPixels;
    std::optional<std::vector<std::uint8_t>> customColorPixels;
    int customWidth = 0;
    int customHeight = 0;
    // Cleans a finished one-pixel stroke of its corners at release.
    bool antiJagMode = false;

    // The tip of the current size and shape; shapes are cached per size and
    // shape, a custom tip is built anew so a changed mask applies at once.
    const TipOffsets& stampOffsets() override;
    // The tip of another size, for pressure-scaled dabs (not cached).
    virtual TipOffsets scaledStampOffsets(int s) const = 0;
    // Drops the cached tip and rotation.
    void clearTipCache();

protected:
    // How a dab meets the pixels under it.
    struct DabStyle {
        // The ink's opacity, also the cap of a low-flow stroke's alpha.
        double opacity = 1;
        // Composite over the colour from before the stroke (or the stroke's
        // own last colour under partial flow) instead of the current one.
        bool overStrokeStart = false;
        // Plain "Normal" ink at full strength stores the colour directly.
        bool allowsFastWrite = false;
    };
    virtual DabStyle dabStyle() const = 0;
    // The tip of the tool's rules at size s.
    virtual TipOffsets tipAtSize(int s) const = 0;

    // One dab of the tip centred on canvas pixel (x, y) of layer L's cel.
    void writeTipDab(std::int64_t x, std::int64_t y, Artwork& artwork, const ToolContext& context, int copy);
    void releasePasses(Artwork& artwork, const ToolContext& context) override;

private:
    // The current tip turned by a fixed angle, cached.
    const TipOffsets& rotatedStamp(double angle);

    struct CachedTip {
        int size;
        BrushShape shape;
        TipOffsets offsets;
    };
    std::optional<CachedTip> cachedTip_;
    struct CachedRotation {
        int size;
        BrushShape shape;
        double angle;
        TipOffsets offsets;
    };
    std::optional<CachedRotation> cachedRotation_;
    TipOffsets customTip_;
    TipOffsets rotatedCustom_;
};

} // namespace ferno
