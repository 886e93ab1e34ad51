/*
 * Turns scroll offsets and pointer positions into fractions, widths, drop targets and panel
 * heights for the docking sides. The scroll coordinator publishes its results as observable values
 * and uses one scheduler task to end the scrolling state. The bar drop functions hold no state:
 * hover, exit and drop share the target group and proposal kept in the engine. A strip drag keeps
 * its own start heights from the first update until end, and writes the results into the engine's
 * panelHeights.
 */
#include "docking/DockingSideGeometry.h"

#include "docking/DockingLayoutEngine.h"

#include <algorithm>
#include <cmath>

namespace ferno {

// Content 1000 tall in a viewport of 400, scrolled by 300, gives a visible fraction of 0.4 and a
// scroll fraction of 300 / 600 = 0.5.
ScrollGeometry scrollGeometry(double contentHeight, double viewportHeight, double scrolledY)
{
    const double d = contentHeight;
    const double c = viewportHeight;
    ScrollGeometry result;
    result.visibleFraction = d <= 0 ? 1 : std::min(c / d, 1.0);
    const double fraction = d - c > 0 ? scrolledY / (d - c) : 0;
    // The finite check comes before the clamp because std::clamp would let a NaN through.
    result.scrollFraction = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0);
    result.needsScroller = c + 1 < d;
    return result;
}

SidebarScrollCoordinator::SidebarScrollCoordinator(Scheduler& scheduler)
    : scheduler_(scheduler)
{
}

SidebarScrollCoordinator::~SidebarScrollCoordinator()
{
    // The pending task captures this, so it must not outlive the coordinator.
    if (hideTimer_) scheduler_.cancel(*hideTimer_);
}

void SidebarScrollCoordinator::refresh(double contentHeight, double viewportHeight, double scrolledY)
{
    const ScrollGeometry geometry = scrollGeometry(contentHeight, viewportHeight, scrolledY);
    needsScroller.set(geometry.needsScroller);
    // Steps below the tolerance notify nobody: scrolling reports every step.
    if (std::abs(visibleFraction.get() - geometry.visibleFraction) > tolerance)
        visibleFraction.set(geometry.visibleFraction);
    // Compared with the last published value, so steps too small to report still add up to an
    // update.
    if (std::abs(scrollFraction.get() - geometry.scrollFraction) > tolerance)
        scrollFraction.set(geometry.scrollFraction);
}

void SidebarScrollCoordinator::scrolled(double contentHeight, double viewportHeight, double scrolledY)
{
    refresh(contentHeight, viewportHeight, scrolledY);
    flashScroller();
}

void SidebarScrollCoordinator::scrollToFraction(double fraction)
{
    if (!target_.contentHeight || !target_.viewportHeight || !target_.scrolledY || !target_.scrollTo) return;
    const double range = target_.contentHeight() - target_.viewportHeight();
    // Written as a negation so that a NaN range is refused too.
    if (!(range > 0)) return;
    target_.scrollTo(range * fraction);
    // The offset is read back from the target, so the fractions show where it really stopped.
    scrolled(target_.contentHeight(), target_.viewportHeight(), target_.scrolledY());
}

void SidebarScrollCoordinator::flashScroller()
{
    isScrolling.set(true);
    if (hideTimer_) scheduler_.cancel(*hideTimer_);
    hideTimer_ = scheduler_.after(hideDelay, [this] {
        // The task has run, so its id is dropped before a later flash or the destructor could
        // cancel it.
        hideTimer_.reset();
        isScrolling.set(false);
    });
}

// A 500 track with fractions 0.4 and 0.5 gives a thumb 80 tall, 420 of free track and an offset of
// 210.
ScrollThumb scrollThumb(double trackHeight, double visibleFraction, double scrollFraction)
{
    ScrollThumb thumb;
    thumb.height = std::max(trackHeight * visibleFraction * 0.4, 24.0);
    thumb.freeTrack = trackHeight - thumb.height;
    thumb.offset = thumb.freeTrack * scrollFraction;
    return thumb;
}

double thumbDragFraction(double pointerY, const ScrollThumb& thumb)
{
    // A track no taller than the thumb has nowhere to go.
    if (!(thumb.freeTrack > 0)) return 0;
    // Half the thumb is taken off so its centre follows the pointer: 250 on that 80 tall thumb
    // gives 210 / 420 = 0.5.
    return std::max(std::min((pointerY - thumb.height * 0.5) / thumb.freeTrack, 1.0), 0.0);
}

double draggedSidebarWidth(DockingSide side, double startWidth, double dx)
{
    // The right sidebar's inner edge is its left one, so a dx of -50 takes it from 300 to 350, but
    // a left sidebar to 250.
    const double width = side == DockingSide::right ? startWidth - dx : startWidth + dx;
    return std::min(std::max(width, minSidebarWidth), maxSidebarWidth);
}

