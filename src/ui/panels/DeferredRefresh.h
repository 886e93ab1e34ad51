#pragma once

#include "base/Scheduler.h"

#include <functional>
#include <memory>

namespace ferno {

// A panel's refresh, run once on the next turn however many changes ask for
// it (never inside the handler of a row it would rebuild), and never after
// the panel is gone.
class DeferredRefresh {
public:
    explicit DeferredRefresh(std::function<void()> refresh)
        : refresh_(std::move(refresh))
    {
    }
    ~DeferredRefresh() { *alive_ = false; }
    DeferredRefresh(const DeferredRefresh&) = delete;
    DeferredRefresh& operator=(const DeferredRefresh&) = delete;

    void schedule(Scheduler& scheduler)
    {
        if (pending_) return;
        pending_ = true;
        scheduler.post([this, alive = std::weak_ptr<bool>(alive_)] {
            const auto live = alive.lock();
            if (!live || !*live) return;
            refresh_();
        });
    }
    // The refresh ran (from the turn or directly): later changes ask again.
    void ran() { pending_ = false; }

private:
    std::function<void()> refresh_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool pending_ = false;
};

} // namespace ferno
