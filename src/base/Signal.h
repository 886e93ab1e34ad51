#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Qt defines `emit` as an empty macro; keep it from eating the member below
// when this header follows a Qt header (Qt code can call the signal as
// signal(args...)).
#pragma push_macro("emit")
#undef emit

namespace ferno {

// Observers of an observable object. Main thread only. A slot may connect or
// disconnect slots (itself included) while the signal is being emitted.
template <class... Args>
class Signal {
public:
    using Slot = std::function<void(Args...)>;
    using ConnectionId = std::uint64_t;

    ConnectionId connect(Slot slot)
    {
        const ConnectionId id = ++lastId_;
        slots_->push_back({id, std::make_shared<Slot>(std::move(slot))});
        return id;
    }

    void disconnect(ConnectionId id)
    {
        auto& list = *slots_;
        std::erase_if(list, [id](const Entry& e) { return e.id == id; });
    }

    // A disconnect that stays safe after this signal is gone: it holds the
    // slot list weakly, so an observer may outlive what it watches.
    std::function<void()> disconnector(ConnectionId id) const
    {
        return [list = std::weak_ptr<std::vector<Entry>>(slots_), id] {
            if (const auto alive = list.lock())
                std::erase_if(*alive, [id](const Entry& e) { return e.id == id; });
        };
    }

    void disconnectAll() { slots_->clear(); }
    std::size_t connectionCount() const { return slots_->size(); }

    void emit(Args... args) const
    {
        // Walk a snapshot; skip slots removed during the walk.
        const auto snapshot = *slots_;
        for (const auto& entry : snapshot) {
            if (!stillConnected(entry.id)) continue;
            (*entry.slot)(args...);
        }
    }
    void operator()(Args... args) const { emit(args...); }

private:
    struct Entry {
        ConnectionId id;
        std::shared_ptr<Slot> slot;
    };
    bool stillConnected(ConnectionId id) const
    {
        for (const auto& e : *slots_)
            if (e.id == id) return true;
        return false;
    }

    std::shared_ptr<std::vector<Entry>> slots_ = std::make_shared<std::vector<Entry>>();
    ConnectionId lastId_ = 0;
};

// Disconnects on destruction; keeps observers from outliving what they watch.
class ScopedConnection {
public:
    ScopedConnection() = default;
    explicit ScopedConnection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
    template <class... Args>
    ScopedConnection(Signal<Args...>& signal, typename Signal<Args...>::ConnectionId id)
        : disconnect_(signal.disconnector(id)) {}
    ScopedConnection(ScopedConnection&& other) noexcept : disconnect_(std::exchange(other.disconnect_, {})) {}
    ScopedConnection& operator=(ScopedConnection&& other) noexcept
    {
        if (this != &other) {
            reset();
            disconnect_ = std::exchange(other.disconnect_, {});
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { reset(); }

    void reset()
    {
        if (disconnect_) std::exchange(disconnect_, {})();
    }

private:
    std::function<void()> disconnect_;
};

} // namespace ferno

#pragma pop_macro("emit")
