#pragma once

// The arithmetic of the docking sides: the sidebar's scroll state and thumb,
// its width drag, and a bar's slot drops and height strip. Kept apart from
// the widgets so it can be checked by table.

#include "base/ObservableValue.h"
#include "base/Scheduler.h"
#include "base/Uuid.h"
#include "docking/DockablePanel.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace ferno {

class DockingLayoutEngine;

// ---------------------------------------------------------------- scrolling

struct ScrollGeometry {
    double scrollFraction = 0;
    double visibleFraction = 1;
    bool needsScroller = false;
    friend bool operator==(const ScrollGeometry&, const ScrollGeometry&) = default;
};

// Content D tall in a viewport C tall, scrolled Y from the top. Content at
// most 1 px taller than the viewport needs no scroller.
ScrollGeometry scrollGeometry(double contentHeight, double viewportHeight, double scrolledY);

// The link between a sidebar's scroll area and its thumb: the area reports
// its geometry, the thumb draws from the fractions and scrolls through
// scrollToFraction, and `isScrolling` holds from each scroll until 1.2 s
// after the last one.
class SidebarScrollCoordinator {
public:
    static constexpr double hideDelay = 1.2;
    static constexpr double tolerance = 0.0001;

    // What the coordinator scrolls: the content and viewport heights, the
    // scrolled offset, and a way to move that offset.
    struct Target {
        std::function<double()> contentHeight;
        std::function<double()> viewportHeight;
        std::function<double()> scrolledY;
        std::function<void(double y)> scrollTo;
    };

    explicit SidebarScrollCoordinator(Scheduler& scheduler);
    ~SidebarScrollCoordinator();
    SidebarScrollCoordinator(const SidebarScrollCoordinator&) = delete;
    SidebarScrollCoordinator& operator=(const SidebarScrollCoordinator&) = delete;

    void setTarget(Target target) { target_ = std::move(target); }
    // The heights changed (content grew, the viewport resized): no flash.
    void refresh(double contentHeight, double viewportHeight, double scrolledY);
    // The content scrolled: refresh and flash.
    void scrolled(double contentHeight, double viewportHeight, double scrolledY);
    // Scrolls the target so that fraction f of the scrollable range lies
    // above the viewport; nothing when the content fits.
    void scrollToFraction(double fraction);
    void flashScroller();

    ObservableValue<double> scrollFraction {0};
    ObservableValue<double> visibleFraction {1};
    ObservableValue<bool> needsScroller {false};
    ObservableValue<bool> isScrolling {false};

private:
    Scheduler& scheduler_;
    Target target_;
    std::optional<Scheduler::TaskId> hideTimer_;
};

// The thumb in a track H tall (the indicator column less 2 px at each end).
struct ScrollThumb {
    double height = 0;
    double freeTrack = 0;
    double offset = 0;
};
ScrollThumb scrollThumb(double trackHeight, double visibleFraction, double scrollFraction);
// The fraction for a thumb dragged to pointer y (from the top of the track),
// within 0...1.
double thumbDragFraction(double pointerY, const ScrollThumb& thumb);

// ---------------------------------------------------------------- sidebar width

inline constexpr double minSidebarWidth = 160;
inline constexpr double maxSidebarWidth = 440;
// Dragging the inner edge towards the canvas widens either sidebar; the
// result is clamped, not rounded.
double draggedSidebarWidth(DockingSide side, double startWidth, double dx);

// ---------------------------------------------------------------- bars

struct BarDropTarget {
    std::size_t index = 0;
    PanelDropProposal proposal = PanelDropProposal::none;
    friend bool operator==(const BarDropTarget&, const BarDropTarget&) = default;
};
// Where a panel dropped at x lands on a bar of `groupCount` groups (at least
// one) that is `barWidth` wide, or 220 per group when the bar's frame is not
// known.
BarDropTarget barDropTarget(std::size_t groupCount, std::optional<double> barWidth, double x);
inline constexpr double barSlotWidthPerGroup = 220;

// A panel dragged over a bar at x (bar coordinates): picks the target group
// and proposal from the bar's registered frame. False (nothing written) when
// no panel is being dragged.
bool barDropUpdated(DockingLayoutEngine& engine, DockingSide side, double x);
void barDropExited(DockingLayoutEngine& engine);
// The drop: an empty bar takes the panel as its first group, else it goes
// where the pointer says. Always ends the drag; false when there was no
// dragged panel.
bool barDropPerformed(DockingLayoutEngine& engine, DockingSide side, double x);
inline constexpr double barMaxPanelHeight = 800;

// During a live window resize a bar of two or more groups shows one block
// instead of its groups, this tall.
bool barShowsPlaceholder(bool isLiveResizing, std::size_t groupCount);
double barPlaceholderHeight(double lastBarHeight);

// The strip of a bar: one drag resizes every resizable panel of the side
// together, away from the canvas making them taller. The drag start is an
// explicit state so a drag starting at y = 0 is a drag like any other.
class BarStripDrag {
public:
    BarStripDrag(DockingLayoutEngine& engine, DockingSide side);

    // One change of the drag, pointer at window y (gesture started at
    // startY): captures the start heights on the first change, then writes
    // every panel's new height into the engine.
    void update(double startY, double y);
    void end();
    bool isDragging() const { return startY_.has_value(); }
    const std::map<Uuid, double>& startHeights() const { return startHeights_; }

private:
    DockingLayoutEngine& engine_;
    DockingSide side_;
    std::optional<double> startY_;
    std::map<Uuid, double> startHeights_;
};

} // namespace ferno
