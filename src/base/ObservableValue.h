#pragma once

// One observable property of a state object: watchers are told when the
// stored value really changes. Writing a value equal to the current one
// stores it silently, unless the property is declared to notify on every
// write. Main thread only.

#include "base/Signal.h"

#include <utility>

namespace ferno {

enum class NotifyOn { change, everyWrite };

template <class T, NotifyOn policy = NotifyOn::change>
class ObservableValue {
public:
    ObservableValue() = default;
    explicit ObservableValue(T initial) : value_(std::move(initial)) {}
    ObservableValue(const ObservableValue&) = delete;
    ObservableValue& operator=(const ObservableValue&) = delete;

    const T& get() const { return value_; }
    const T& operator()() const { return value_; }

    // True when the watchers were told.
    bool set(T value)
    {
        if constexpr (policy == NotifyOn::change) {
            if (value == value_) {
                value_ = std::move(value);
                return false;
            }
        }
        value_ = std::move(value);
        changed();
        return true;
    }

    Signal<> changed;

private:
    T value_ {};
};

} // namespace ferno
