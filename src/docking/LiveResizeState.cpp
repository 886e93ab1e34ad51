#include "docking/LiveResizeState.h"

namespace ferno {

LiveResizeState::LiveResizeState(Scheduler& scheduler)
    : scheduler_(scheduler)
{
}

LiveResizeState::~LiveResizeState()
{
    if (end_) scheduler_.cancel(*end_);
}

void LiveResizeState::noteResize()
{
    const double now = scheduler_.clock().now();
    // A single resize (a zoom, a restore) is no live resize.
    if (lastResize_ && now - *lastResize_ < liveGap) isLiveResizing_.set(true);
    lastResize_ = now;
    if (end_) scheduler_.cancel(*end_);
    end_ = scheduler_.after(liveGap, [this] {
        end_.reset();
        isLiveResizing_.set(false);
    });
}

} // namespace ferno
