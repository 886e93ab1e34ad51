#pragma once

// One tool setting of the tool manager: an observable value (observers hear
// only real changes) and an optional mirror that copies the value into the
// tools that keep their own copy, run on every assignment, also when the
// value did not change.

#include "base/ObservableValue.h"

#include <functional>
#include <utility>

namespace ferno {

template <class T> class ToolSetting {
public:
    // Built in place: moving a defaulted optional trips a false
    // maybe-uninitialized warning in some compilers.
    ToolSetting() = default;
    explicit ToolSetting(T initial)
        : value_(std::move(initial))
    {
    }
    ToolSetting(const ToolSetting&) = delete;
    ToolSetting& operator=(const ToolSetting&) = delete;

    const T& get() const { return value_.get(); }
    const T& operator()() const { return value_.get(); }
    void set(T value)
    {
        value_.set(std::move(value));
        if (mirror_) mirror_(value_.get());
    }
    void setMirror(std::function<void(const T&)> mirror) { mirror_ = std::move(mirror); }

private:
    ObservableValue<T> value_;
    std::function<void(const T&)> mirror_;

public:
    Signal<>& changed = value_.changed;
};

} // namespace ferno
