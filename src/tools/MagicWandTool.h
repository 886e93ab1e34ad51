#pragma once

// The magic wand: selects the pixels of the active layer's cel that match
// the clicked one within a colour tolerance, 4-connected around the click
// (contiguous) or anywhere on the canvas (global); on a tilemap layer the
// cells holding the same tile, whatever their flip bits. The selection
// changes at the press; the undo step is recorded at the release.
//
// The region is built as a byte mask over the canvas (a flat visited array,
// never a set of points), and the cel is read at canvas pixel minus cel
// position, on the tile path too.

#include "model/Selection.h"
#include "tools/Tool.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace ferno {

class MagicWandTool final : public Tool {
public:
    int tolerance = 32;
    bool contiguous = true;
    // "This Layer" reads the active cel; "Selected" the selected layers and
    // "All" every shown layer, each drawn as the canvas draws it.
    std::string sampleMode = "This Layer";
    // The selected layers, for "Selected" (the active layer alone without it).
    std::function<std::set<int>()> selectedLayers;
    std::optional<Selection> pendingOldSelection;
    std::optional<Selection> pendingNewSelection;

    std::string name() const override { return "Magic Wand"; }
    std::string iconName() const override { return "wand.and.stars"; }
    ToolCommand command() const override { return ToolCommand::magicWand; }

    void pointerDown(ToolContext context, double x, double y) override;
    void pointerDragged(ToolContext, double, double) override { }
    void pointerUp(ToolContext context, double x, double y) override;
    void reset() override;

    // Whether colour c matches target t (packed RGBA) within the tolerance:
    // two transparent pixels always (tolerance 0 or more), one transparent
    // only from 255, else by the truncated Euclidean RGBA distance.
    static bool colorsMatch(std::uint32_t c, std::uint32_t t, int tolerance);
    // The region of the seed on the colour path, as a magicWand selection;
    // none when nothing matches.
    // `sampled`, when given, is a canvas-sized picture read in place of the cel.
    static std::optional<Selection> matchingPixels(std::int64_t seedX, std::int64_t seedY, std::uint32_t target,
        int tolerance, bool contiguous, const Artwork& artwork, int layerIndex, const PixelBuffer* sampled = nullptr);
    // The cells holding the clicked cell's tile, as whole tile rectangles
    // at the cel position; none when the cell is off the grid.
    static std::optional<Selection> matchingTilePixels(
        std::int64_t column, std::int64_t row, bool contiguous, const Artwork& artwork, int layerIndex);
};

} // namespace ferno
