#pragma once

// The numbers and actions of the transform tool's settings row: position,
// scale in percent with the proportional lock, rotation in degrees, the
// resampling settings, Apply and Cancel. It keeps no state but the note on
// the last scale typed: every value is read from the tool manager's
// transform tool when asked, and every edit goes straight to the pending
// transform (the tool records the one undo step when the transform is
// committed).

#include "model/ResamplingAlgorithms.h"
#include "model/ScalingAlgorithm.h"
#include "tools/ToolContext.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace ferno {

class ToolManager;
class TransformTool;

class TransformRowModel {
public:
    using ContextProvider = std::function<std::optional<ToolContext>()>;

    // Contexts come from `contextProvider` first, then from the tool
    // manager's makeToolContext; without either, the steps that need one
    // are skipped.
    explicit TransformRowModel(ToolManager& tools, ContextProvider contextProvider = {});

    // ---- Shown values ------------------------------------------------------
    // Left and top edge of the transformed box on the canvas.
    double x() const;
    double y() const;
    double widthPercent() const;
    double heightPercent() const;
    double degrees() const;
    // Step of the W and H fields: 50 while scale snapping is on, else 1.
    double scaleStep() const;

    // ---- Edits -------------------------------------------------------------
    void setX(double value);
    void setY(double value);
    // With the proportional lock on, both axes take the same percent. A
    // scaled side is at most 4096 pixels: a percent past that is held to
    // it (with the lock, both axes to the smaller of their limits) and the
    // note says so.
    void setWidthPercent(double percent);
    void setHeightPercent(double percent);
    // Why the last typed scale was held ("At most 4096 px wide"); empty
    // when it was used as typed, once the scales have changed since and
    // once the transform has ended.
    std::string scaleNote() const;
    void clearScaleNote() { scaleNote_.clear(); }
    void setDegrees(double value);
    // Not wrapped: repeated turns continue past 360 degrees.
    void rotateClockwise();
    void rotateCounterclockwise();
    // Flips the lock only; the current scales stay as they are.
    void toggleProportionalScale();
    void setRotationAlgorithm(RotationAlgorithm algorithm);
    void setScalingAlgorithm(ScalingAlgorithm algorithm);

    // ---- Actions -----------------------------------------------------------
    void apply();
    void cancel();

private:
    TransformTool& tool() const;
    std::optional<ToolContext> context() const;
    // After a direct write of translation or rotation: preview, announce,
    // rebuild the box.
    void afterDirectEdit();
    void rebuildBox();
    void setScalePercent(bool horizontal, double percent);

    ToolManager& tools_;
    ContextProvider contextProvider_;
    std::string scaleNote_;
    std::pair<double, double> notedScales_;
};

} // namespace ferno
