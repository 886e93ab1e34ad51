/*
 * Keeps the zoom flag up with a single scheduler task that each mark cancels and schedules anew.
 */
#include "canvas/input/ZoomGestureState.h"

namespace ferno {

ZoomGestureState::~ZoomGestureState()
{
    // The task captures this, so it must not outlive the object.
    if (pendingClear_) scheduler_.cancel(pendingClear_);
}

void ZoomGestureState::markZooming(double seconds)
{
    setZooming(true);
    if (pendingClear_) scheduler_.cancel(pendingClear_);
    pendingClear_ = scheduler_.after(seconds, [this] {
        // Zeroed before observers run, so a new mark from one of them finds no stale id to cancel.
        pendingClear_ = 0;
        setZooming(false);
        center_.post(endedNotification);
    });
}

void ZoomGestureState::setZooming(bool zooming)
{
    if (zooming == zooming_) return;
    zooming_ = zooming;
    isZoomingChanged(zooming);
}

} // namespace ferno
