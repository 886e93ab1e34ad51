/*
 * Keeps a list of observers and hands each posted notification to those whose name and sender
 * filters match. A post on the main thread is delivered before post() returns; one from another
 * thread is queued on the scheduler and delivered when that task runs. Scoped observers remove
 * themselves by id through a weak handle on the centre.
 */
#include "base/NotificationCenter.h"

#include "base/Scheduler.h"

#include <stdexcept>

namespace ferno {

// The thread that constructs the centre counts as the main thread; for shared() that is the first
// caller.
NotificationCenter::NotificationCenter() : mainThread_(std::this_thread::get_id()) {}

NotificationCenter& NotificationCenter::shared()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(std::string name, Handler handler, const void* object)
{
    const ObserverId id = ++lastId_;
    // The handler is held by shared pointer, so the snapshot in deliver() keeps it alive even when
    // it removes its own observer while running.
    observers_.push_back({id, std::move(name), object, std::make_shared<Handler>(std::move(handler)), false});
    return id;
}

void NotificationCenter::removeObserver(ObserverId id)
{
    std::erase_if(observers_, [id](const Observer& o) { return o.id == id; });
}

ScopedConnection NotificationCenter::observe(std::string name, Handler handler, const void* object)
{
    const ObserverId id = addObserver(std::move(name), std::move(handler), object);
    return ScopedConnection([centre = std::weak_ptr<NotificationCenter*>(self_), id] {
        if (const auto alive = centre.lock()) (*alive)->removeObserver(id);
    });
}

ScopedConnection NotificationCenter::observeAll(Handler handler)
{
    const ObserverId id = ++lastId_;
    // The empty name is not compared, because the last flag makes deliver() skip the name test.
    observers_.push_back({id, std::string(), nullptr, std::make_shared<Handler>(std::move(handler)), true});
    return ScopedConnection([centre = std::weak_ptr<NotificationCenter*>(self_), id] {
        if (const auto alive = centre.lock()) (*alive)->removeObserver(id);
    });
}

void NotificationCenter::post(Notification notification)
{
    if (std::this_thread::get_id() != mainThread_) {
        if (!scheduler_) throw std::logic_error("notification posted off the main thread without a scheduler");
        scheduler_->post([this, n = std::move(notification)] { deliver(n); });
        return;
    }
    deliver(notification);
}

void NotificationCenter::deliver(const Notification& n)
{
    // Observers may add or remove observers while handling.
    const auto snapshot = observers_;
    for (const auto& o : snapshot) {
        if (!o.everyName && o.name != n.name) continue;
        if (o.object && o.object != n.object) continue;
        // An observer removed by an earlier handler of this delivery is skipped; one added
        // meanwhile is not in the snapshot and first hears the next notification.
        const bool stillThere = std::any_of(observers_.begin(), observers_.end(),
                                            [&](const Observer& cur) { return cur.id == o.id; });
        if (stillThere) (*o.handler)(n);
    }
}

} // namespace ferno
