/*
 * Carries out clicks, menu actions, drags and swatch drops on the gradient stop strip by copying
 * the stop list, changing the copy and writing it back whole through writeStops. The list and the
 * selected index belong to tools_.gradientTool; the only state held here is drag_. Single edits
 * keep a copy of the old list and record their undo step straight away. A drag runs from
 * beginStopDrag through dragEntered to finishStopDrag, writes as it goes and records at most once,
 * at the end.
 */
#include "tools/GradientStopEditor.h"

#include "kit/ToolValueMappings.h"
#include "tools/ToolManager.h"

#include <algorithm>

namespace ferno {

namespace {

using Stops = ToolManager::GradientStops;

constexpr const char* duplicateName = "Duplicate Gradient Stop";
constexpr const char* duplicateIcon = "plus.square.fill.on.square.fill";

} // namespace

GradientStopEditor::GradientStopEditor(ToolManager& tools)
    : tools_(tools)
{
}

const std::vector<PixelColor>& GradientStopEditor::stops() const
{
    return tools_.gradientTool.gradientColors();
}

std::optional<int> GradientStopEditor::selectedIndex() const
{
    return tools_.gradientTool.selectedColorIndex();
}

bool GradientStopEditor::canDuplicate(int cell) const
{
    // Needs a free cell: with 16 stops the copy would have no place on the strip.
    return holdsStop(cell) && stops().size() < std::size_t(cellCount);
}

bool GradientStopEditor::canRemove(int cell) const
{
    // False for a single stop, so removal never empties the strip.
    return holdsStop(cell) && stops().size() >= 2;
}

void GradientStopEditor::writeStops(std::vector<PixelColor> stops)
{
    // Writes the list and marks the gradient as changed by the user in one place. Recording undo
    // is left to the callers, since a drag may write several times but records once.
    tools_.gradientTool.gradientColors.set(std::move(stops));
    tools_.userModifiedGradient.set(true);
}

void GradientStopEditor::tapCell(int cell, bool optionHeld)
{
    if (cell < 0 || cell >= cellCount) return;
    if (optionHeld) {
        removeStop(cell);
        return;
    }
    auto& selection = tools_.gradientTool.selectedColorIndex;
    if (!holdsStop(cell)) {
        // Only the first empty slot adds a stop.
        if (std::size_t(cell) != stops().size()) return;
        // A copy, not a reference: stops() refers to the tool's own list, which writeStops
        // replaces, and the undo step needs the old one.
        const auto before = stops();
        auto after = before;
        after.push_back(tools_.foregroundColor());
        writeStops(after);
        selection.set(cell);
        tools_.recordGradientStops("Add Gradient Stop", "plus.square", {before, {}}, {std::move(after), {}});
        return;
    }
    if (selection() == cell) {
        selection.set(std::nullopt);
        return;
    }
    selection.set(cell);
    tools_.userModifiedGradient.set(true);
}

void GradientStopEditor::removeStop(int index)
{
    if (!canRemove(index)) return;
    const auto before = stops();
    auto after = before;
    after.erase(after.begin() + index);
    writeStops(after);
    auto& selection = tools_.gradientTool.selectedColorIndex;
    // Runs after the write, so stops().size() is the count that remains. Removing stop 1 while
    // stop 3 is selected gives selection 2; removing the selected stop clears the selection.
    selection.set(selectionAfterRemoval(selection(), index, int(stops().size()), false));
    tools_.recordGradientStops("Remove Gradient Stop", "minus.square", {before, {}}, {std::move(after), {}});
}

void GradientStopEditor::duplicateStop(int index)
{
    if (!canDuplicate(index)) return;
    const auto before = stops();
    auto after = before;
    // Duplicating stop 1 of A B C gives A B B C with 2 selected. The undo step carries an index on
    // both sides, here 1 and 2, where the other steps pass none.
    after.insert(after.begin() + index + 1, before[std::size_t(index)]);
    writeStops(after);
    tools_.gradientTool.selectedColorIndex.set(index + 1);
    tools_.recordGradientStops(duplicateName, duplicateIcon, {before, index}, {std::move(after), index + 1});
}

void GradientStopEditor::copyStopToToolColor(int index, ToolColor target)
{
    if (!holdsStop(index)) return;
    tools_.setToolColorKeepingStops(target == ToolColor::background, stops()[std::size_t(index)]);
}

bool GradientStopEditor::beginStopDrag(int cell)
{
    if (!holdsStop(cell)) return false;
    // Both positions start at the cell. The copied list is what a spread is computed from and what
    // finishStopDrag compares with.
    drag_ = GradientStopDrag {cell, cell, stops(), false};
    tools_.gradientTool.selectedColorIndex.set(cell);
    return true;
}

void GradientStopEditor::dragEntered(int cell, bool duplicate)
{
    if (!drag_) return;
    std::optional<GradientStopDragStep> step = gradientStopDragStep(*drag_, stops(), cell, duplicate);
    if (!step) return;
    // Must be read before `dragged` moves on: the selection follows only while it is on the
    // dragged stop.
    const bool followsSelection = selectedIndex() == drag_->dragged;
    drag_->dragged = step->landed;
    drag_->hasDoneWork = true;
    writeStops(std::move(step->stops));
    if (followsSelection) tools_.gradientTool.selectedColorIndex.set(step->landed);
}

void GradientStopEditor::finishStopDrag()
{
    // hasDoneWork tells only that a step was applied. A stop dragged away and back leaves the list
    // as it began, and the comparison then keeps an empty step out of the history. A longer list
    // means the drag left copies, which decides the step's name.
    if (drag_ && drag_->hasDoneWork && drag_->initial != stops()) {
        const bool added = stops().size() > drag_->initial.size();
        tools_.recordGradientStops(added ? duplicateName : "Reorder Gradient Stops",
            added ? duplicateIcon : "arrow.left.and.right.square", {drag_->initial, {}}, {stops(), {}});
    }
    drag_.reset();
}

void GradientStopEditor::applyDroppedSwatches(const std::vector<PixelColor>& colors, int cell)
{
    if (cell < 0 || cell >= cellCount) return;
    const auto before = stops();
    auto after = before;
    for (std::size_t k = 0; k < colors.size(); ++k) {
        // Four colours dropped on cell 2 of A B C replace C and append three, giving six stops. On
        // an empty cell further right they still follow the last stop without a gap, but p counts
        // from the cell, so a drop on cell 14 takes at most two.
        const std::size_t p = std::size_t(cell) + k;
        if (p < after.size())
            after[p] = colors[k];
        else if (p < std::size_t(cellCount))
            after.push_back(colors[k]);
        else
            break;
    }
    if (after == before) return;
    writeStops(after);
    tools_.recordGradientStops("Palette to Gradient", "paintpalette", {before, {}}, {std::move(after), {}});
}

std::vector<PixelColor> GradientStopEditor::previewColors() const
{
    const auto& s = stops();
    if (s.empty()) return {tools_.foregroundColor(), tools_.backgroundColor()};
    // The result has at least two colours in each branch, so a single stop becomes a flat pair.
    if (s.size() == 1) return {s[0], s[0]};
    return s;
}

void GradientStopEditor::reverse()
{
    auto s = stops();
    std::reverse(s.begin(), s.end());
    tools_.gradientTool.gradientColors.set(std::move(s));
}

bool GradientStopEditor::setDitherPattern(std::string_view text)
{
    const auto pattern = GradientTool::ditherPatternFromRawValue(text);
    if (pattern) tools_.gradientDitherPattern.set(*pattern);
    return pattern.has_value();
}

bool GradientStopEditor::setPreviewMode(std::string_view text)
{
    const auto mode = GradientTool::previewModeFromRawValue(text);
    if (mode) tools_.gradientPreviewMode.set(*mode);
    return mode.has_value();
}

bool GradientStopEditor::setApplicationMode(std::string_view text)
{
    const auto mode = GradientTool::applicationModeFromRawValue(text);
    if (mode) tools_.gradientTool.applicationMode.set(*mode);
    return mode.has_value();
}

void GradientStopEditor::setSmoothStops(double value)
{
    tools_.gradientSmoothStops.set(int(truncatedInRange(value, 0, 9)));
}

void GradientStopEditor::setNoiseIntensity(double value)
{
    tools_.gradientNoiseIntensity.set(int(truncatedInRange(value, 0, 10)));
}

void GradientStopEditor::syncCustomPattern()
{
    tools_.gradientTool.customPattern.set(tools_.ditherManager.activeCustomPattern());
}

} // namespace ferno
