/*
 * Turns values typed into a settings row into edits of the pending transform and reads them back,
 * converting between canvas pixels, percent and degrees and the offsets, factors and radians the
 * transform tool holds. The setters for position, angle and scale do nothing while no transform is
 * active. A direct write of offset or rotation is followed by the preview, the change callback and
 * the box rebuild, while scale goes through the tool's own setters and then the rebuild. The note
 * on a held scale is kept together with the two scales it belongs to.
 */
#include "tools/TransformRowModel.h"

#include "tools/KeyCode.h"
#include "tools/ToolManager.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace ferno {

namespace {

constexpr double degreesPerRadian = 180 / std::numbers::pi;
// The transform tool's limit on a scaled side, in pixels.
constexpr double maxScaledSide = maxTransformedSide;

} // namespace

TransformRowModel::TransformRowModel(ToolManager& tools, ContextProvider contextProvider)
    : tools_(tools)
    , contextProvider_(std::move(contextProvider))
{
}

TransformTool& TransformRowModel::tool() const
{
    return tools_.transformTool;
}

std::optional<ToolContext> TransformRowModel::context() const
{
    if (contextProvider_)
        if (auto c = contextProvider_()) return c;
    if (tools_.makeToolContext) return tools_.makeToolContext();
    return std::nullopt;
}

double TransformRowModel::x() const
{
    const TransformTool& t = tool();
    return t.originalBox.origin.x + t.translateOffset.x + t.tracePosition.x;
}

double TransformRowModel::y() const
{
    const TransformTool& t = tool();
    return t.originalBox.origin.y + t.translateOffset.y + t.tracePosition.y;
}

double TransformRowModel::widthPercent() const
{
    return tool().scaleX * 100;
}
double TransformRowModel::heightPercent() const
{
    return tool().scaleY * 100;
}
double TransformRowModel::degrees() const
{
    return tool().rotation * degreesPerRadian;
}
double TransformRowModel::scaleStep() const
{
    return tools_.transformScaleSnap() ? 50 : 1;
}

void TransformRowModel::rebuildBox()
{
    // The tool needs no context to rebuild its box, but the row only touches
    // it when a document context is at hand, as every other action does.
    if (context()) tool().applyScaleToBoundingBox();
}

void TransformRowModel::afterDirectEdit()
{
    TransformTool& t = tool();
    t.updatePreview();
    if (t.onTransformChanged) t.onTransformChanged();
    rebuildBox();
}

void TransformRowModel::setX(double value)
{
    TransformTool& t = tool();
    if (!t.isActive()) return;
    // The inverse of x(): with the box at 10 and the trace position at 5, typing 40 stores an
    // offset of 25, and x() gives 40 again.
    t.translateOffset.x = value - t.originalBox.origin.x - t.tracePosition.x;
    afterDirectEdit();
}

void TransformRowModel::setY(double value)
{
    TransformTool& t = tool();
    if (!t.isActive()) return;
    t.translateOffset.y = value - t.originalBox.origin.y - t.tracePosition.y;
    afterDirectEdit();
}

void TransformRowModel::setDegrees(double value)
{
    // Without an open transform there is nothing to turn: a value kept
    // here would wait for the next one.
    if (!tool().isActive()) return;
    tool().rotation = value / degreesPerRadian;
    afterDirectEdit();
}

void TransformRowModel::rotateClockwise()
{
    setDegrees(degrees() + 90);
}
void TransformRowModel::rotateCounterclockwise()
{
    setDegrees(degrees() - 90);
}

void TransformRowModel::setScalePercent(bool horizontal, double percent)
{
    TransformTool& t = tool();
    if (!t.isActive()) return;
    const bool locked = tools_.transformProportionalScale();
    // The largest percent each side may take; with the lock both axes take
    // one factor, so the tighter of the two limits holds for both.
    const auto most
        = [](double side) { return side > 0 ? maxScaledSide / side * 100 : std::numeric_limits<double>::infinity(); };
    // A box 1024 by 512 may grow to 400 percent wide and 800 percent high. With the lock, 400
    // holds for both; without it only the typed axis counts. A side of zero has an infinite limit,
    // so it never holds the value back.
    const double mostWide = most(std::fabs(t.originalBox.size.width));
    const double mostHigh = most(std::fabs(t.originalBox.size.height));
    const bool byWidth = locked ? mostWide <= mostHigh : horizontal;
    const double limit = byWidth ? mostWide : mostHigh;
    scaleNote_.clear();
    if (std::isfinite(percent) && std::fabs(percent) > limit) {
        // copysign keeps a negative percent negative: -1000 against a limit of 400 becomes -400. A
        // percent that is not finite skips this step and reaches the tool's setters as typed.
        percent = std::copysign(limit, percent);
        scaleNote_ = heldScaleNote(byWidth, locked && byWidth != horizontal);
    }
    const auto setAxis = [&t, percent](bool x) {
        if (x)
            t.setScaleXPercent(percent);
        else
            t.setScaleYPercent(percent);
    };
    setAxis(horizontal);
    if (locked) setAxis(!horizontal);
    // Read back from the tool after the axes are set, so the note is tied to the scales the tool
    // really holds; scaleNote() stops showing it once either of them differs.
    notedScales_ = {t.scaleX, t.scaleY};
    rebuildBox();
}

std::string TransformRowModel::scaleNote() const
{
    const TransformTool& t = tool();
    if (t.isActive() && notedScales_ == std::pair {t.scaleX, t.scaleY} && !scaleNote_.empty()) return scaleNote_;
    return t.dragScaleNote();
}

void TransformRowModel::setWidthPercent(double percent)
{
    setScalePercent(true, percent);
}
void TransformRowModel::setHeightPercent(double percent)
{
    setScalePercent(false, percent);
}

void TransformRowModel::toggleProportionalScale()
{
    // The setting's mirror hands the new value to the tool.
    tools_.transformProportionalScale.set(!tools_.transformProportionalScale());
}

void TransformRowModel::setRotationAlgorithm(RotationAlgorithm algorithm)
{
    // Compared before the set, which would make the two equal. Choosing the current algorithm
    // again then costs no rebuild.
    const bool changes = tools_.transformRotationAlgorithm() != algorithm;
    tools_.transformRotationAlgorithm.set(algorithm);
    if (changes) rebuildBox();
}

void TransformRowModel::setScalingAlgorithm(ScalingAlgorithm algorithm)
{
    const bool changes = tools_.transformScalingAlgorithm() != algorithm;
    tools_.transformScalingAlgorithm.set(algorithm);
    if (changes) rebuildBox();
}

void TransformRowModel::apply()
{
    if (auto c = context()) tool().commitTransform(*c);
}

void TransformRowModel::cancel()
{
    // Cancelling goes through the tool's own Escape handling, so there is one route for both the
    // row and the key.
    if (auto c = context()) tool().handleKeyDown(keyCode::escape, ModifierFlags {}, *c);
}

} // namespace ferno
