#pragma once

// The smallest freehand tool: one colour along the integer line between
// events on the active layer's cel, one undo step per stroke. It exercises the
// tool protocol (working artwork handed over, written, handed back) for tests
// and benchmarks that need a stroke without a real tool's settings.

#include "history/ChangedPixel.h"
#include "tools/Tool.h"

#include <unordered_set>
#include <vector>

namespace ferno::testing {

class LineProbeTool final : public Tool {
public:
    std::string name() const override { return "Line Probe"; }
    std::string iconName() const override { return "pencil.line"; }
    ToolCommand command() const override { return ToolCommand::pencil; }

    void pointerDown(ToolContext context, double x, double y) override;
    void pointerDragged(ToolContext context, double x, double y) override;
    void pointerUp(ToolContext context, double x, double y) override;
    void reset() override;

    // Whether the last event's writes found the cel's pixels shared with
    // another holder (and so copied them).
    bool lastEventCopiedCel = false;

private:
    void paint(ToolContext& context, const std::vector<PixelPoint>& points);

    bool active_ = false;
    PixelPoint last_;
    std::vector<ChangedPixel> changed_;
    std::unordered_set<std::int64_t> seen_;
};

} // namespace ferno::testing
