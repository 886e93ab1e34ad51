#pragma once

#include "base/Signal.h"

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ferno {

class Scheduler;

// One named notification: the name, the object that posted it (compared by
// address, may be null) and a user-info map.
struct Notification {
    std::string name;
    const void* object = nullptr;
    std::map<std::string, std::any> userInfo;

    // The user-info value under key when it holds a T.
    template <class T>
    std::optional<T> info(const std::string& key) const
    {
        auto it = userInfo.find(key);
        if (it == userInfo.end()) return std::nullopt;
        if (const T* v = std::any_cast<T>(&it->second)) return *v;
        return std::nullopt;
    }
};

// The in-process command bus. Observers run on the main thread, in the order
// they were added. A post from another thread is handed to the main thread
// through the scheduler.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;
    using ObserverId = std::uint64_t;

    NotificationCenter();
    // Observers hold a handle on this centre, not a copy of it.
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process-wide centre of the program. Tests make their own.
    static NotificationCenter& shared();

    // Needed only to accept posts from background threads.
    void setScheduler(Scheduler* scheduler) { scheduler_ = scheduler; }

    // object == nullptr observes every sender.
    ObserverId addObserver(std::string name, Handler handler, const void* object = nullptr);
    void removeObserver(ObserverId id);
    // Removes on destruction.
    ScopedConnection observe(std::string name, Handler handler, const void* object = nullptr);
    // Every notification, whatever its name: one subscription for a
    // receiver that dispatches by name itself.
    ScopedConnection observeAll(Handler handler);

    void post(Notification notification);
    void post(std::string name, const void* object = nullptr, std::map<std::string, std::any> userInfo = {})
    {
        post(Notification{std::move(name), object, std::move(userInfo)});
    }

private:
    void deliver(const Notification& n);

    struct Observer {
        ObserverId id;
        std::string name;
        const void* object;
        std::shared_ptr<Handler> handler;
        bool everyName = false;
    };
    std::vector<Observer> observers_;
    ObserverId lastId_ = 0;
    std::thread::id mainThread_;
    Scheduler* scheduler_ = nullptr;
    // What a scoped observer finds its centre by: gone with the centre, so
    // an observer that outlives it (a widget deleted later) removes nothing.
    std::shared_ptr<NotificationCenter*> self_ = std::make_shared<NotificationCenter*>(this);
};

} // namespace ferno
