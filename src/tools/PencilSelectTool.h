#pragma once

// The pencil selection: paints a selection with a square stamp of `size`
// pixels along the pointer's path (Bresenham between events, so a fast drag
// leaves no gap), combined live with the selection at the press. Shift in
// the middle of a replacing or subtracting stroke locks the rest of it to
// the nearest multiple of 45 degrees from the press pixel. The stroke is
// one undo step, recorded at release.
//
// The stroke keeps its own mask, grown as it goes; each event stamps only
// its new segment into it, so a long stroke costs no more per event than a
// short one.

#include "model/Selection.h"
#include "tools/SelectionOperation.h"
#include "tools/StrokeGeometry.h"
#include "tools/Tool.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ferno {

class PencilSelectTool final : public Tool {
public:
    int size = 1;
    std::optional<Selection> baseSelection;
    bool isDrawing = false;
    std::optional<PixelPoint> lastPoint;
    std::optional<PixelPoint> anchorPoint;
    std::optional<Selection> previousSelection;
    SelectionOperation mode = SelectionOperation::replace;
    bool angleLocked = false;

    std::string name() const override { return "Pencil Select"; }
    std::string iconName() const override { return "pencil.and.outline"; }
    ToolCommand command() const override { return ToolCommand::pencilSelect; }

    void pointerDown(ToolContext context, double x, double y) override;
    void pointerDragged(ToolContext context, double x, double y) override;
    void pointerUp(ToolContext context, double x, double y) override;
    void reset() override;

    // The pixels the stroke has painted so far, as a selection; none before any.
    std::optional<Selection> strokeSelection() const;

private:
    void stamp(std::int64_t cx, std::int64_t cy);
    void previewUpdate(const ToolContext& context);

    // The stroke mask over `strokeBox_` (row-major, 255 = painted).
    PixelRect strokeBox_;
    std::vector<std::uint8_t> strokeMask_;
};

} // namespace ferno
