#pragma once

#include "base/Scheduler.h"

#include <functional>
#include <memory>

namespace ferno {

// The click feedback of a dialog button: the button dims for 0.04 s and its
// action runs 0.03 s after the dim ends. A click while dimmed is ignored, a
// disabled button never acts, and destroying the flash (with its button)
// cancels a pending action.
class PressFlash {
public:
    static constexpr double dimSeconds = 0.04;
    static constexpr double actionDelaySeconds = 0.03;

    explicit PressFlash(Scheduler& scheduler) : scheduler_(scheduler) {}
    PressFlash(const PressFlash&) = delete;
    PressFlash& operator=(const PressFlash&) = delete;

    // Returns whether the click was taken.
    bool press(std::function<void()> action);
    bool isFlashing() const { return flashing_; }

    // A button disabled before its action is due does not act.
    void setDisabled(bool disabled) { disabled_ = disabled; }
    bool isDisabled() const { return disabled_; }

    // Called when the dim starts and when it ends, to redraw.
    std::function<void()> onFlashChanged;

private:
    void setFlashing(bool flashing);

    Scheduler& scheduler_;
    bool flashing_ = false;
    bool disabled_ = false;
    // Pending steps hold it weakly: once the flash is gone they do nothing.
    std::shared_ptr<PressFlash*> self_ = std::make_shared<PressFlash*>(this);
};

} // namespace ferno