// Three groups without a known width get slots of 220. At x = 300 the slot is 1 and localX is 80,
// which is 30 from the middle and outside the merge band of 22, so the proposal is above; x from
// 308 to 352 would merge.
BarDropTarget barDropTarget(std::size_t groupCount, std::optional<double> barWidth, double x)
{
    if (groupCount == 0) return {};
    const double count = double(groupCount);
    const double width = barWidth.value_or(count * barSlotWidthPerGroup);
    const double w = std::max(width / count, 1.0);
    // Truncated towards zero, then kept on the bar: past either end is the
    // end group.
    const double slot = std::trunc(x / w);
    const double index = std::isfinite(slot) ? std::clamp(slot, 0.0, count - 1) : 0.0;
    // Measured from the clamped slot: left of the bar it is negative and gives above, past the
    // right end it exceeds w and gives below.
    const double localX = x - w * index;
    // The half width of the merge band grows with the slot from 12 to at most 22.
    const double m = 0.35 * w <= 24 ? 12 : std::min(0.35 * w, 44.0) * 0.5;
    BarDropTarget target;
    target.index = std::size_t(index);
    if (std::abs(localX - w / 2) <= m)
        target.proposal = PanelDropProposal::merge;
    else
        target.proposal = localX < w / 2 ? PanelDropProposal::above : PanelDropProposal::below;
    return target;
}

namespace {
void updateBarTarget(DockingLayoutEngine& engine, DockingSide side, double x)
{
    const auto& groups = engine.groups(side);
    if (groups.empty()) {
        // An empty bar has no group to aim at, so a target left by an earlier step is cleared.
        barDropExited(engine);
        return;
    }
    const auto& bars = engine.dragHitRegistry().horizontalBars();
    const auto frame = bars.find(side);
    const BarDropTarget target = barDropTarget(groups.size(),
        frame == bars.end() ? std::nullopt : std::optional<double>(frame->second.size.width), x);
    engine.dropTargetGroupId.set(groups[target.index].id);
    engine.dropProposal.set(target.proposal);
}
} // namespace

bool barDropUpdated(DockingLayoutEngine& engine, DockingSide side, double x)
{
    if (!engine.draggingPanel.get()) return false;
    updateBarTarget(engine, side, x);
    return true;
}

void barDropExited(DockingLayoutEngine& engine)
{
    engine.dropTargetGroupId.set(std::nullopt);
    engine.dropProposal.set(PanelDropProposal::none);
}

bool barDropPerformed(DockingLayoutEngine& engine, DockingSide side, double x)
{
    // A copy, so the panel stays usable whatever the calls below do to draggingPanel.
    const auto dragged = engine.draggingPanel.get();
    if (!dragged) {
        engine.endDrag();
        return false;
    }
    if (engine.groups(side).empty()) {
        engine.dockPanelAsNewGroup(*dragged, std::nullopt, side);
    } else {
        // Worked out again from the drop's own x, so the result does not depend on the last hover
        // step.
        updateBarTarget(engine, side, x);
        if (const auto target = engine.dropTargetGroupId.get())
            engine.movePanel(*dragged, *target, engine.dropProposal.get(), side);
        else
            engine.dockPanelAsNewGroup(*dragged, std::nullopt, side);
    }
    engine.endDrag();
    return true;
}

bool barShowsPlaceholder(bool isLiveResizing, std::size_t groupCount) { return isLiveResizing && groupCount > 1; }

double barPlaceholderHeight(double lastBarHeight) { return std::max(lastBarHeight - 5, 32.0); }

BarStripDrag::BarStripDrag(DockingLayoutEngine& engine, DockingSide side)
    : engine_(engine)
    , side_(side)
{
}

void BarStripDrag::update(double startY, double y)
{
    // Later calls ignore startY until end() is called. Heights are computed from these start
    // values plus the whole delta, so rounding and limits do not build up over a drag.
    if (!startY_) {
        startY_ = startY;
        startHeights_.clear();
        const auto& heights = engine_.panelHeights.get();
        for (const auto& group : engine_.groups(side_))
            for (const auto& panel : group.panels) {
                if (!panel.isResizable) continue;
                const auto it = heights.find(panel.id);
                startHeights_[panel.id]
                    = it != heights.end() ? it->second : panel.preferredHeight.value_or(panel.minHeight);
            }
    }
    double delta = y - *startY_;
    // Away from the canvas grows the panels on either bar.
    if (side_ == DockingSide::bottom) delta = -delta;
    std::map<Uuid, double> heights = engine_.panelHeights.get();
    for (const auto& [id, start] : startHeights_) {
        std::string title;
        // Only ids were captured but findPanel takes a title, so the id is traced back to its
        // catalogue key.
        for (const auto& [key, panel] : engine_.registeredPanels())
            if (panel.id == id) {
                title = key;
                break;
            }
        const auto panel = engine_.findPanel(title);
        if (!panel) continue;
        double height = std::min(start + delta, panel->maxHeight.value_or(barMaxPanelHeight));
        // Applied last, so minHeight wins over a smaller maximum.
        height = std::max(height, panel->minHeight);
        heights[id] = std::round(height);
    }
    engine_.panelHeights.set(std::move(heights));
}

void BarStripDrag::end()
{
    // Without this reset the next drag would be measured from the old start.
    startY_.reset();
    startHeights_.clear();
}

} // namespace ferno
