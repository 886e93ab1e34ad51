#pragma once

// Slides what a press picks on the canvas: the selected pixels of the active
// cel (which then float until the selection is dropped), the active cel, the
// active layer's cels in several frames, every layer's cel, the layers of a
// group, a reference layer (in sub-pixel steps) or the box of a text layer.
// Arrow keys nudge the same things by one pixel (eight with Shift). Every
// drag and every key press is one undo step; each step of the pointer path
// starts again from what the press captured, so the result depends only on
// the present offset.

#include "base/Geometry.h"
#include "model/Selection.h"
#include "model/TextContent.h"
#include "tools/Tool.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

class HistoryManager;

// A cel of the moved layer in one frame and its position when taken.
struct FrameTarget {
    int frameIndex = 0;
    Point position;
    friend bool operator==(const FrameTarget&, const FrameTarget&) = default;
};

// v rounded to the nearest multiple of step (halves away from zero); a step
// below 1 leaves v.
int roundToMultiple(int v, int step);

class MoveTool final : public Tool {
public:
    std::string name() const override { return "Move"; }
    std::string iconName() const override { return "arrow.up.and.down.and.arrow.left.and.right"; }
    ToolCommand command() const override { return ToolCommand::move; }
    void pointerDown(ToolContext context, double x, double y) override;
    void pointerDragged(ToolContext context, double x, double y) override;
    void pointerUp(ToolContext context, double x, double y) override;
    void reset() override;
    bool handleKeyDown(std::uint16_t keyCode, ModifierFlags modifiers, ToolContext context) override;

    // ---- Settings and callbacks ------------------------------------------------
    bool moveAllLayers = false;
    // With no selection, a press first makes the layer under the pointer
    // active: the topmost shown, unlocked layer with a visible pixel there
    // ("Layer"), its group ("Group"), or the tilemap layer with a tile in the
    // cell there ("Tile").
    bool autoSelect = false;
    std::string autoSelectTarget = "Layer";
    bool moveAlpha = false;
    bool weightedCenter = false;
    std::function<bool()> snapEnabled;
    std::function<int()> snapThreshold;
    // A selection move refused: the selection holds no pixels on the active
    // layer, the active layer is a text layer, or a tilemap layer.
    std::function<void()> onEmptySelectionMove;
    std::function<void()> onTextLayerSelectionMove;
    std::function<void()> onTilemapSelectionMove;

    // ---- Operations ---------------------------------------------------------------
    // Ends a floating selection (the Deselect command calls it first). Every
    // drag of it was recorded as it ended, so nothing is recorded here.
    void commitFloatingMove(HistoryManager* historyManager, int layerIndex, bool preferLiftedLayer,
        const std::function<Artwork()>& getArtwork, const std::function<void(Artwork)>& updateArtwork);
    static std::vector<FrameTarget> frameTargets(int layerIndex, const Artwork& artwork);
    // The layer auto-select picks at canvas pixel p for the target; none when
    // nothing there qualifies.
    static std::optional<int> autoSelectedLayer(const Artwork& artwork, IntPoint p, const std::string& target);
    // The offset with the moved layer's edges snapped to the canvas's, measured
    // from where the layer was at the press.
    IntPoint snapOffsetToCanvas(IntPoint d, const ToolContext& context) const;

    // ---- Gesture state (read by the canvas for its labels) -------------------------
    bool isMoving = false;
    std::optional<IntPoint> startPoint;
    IntPoint moveOffset;
    bool isDuplicating = false;
    bool isFloating() const { return floatLiftedPixels.has_value(); }

private:
    void applyCelMove(IntPoint d, ToolContext& context);
    void endGesture();
    void clearFloat();
    void nudgeSelectedPixels(IntPoint d, bool duplicate, ToolContext& context);
    void nudgeText(IntPoint d, ToolContext& context);

    // Single cel: its pixels (cel-sized), size and position at the press.
    std::optional<std::vector<std::uint8_t>> originalPixels;
    int originalWidth = 0;
    int originalHeight = 0;
    std::optional<Selection> originalSelection;
    // The offset the cel shows the selection at now (a step rewrites only
    // what that and the new offset touch); none when not known.
    std::optional<IntPoint> appliedOffset;
    std::optional<Point> originalTracePosition;
    // The cel as it was when this gesture began (undo of a selection drag).
    std::optional<std::vector<std::uint8_t>> pressPixels;
    std::optional<std::vector<FrameTarget>> multiFrameOriginalPositions;
    std::optional<std::vector<Point>> allOriginalPositions;
    std::optional<std::vector<int>> groupDescendantIndices;
    std::optional<std::vector<Point>> groupOriginalPositions;
    // A text layer's box: the layer, its origin and its text at the press.
    std::optional<int> textLayerIndex;
    std::optional<IntPoint> textOriginalOrigin;
    std::optional<TextContent> textOriginalContent;
    std::optional<int> refLayerIndex;
    std::optional<Point> refStartScreenPoint;
    std::optional<Point> refOriginalTracePosition;
    // The floating selection: the cel and selection at the lift, the layer,
    // the total offset of its finished drags, where it sits and what the cel
    // held after the last drag (a changed cel is lifted anew, never resumed).
    std::optional<std::vector<std::uint8_t>> floatLiftedPixels;
    std::optional<Selection> floatLiftedSelection;
    std::optional<int> floatLiftedLayerIndex;
    IntPoint floatDropOffset;
    std::optional<Rect> floatLastDropBounds;
    std::optional<std::vector<std::uint8_t>> floatLastPixels;
};

} // namespace ferno
