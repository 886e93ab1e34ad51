/*
 * Turns the tool manager's list of collected colours into what the slots show, and turns clicks
 * and handle drags back into changes of that list, its visible count and the strip's own
 * selection. A slot becomes a list position by sorting the positions afresh at each request, so
 * there is no stored order to keep up to date. The anchor and the marks are list positions too and
 * therefore stay on their colours when the sort key changes. Changes of the list come back through
 * the connected signal to colorsChanged.
 */
#include "tools/SwatchStrip.h"

#include "model/StableSort.h"
#include "tools/ToolColorSteps.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ferno {

namespace {

using Ordering = bool (*)(const PixelColor&, const PixelColor&);

Ordering orderingFor(std::string_view sortBy)
{
    if (sortBy == "Red") return &PixelColor::sortsBeforeByRed;
    if (sortBy == "Green") return &PixelColor::sortsBeforeByGreen;
    if (sortBy == "Blue") return &PixelColor::sortsBeforeByBlue;
    if (sortBy == "Value") return &PixelColor::sortsBeforeByLuminance;
    if (sortBy == "Saturation") return &PixelColor::sortsBeforeBySaturationAndHue;
    if (sortBy == "Hue") return &PixelColor::sortsBeforeByHueStep;
    return nullptr;
}

// Beyond what the swatch tool ever collects an O(n^2) sort is not worth it.
constexpr std::size_t insertionSortLimit = 64;

} // namespace

// Sorts positions and leaves the colours where they are: entry s of the result is the list
// position of the colour shown in slot s.
std::vector<int> swatchDisplayOrder(const std::vector<PixelColor>& colors, std::string_view sortBy)
{
    std::vector<int> order(colors.size());
    std::iota(order.begin(), order.end(), 0);
    const Ordering before = orderingFor(sortBy);
    if (!before) return order;
    const auto byColor = [&](int a, int b) {
        return before(colors[static_cast<std::size_t>(a)], colors[static_cast<std::size_t>(b)]);
    };
    if (order.size() < insertionSortLimit)
        stableInsertionSort(order, byColor);
    else
        stableSortAnyOrdering(order, byColor);
    return order;
}

SwatchStripModel::SwatchStripModel(ToolManager& tools)
    : tools_(tools)
    , colorCount_(tools.swatchColors().size())
    , watch_(tools.swatchColors.changed, tools.swatchColors.changed.connect([this] { colorsChanged(); }))
{
}

std::vector<int> SwatchStripModel::displayOrder() const
{
    return swatchDisplayOrder(tools_.swatchColors(), tools_.swatchSortBy());
}

std::optional<int> SwatchStripModel::colorIndexAtSlot(int slot) const
{
    if (slot < 0 || slot >= swatchStrip::slotCount) return std::nullopt;
    const std::vector<int> order = displayOrder();
    if (static_cast<std::size_t>(slot) >= order.size()) return std::nullopt;
    return order[static_cast<std::size_t>(slot)];
}

bool SwatchStripModel::isSlotSelected(int slot) const
{
    const std::optional<int> index = colorIndexAtSlot(slot);
    return index && (anchor_ == index || marked_.contains(*index));
}

void SwatchStripModel::click(std::optional<int> index, ModifierFlags modifiers)
{
    if (!index) return;
    const int k = *index;
    if (modifiers.hasOption()) {
        removeColor(k);
        return;
    }
    // The range runs over list positions, not over neighbouring slots. With the anchor at 2,
    // Shift-clicking 5 marks 2 to 5; the anchor stays, so Shift-clicking 1 next marks just 1 and
    // 2.
    if (modifiers.hasShift() && anchor_) {
        marked_.clear();
        for (int i = std::min(*anchor_, k); i <= std::max(*anchor_, k); ++i) marked_.insert(i);
    } else if (modifiers.hasCommand()) {
        if (!marked_.erase(k)) marked_.insert(k);
        if (!anchor_) anchor_ = k;
    } else if (anchor_ == k) {
        anchor_.reset();
        marked_.clear();
    } else {
        anchor_ = k;
        marked_ = {k};
    }
    selectionChanged();
}

void SwatchStripModel::doubleClick(std::optional<int> index)
{
    if (!index || *index < 0 || static_cast<std::size_t>(*index) >= tools_.swatchColors().size()) return;
    chooseToolColor(tools_, false, tools_.swatchColors()[static_cast<std::size_t>(*index)]);
}

void SwatchStripModel::removeColor(int index)
{
    std::vector<PixelColor> colors = tools_.swatchColors();
    if (index < 0 || static_cast<std::size_t>(index) >= colors.size()) return;
    colors.erase(colors.begin() + index);
    // Cleared before the list is set, so that colorsChanged finds no anchor to drop and the
    // selection is announced once, below.
    anchor_.reset();
    marked_.clear();
    tools_.swatchColors.set(std::move(colors));
    selectionChanged();
}

void SwatchStripModel::dragHandleChanged(double t)
{
    // The first movement of a drag fixes the starting count, and dragHandleEnded forgets it. With
    // a pitch of 17 and a start of 4, t = 26 gives 5.53 and so 6 slots; t = -100 gives -1.88,
    // rounded to -2 and held at 1.
    if (!handleDragStart_) handleDragStart_ = tools_.swatchVisibleCount();
    if (!std::isfinite(t)) return;
    // Counts are measured from the count at the press; halves round away
    // from zero.
    const double wanted = std::round(*handleDragStart_ + t / swatchStrip::pitch);
    const int count = static_cast<int>(std::clamp(wanted, 1.0, double(swatchStrip::slotCount)));
    if (count != tools_.swatchVisibleCount()) tools_.swatchVisibleCount.set(count);
}

void SwatchStripModel::colorsChanged()
{
    const std::size_t count = tools_.swatchColors().size();
    if (count == colorCount_) return;
    colorCount_ = count;
    // Only an anchor past the new end goes; marks past it show nothing.
    if (anchor_ && static_cast<std::size_t>(*anchor_) >= count) {
        anchor_.reset();
        selectionChanged();
    }
}

} // namespace ferno
