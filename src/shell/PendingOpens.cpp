#include "shell/PendingOpens.h"

#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "shell/Launch.h"

#include <utility>

namespace ferno {

PendingOpens::PendingOpens(NotificationCenter& center, Scheduler& scheduler) : center_(center), scheduler_(scheduler) {}

PendingOpens::~PendingOpens()
{
    if (flushTask_) scheduler_.cancel(flushTask_);
}

void PendingOpens::request(const std::vector<std::string>& paths)
{
    if (!launched_) {
        pending_.insert(pending_.end(), paths.begin(), paths.end());
        return;
    }
    post(paths);
}

void PendingOpens::finishLaunching()
{
    if (launched_) return;
    launched_ = true;
    auto queued = std::exchange(pending_, {});
    flushTask_ = scheduler_.after(pendingOpenDelay, [this, queued = std::move(queued)] {
        flushTask_ = 0;
        post(queued);
    });
}

void PendingOpens::post(const std::vector<std::string>& paths)
{
    for (const auto& path : paths) center_.post(openNotification, nullptr, {{"path", path}});
}

} // namespace ferno
