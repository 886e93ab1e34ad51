/*
 * Edits the colour stops of the effect an EffectEditSession presents, reading them afresh from the
 * session and handing back a changed copy. Single edits go through change, which writes live,
 * moves the selection and then records one step. A drag runs from beginStopDrag through
 * dragEntered to finishStopDrag with its state in drag_: its moves are written without steps, and
 * the finish records one for the whole. The selected stop lives in the session's editingStopIndex,
 * whose signal is passed on as changed.
 */
#include "panels/effects/EffectGradientStops.h"

#include "base/DecimalText.h"
#include "panels/effects/EffectEditSession.h"
#include "tools/ToolManager.h"

#include <algorithm>

namespace ferno {

namespace {

constexpr const char* stopIcon = "rectangle.righthalf.inset.filled";
constexpr const char* duplicateName = "Duplicate Gradient Effect Stop";
constexpr const char* duplicateIcon = "plus.square.fill.on.square.fill";
constexpr PixelColor white {255, 255, 255, 255};

} // namespace

EffectGradientStops::EffectGradientStops(std::shared_ptr<EffectEditSession> edit, ToolManager* tools)
    : edit_(std::move(edit))
    , tools_(tools)
{
    // The slot captures this, which is why the destructor clears the watches before the other
    // members go.
    watches_.emplace_back(edit_->editingStopIndex.changed, edit_->editingStopIndex.changed.connect([this] { changed(); }));
}

EffectGradientStops::~EffectGradientStops() { watches_.clear(); }

// The reference is to shown_, which the next call overwrites, so code that alters the list or
// holds it across other calls takes a copy. An effect without colours reads as an empty list.
const std::vector<PixelColor>& EffectGradientStops::stops() const
{
    shown_ = edit_->effect().gradientColors.value_or(std::vector<PixelColor> {});
    return shown_;
}

std::optional<int> EffectGradientStops::selectedIndex() const { return edit_->editingStopIndex(); }

bool EffectGradientStops::canDuplicate(int cell) const
{
    return holdsStop(cell) && stops().size() < std::size_t(gradientStopCellCount);
}

// Two stops are the least that remain: three allow a removal, two do not.
bool EffectGradientStops::canRemove(int cell) const { return holdsStop(cell) && stops().size() >= 3; }

std::string EffectGradientStops::cellTooltip(int cell) const
{
    const std::size_t count = stops().size();
    if (cell >= 0 && std::size_t(cell) < count)
        return "Stop " + decimalText(cell + 1) + " (Alt+click remove, drag reorder, Shift+drag duplicate)";
    // With four stops, cells 0 to 3 are stops, cell 4 is the one that adds, and cells beyond it
    // get no text.
    if (cell >= 0 && std::size_t(cell) == count) return "Add stop";
    return {};
}

void EffectGradientStops::select(int index)
{
    edit_->editingStopIndex.set(index);
    changed();
}

void EffectGradientStops::change(std::vector<PixelColor> next, const char* name, const char* icon,
    std::optional<int> selectionBefore, std::optional<int> selectionAfter, std::optional<std::string> coalescingKey)
{
    // Read ahead of the write, because this is the value undo puts back.
    const LayerEffect before = edit_->effect();
    LayerEffect after = before;
    after.gradientColors = std::move(next);
    // A refused write leaves the selection and the history as they were.
    if (!edit_->writeLive(after)) return;
    // recordChange only stores the selections for undo and redo, so the present one is moved here.
    if (selectionAfter) edit_->editingStopIndex.set(*selectionAfter);
    CommandStep step;
    step.actionName = name;
    step.iconName = icon;
    step.category = HistoryActionCategory::swatch;
    step.coalescingKey = std::move(coalescingKey);
    edit_->recordChange(before, after, std::move(step), selectionBefore, selectionAfter);
    changed();
}

void EffectGradientStops::tapCell(int cell, bool optionHeld)
{
    if (cell < 0 || cell >= gradientStopCellCount) return;
    if (optionHeld) {
        removeStop(cell);
        return;
    }
    const std::vector<PixelColor> list = stops();
    if (std::size_t(cell) < list.size()) {
        select(cell);
        return;
    }
    // Only the cell right after the last stop adds; a tap further along does nothing.
    if (std::size_t(cell) != list.size() || list.size() >= std::size_t(gradientStopCellCount)) return;
    std::vector<PixelColor> next = list;
    next.push_back(tools_ ? tools_->foregroundColor() : white);
    // The old size is the new stop's index: appended to three stops, it is selected as 3. With no
    // selection given for undo, undoing leaves the selected index alone.
    change(std::move(next), "Add Gradient Effect Stop", "plus.square", std::nullopt, int(list.size()));
}

void EffectGradientStops::removeStop(int index)
{
    if (!canRemove(index)) return;
    std::vector<PixelColor> next = stops();
    next.erase(next.begin() + index);
    // The count passed is that of the list after the removal.
    const std::optional<int> selection
        = selectionAfterRemoval(selectedIndex(), index, int(next.size()), true);
    change(std::move(next), "Remove Gradient Effect Stop", "minus.square", std::nullopt, selection);
}

void EffectGradientStops::duplicateStop(int index)
{
    if (!canDuplicate(index)) return;
    std::vector<PixelColor> next = stops();
    // The copy lands right behind its source: duplicating index 1 of A, B, C gives A, B, B, C and
    // selects 2, while undo selects 1 again.
    next.insert(next.begin() + index + 1, next[std::size_t(index)]);
    change(std::move(next), duplicateName, duplicateIcon, index, index + 1);
}

void EffectGradientStops::copyStopToToolColor(int index, bool background)
{
    if (!tools_ || !holdsStop(index)) return;
    tools_->setToolColorKeepingStops(background, stops()[std::size_t(index)]);
}

bool EffectGradientStops::beginStopDrag(int cell)
{
    if (!holdsStop(cell)) return false;
    // Keeps the stops as they are at the press; finishStopDrag compares against them and uses them
    // as the undo value.
    drag_ = GradientStopDrag {cell, cell, stops(), false};
    select(cell);
    return true;
}

void EffectGradientStops::dragEntered(int cell, bool spread)
{
    if (!drag_) return;
    std::optional<GradientStopDragStep> step = gradientStopDragStep(*drag_, stops(), cell, spread);
    if (!step) return;
    // Evaluated before dragged moves on, as it must compare the selection with the stop's place
    // before this step. A selection on some other stop stays put.
    const bool followsSelection = selectedIndex() == drag_->origin || selectedIndex() == drag_->dragged;
    drag_->dragged = step->landed;
    drag_->hasDoneWork = true;
    LayerEffect effect = edit_->effect();
    effect.gradientColors = std::move(step->stops);
    edit_->writeLive(effect);
    if (followsSelection) edit_->editingStopIndex.set(step->landed);
    changed();
}

void EffectGradientStops::finishStopDrag()
{
    if (!drag_) return;
    // Taken out and reset first, so the drag has already ended when listeners hear of the recorded
    // step.
    const GradientStopDrag drag = std::move(*drag_);
    drag_.reset();
    const std::vector<PixelColor> now = stops();
    // A drag that comes back to its starting list leaves no history entry.
    if (drag.hasDoneWork && drag.initial != now) {
        LayerEffect before = edit_->effect();
        before.gradientColors = drag.initial;
        CommandStep step;
        // More stops than at the press mean the drag made a duplicate, so three then and four now
        // take the duplicate name; an equal count is a reorder.
        const bool added = now.size() > drag.initial.size();
        step.actionName = added ? duplicateName : "Reorder Gradient Effect Stops";
        step.iconName = added ? duplicateIcon : "arrow.left.and.right.square";
        step.category = HistoryActionCategory::swatch;
        edit_->recordChange(before, edit_->effect(), std::move(step));
    }
    changed();
}

void EffectGradientStops::insertStopAfterSelection()
{
    const std::vector<PixelColor> list = stops();
    const int n = int(list.size());
    if (n >= gradientStopCellCount) return;
    // Clamped to the list: with four stops a selection of 6 becomes 3 and the new stop goes in at
    // 4. With no stops sel is 0 and the minimum below gives 0, so the first stop goes to the
    // front.
    const int sel = std::max(0, std::min(edit_->editingStopIndex(), n - 1));
    const int at = std::min(sel + 1, n);
    const PixelColor color = tools_ ? tools_->foregroundColor() : (n ? list[std::size_t(sel)] : white);
    std::vector<PixelColor> next = list;
    next.insert(next.begin() + at, color);
    change(std::move(next), "Add Gradient Effect Stop", "plus.square", sel, at);
}

void EffectGradientStops::reverseStops()
{
    std::vector<PixelColor> next = stops();
    const int n = int(next.size());
    std::reverse(next.begin(), next.end());
    // The selection keeps its position and not its colour: index 0 of red, blue holds blue
    // afterwards.
    edit_->editingStopIndex.set(std::max(0, std::min(edit_->editingStopIndex(), n - 1)));
    change(std::move(next), "Reverse Gradient Stops", stopIcon, std::nullopt, std::nullopt);
}

std::optional<PixelColor> EffectGradientStops::selectedStopColor() const
{
    const std::vector<PixelColor>& list = stops();
    if (list.empty()) return std::nullopt;
    return list[std::size_t(std::max(0, std::min(edit_->editingStopIndex(), int(list.size()) - 1)))];
}

void EffectGradientStops::setSelectedStopColor(PixelColor color)
{
    std::vector<PixelColor> next = stops();
    // Nothing to colour before a stop exists.
    if (next.empty()) return;
    // Clamped just as in selectedStopColor, so the stop that is recoloured is the one whose colour
    // was read.
    const int index = std::max(0, std::min(edit_->editingStopIndex(), int(next.size()) - 1));
    next[std::size_t(index)] = color;
    // The key names the effect and the stop's index, so repeated changes to one stop share a key
    // while another stop gets its own.
    change(std::move(next), "Edit Gradient Effect Stop", stopIcon, std::nullopt, std::nullopt,
        "effect-gradient-stop-" + edit_->effectID().toString() + "-" + decimalText(index));
}

// The selected index is not adjusted to the new list; the selected colour's getter and setter
// clamp it when they use it.
void EffectGradientStops::applyColors(std::vector<PixelColor> colors)
{
    change(std::move(colors), "Edit Effect Gradient", stopIcon, std::nullopt, std::nullopt);
}

} // namespace ferno
