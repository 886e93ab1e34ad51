#pragma once

// The slice tool: drag on empty canvas to draw a slice, inside a slice to
// move it, on a handle of the selected slice to resize it; Delete removes
// the selected slice and Escape deselects it. Works in unrounded canvas
// points. Every finished change is one undo step in layer operations that
// restores the slices alone, so it never takes back another edit.
//
// The slice being drawn lives here as `previewBounds` and the canvas draws
// it from here: it is never written into the artwork, so a save, copy or
// undo in the middle of the drag cannot keep it.

#include "base/Geometry.h"
#include "base/Uuid.h"
#include "model/PixelColor.h"
#include "model/Slice.h"
#include "model/SliceList.h"
#include "tools/Tool.h"

#include <array>
#include <optional>
#include <variant>
#include <vector>

namespace ferno {

class SliceTool final : public Tool {
public:
    enum class Handle { topLeft, top, topRight, left, right, bottomLeft, bottom, bottomRight };

    struct Creating {
        Point originCanvas;
    };
    struct Moving {
        Uuid sliceID;
        Rect originalBounds;
        Point mouseStart;
    };
    struct Resizing {
        Uuid sliceID;
        Handle handle;
        Rect originalBounds;
        Point mouseStart;
    };
    using DragMode = std::variant<Creating, Moving, Resizing>;

    static constexpr std::array<PixelColor, 6> sliceColors {{
        {0, 200, 255, 255},
        {255, 130, 80, 255},
        {130, 230, 130, 255},
        {255, 220, 90, 255},
        {220, 100, 200, 255},
        {255, 255, 255, 255},
    }};
    static constexpr PixelColor previewColor {0, 200, 255, 200};

    std::optional<Uuid> selectedSliceID;
    std::optional<DragMode> dragMode;
    // The slices at the press: the "before" of the drag's undo step.
    std::optional<SliceList> slicesAtDragStart;
    // The slice being drawn, in canvas pixels.
    std::optional<Rect> previewBounds;

    std::string name() const override { return "Slice"; }
    std::string iconName() const override { return "square.dashed"; }
    std::optional<std::string> customIconAsset() const override { return "slice.tool"; }
    ToolCommand command() const override { return ToolCommand::slice; }
    std::string shortcutText(const ShortcutLookup&) const override { return {}; }

    void pointerDown(ToolContext context, double x, double y) override;
    void pointerDragged(ToolContext context, double x, double y) override;
    void pointerUp(ToolContext context, double x, double y) override;
    void reset() override;
    bool handleKeyDown(std::uint16_t keyCode, ModifierFlags modifiers, ToolContext context) override;
    void deactivate(ToolContext context) override;

    // The hit size in canvas pixels: 6 view points, held to 3 ... 12 pixels.
    static double handleHitSize(double zoom);
    static std::optional<Handle> handleAt(Point p, double zoom, const Slice& slice);
    // Normalised, origin within +-canvas, size within 1 ... twice the canvas.
    static Rect clampBounds(const Rect& rect, int canvasWidth, int canvasHeight);

private:
    void recordSlices(const ToolContext& context, const std::string& name, SliceList before, SliceList after);
    static std::optional<Rect> spanRect(Point a, Point b);
};

} // namespace ferno
