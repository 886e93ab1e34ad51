#pragma once

// Whether a zoom gesture or zoom animation is running, shared by every
// canvas of the process: while it is set the view models hold back their
// throttled display copies. Each mark restarts the window; when it lapses
// the flag clears and "Ferno.zoomGestureEnded" is posted.

#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "base/Signal.h"

namespace ferno {

class ZoomGestureState {
public:
    static constexpr const char* endedNotification = "Ferno.zoomGestureEnded";

    ZoomGestureState(Scheduler& scheduler, NotificationCenter& center) : scheduler_(scheduler), center_(center) {}
    ~ZoomGestureState();
    ZoomGestureState(const ZoomGestureState&) = delete;
    ZoomGestureState& operator=(const ZoomGestureState&) = delete;

    bool isZooming() const { return zooming_; }
    // Sets the flag (observers told only on a change) and clears it the given
    // seconds after the last mark.
    void markZooming(double seconds);

    Signal<bool> isZoomingChanged;

private:
    void setZooming(bool zooming);

    Scheduler& scheduler_;
    NotificationCenter& center_;
    bool zooming_ = false;
    Scheduler::TaskId pendingClear_ = 0;
};

} // namespace ferno
