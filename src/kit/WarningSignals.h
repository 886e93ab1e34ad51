#pragma once

#include "base/Scheduler.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ferno {

// The answers to a "panelWarning": the named panel's outline for 0.8 s and
// the bottom band with the message for 1.5 s. Each warning schedules its
// own reset and none is cancelled, so an earlier warning's reset may switch
// off a later one early, as a flash should. Resets due after the owner is
// gone do nothing.
class WarningFlag {
public:
    WarningFlag(Scheduler& scheduler, double seconds) : scheduler_(scheduler), seconds_(seconds) {}

    void raise();
    bool isOn() const { return on_; }
    std::function<void()> onChange;

private:
    void set(bool on);

    Scheduler& scheduler_;
    double seconds_;
    bool on_ = false;
    std::shared_ptr<WarningFlag*> self_ = std::make_shared<WarningFlag*>(this);
};

// Whether the panel of that title answers a warning naming the object: its
// own title, and for the Color panel also the picker it shows ("Color
// Picker"), whose refusals would otherwise light nothing.
bool panelAnswersWarning(std::string_view panelTitle, std::string_view object);

class PanelWarningHighlightState {
public:
    static constexpr double seconds = 0.8;
    PanelWarningHighlightState(Scheduler& scheduler, std::string panelTitle)
        : flag_(scheduler, seconds)
        , title_(std::move(panelTitle))
    {
    }
    // A warning from the panel of that title (exact match) lights it.
    void warning(const std::optional<std::string>& panelTitle)
    {
        if (panelTitle && panelAnswersWarning(title_, *panelTitle)) flag_.raise();
    }
    bool isHighlighted() const { return flag_.isOn(); }
    WarningFlag& flag() { return flag_; }

private:
    WarningFlag flag_;
    std::string title_;
};

class WarningPulseState {
public:
    static constexpr double seconds = 1.5;
    explicit WarningPulseState(Scheduler& scheduler) : flag_(scheduler, seconds) {}
    // Any warning shows the band with its message (empty without one).
    void warning(std::optional<std::string> message)
    {
        message_ = message.value_or(std::string());
        flag_.raise();
    }
    bool isShowing() const { return flag_.isOn(); }
    const std::string& message() const { return message_; }
    WarningFlag& flag() { return flag_; }

private:
    WarningFlag flag_;
    std::string message_;
};

} // namespace ferno
