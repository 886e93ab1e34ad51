#pragma once

// Whether the user is dragging a window's size right now. The window reports
// each resize; resizes that follow one another within 150 ms count as a live
// resize, which ends 150 ms after the last one.

#include "base/ObservableValue.h"
#include "base/Scheduler.h"

#include <optional>

namespace ferno {

class LiveResizeState {
public:
    static constexpr double liveGap = 0.15;

    explicit LiveResizeState(Scheduler& scheduler);
    ~LiveResizeState();
    LiveResizeState(const LiveResizeState&) = delete;
    LiveResizeState& operator=(const LiveResizeState&) = delete;

    void noteResize();
    bool isLiveResizing() const { return isLiveResizing_.get(); }
    Signal<>& changed() { return isLiveResizing_.changed; }

private:
    Scheduler& scheduler_;
    std::optional<double> lastResize_;
    std::optional<Scheduler::TaskId> end_;
    ObservableValue<bool> isLiveResizing_ {false};
};

} // namespace ferno
