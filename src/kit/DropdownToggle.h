#pragma once

#include "base/Clock.h"

#include <optional>

namespace ferno {

// Whether a dropdown is open and when it last closed, on the monotonic
// clock. A control that opens a dropdown on a click toggles: a click closes
// an open one, and opens only when more than 0.2 s have passed since the
// last close, so the click whose press closed the dropdown (outside it)
// does not open it again.
class DropdownToggle {
public:
    static constexpr double reopenGuardSeconds = 0.2;

    explicit DropdownToggle(const Clock& clock) : clock_(clock) {}

    bool isOpen() const { return open_; }
    void opened() { open_ = true; }
    // Returns whether something was open.
    bool closed()
    {
        if (!open_) return false;
        open_ = false;
        lastClose_ = clock_.now();
        return true;
    }
    bool mayOpen() const { return !open_ && (!lastClose_ || clock_.now() - *lastClose_ > reopenGuardSeconds); }

private:
    const Clock& clock_;
    bool open_ = false;
    std::optional<double> lastClose_;
};

} // namespace ferno
