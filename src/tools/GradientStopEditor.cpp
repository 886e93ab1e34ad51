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

bool GradientStopEditor::holdsStop(int cell) const
{
    return cell >= 0 && std::size_t(cell) < stops().size();
}

bool GradientStopEditor::canDuplicate(int cell) const
{
    return holdsStop(cell) && stops().size() < std::size_t(cellCount);
}

bool GradientStopEditor::canRemove(int cell) const
{
    return holdsStop(cell) && stops().size() >= 2;
}

void GradientStopEditor::writeStops(std::vector<PixelColor> stops)
{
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
    if (selection() == index)
        selection.set(std::nullopt);
    else if (selection() && *selection() > index)
        selection.set(*selection() - 1);
    tools_.recordGradientStops("Remove Gradient Stop", "minus.square", {before, {}}, {std::move(after), {}});
}

void GradientStopEditor::duplicateStop(int index)
{
    if (!canDuplicate(index)) return;
    const auto before = stops();
    auto after = before;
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
    draggedIndex_ = cell;
    originalSourceIndex_ = cell;
    initialColors_ = stops();
    hasDoneWork_ = false;
    tools_.gradientTool.selectedColorIndex.set(cell);
    return true;
}

void GradientStopEditor::dragEntered(int cell, bool duplicate)
{
    if (!draggedIndex_ || !initialColors_ || !originalSourceIndex_ || *draggedIndex_ == cell) return;
    const int dragged = *draggedIndex_;
    const auto& initial = *initialColors_;
    if (cell < 0 || cell >= cellCount) return;
    if (!duplicate && std::size_t(cell) > initial.size()) return;

    std::vector<PixelColor> next;
    int landed = cell;
    if (!duplicate) {
        next = stops();
        if (dragged < 0 || std::size_t(dragged) >= next.size()) return;
        const PixelColor moved = next[std::size_t(dragged)];
        next.erase(next.begin() + dragged);
        if (std::size_t(cell) < next.size()) {
            next.insert(next.begin() + cell, moved);
        } else {
            next.push_back(moved);
            landed = int(next.size()) - 1;
        }
    } else {
        const int origin = *originalSourceIndex_;
        std::vector<PixelColor> rest = initial;
        const PixelColor copy = rest[std::size_t(origin)];
        rest.erase(rest.begin() + origin);
        const int lo = std::min(cell, origin);
        const int hi = std::max(cell, origin);
        // The run shrinks rather than push the other stops past the 16 cells.
        const int copies = std::min(hi - lo + 1, cellCount - int(rest.size()));
        next.assign(rest.begin(), rest.begin() + lo);
        next.insert(next.end(), std::size_t(copies), copy);
        next.insert(next.end(), rest.begin() + lo, rest.end());
        // The pointer's end of the run.
        landed = cell > origin ? lo + copies - 1 : lo;
    }
    const bool followsSelection = selectedIndex() == dragged;
    draggedIndex_ = landed;
    hasDoneWork_ = true;
    writeStops(std::move(next));
    if (followsSelection) tools_.gradientTool.selectedColorIndex.set(landed);
}

void GradientStopEditor::finishStopDrag()
{
    if (hasDoneWork_ && initialColors_ && *initialColors_ != stops()) {
        const bool added = stops().size() > initialColors_->size();
        tools_.recordGradientStops(added ? duplicateName : "Reorder Gradient Stops",
            added ? duplicateIcon : "arrow.left.and.right.square", {*initialColors_, {}}, {stops(), {}});
    }
    draggedIndex_.reset();
    originalSourceIndex_.reset();
    initialColors_.reset();
    hasDoneWork_ = false;
}

void GradientStopEditor::applyDroppedSwatches(const std::vector<PixelColor>& colors, int cell)
{
    if (cell < 0 || cell >= cellCount) return;
    const auto before = stops();
    auto after = before;
    for (std::size_t k = 0; k < colors.size(); ++k) {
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
