#pragma once

// The widths at which the two panel sidebars are drawn: the widths the user
// set, squeezed so the canvas keeps a usable width in a narrow window, and
// held still while the window is being resized so the panels do not jitter.

#include "base/Scheduler.h"

#include <optional>

namespace ferno {

class LiveResizeState;

struct SidebarWidths {
    double left = 0;
    double right = 0;
    friend bool operator==(const SidebarWidths&, const SidebarWidths&) = default;
};

// The pure fitting of widths L and R into a row W wide, with the 68-point
// tool strip and its divider reserved when the tools show. A width that is
// negative or not a number counts as 0.
SidebarWidths fitSidebarWidths(bool showTools, double rowWidth, double left, double right);

// One window's fitting, frozen during a live resize.
class SidebarWidthFitter {
public:
    struct Input {
        double rowWidth = 0;
        bool showTools = true;
        // A side without groups takes no width.
        bool leftHasGroups = false;
        bool rightHasGroups = false;
        double leftSidebarWidth = 0;
        double rightSidebarWidth = 0;
    };

    SidebarWidthFitter(Scheduler& scheduler, const LiveResizeState& liveResize);
    ~SidebarWidthFitter();
    SidebarWidthFitter(const SidebarWidthFitter&) = delete;
    SidebarWidthFitter& operator=(const SidebarWidthFitter&) = delete;

    // The widths for one layout of the row. Outside a live resize the result
    // is kept, on the next turn of the main loop (never during the layout),
    // and a live resize reuses the kept pair until it ends.
    SidebarWidths fittedSidebarWidths(const Input& input);
    const std::optional<SidebarWidths>& frozenWidths() const { return frozen_; }

private:
    Scheduler& scheduler_;
    const LiveResizeState& liveResize_;
    std::optional<SidebarWidths> frozen_;
    std::optional<Scheduler::TaskId> store_;
};

} // namespace ferno
