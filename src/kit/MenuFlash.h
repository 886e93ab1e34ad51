#pragma once

#include "base/Scheduler.h"

#include <functional>
#include <memory>
#include <optional>

namespace ferno {

// The choice flash of a menu row: the chosen row is lit, dark, lit at
// 0.04 s steps and the choice is reported 0.12 s after the click. From the
// click on, further clicks and hover changes are ignored (the menu only
// waits to be closed). Rows are named by index. Destroying the flash (with
// its menu) cancels a report still due.
class MenuFlash {
public:
    static constexpr double stepSeconds = 0.04;

    explicit MenuFlash(Scheduler& scheduler) : scheduler_(scheduler) {}

    // Returns whether the click was taken.
    bool click(int row, std::function<void()> report);
    void hover(std::optional<int> row);

    std::optional<int> hovered() const { return hovered_; }
    std::optional<int> flashing() const { return flashing_; }
    bool isStarted() const { return started_; }
    bool isHighlighted(int row) const { return hovered_ == row || flashing_ == row; }

    // Called whenever the highlight may have changed.
    std::function<void()> onChange;

private:
    void setFlashing(std::optional<int> row);

    Scheduler& scheduler_;
    std::optional<int> hovered_;
    std::optional<int> flashing_;
    bool started_ = false;
    std::shared_ptr<MenuFlash*> self_ = std::make_shared<MenuFlash*>(this);
};

} // namespace ferno
