/*
 * Raises a flag that a scheduled task lowers again, calling onChange only when the state flips.
 */
#include "kit/WarningSignals.h"

namespace ferno {

bool panelAnswersWarning(std::string_view panelTitle, std::string_view object)
{
    if (object == panelTitle) return true;
    return panelTitle == "Color" && object == "Color Picker";
}

void WarningFlag::raise()
{
    set(true);
    // Locking fails once self_ has gone with the flag.
    std::weak_ptr<WarningFlag*> self = self_;
    scheduler_.after(seconds_, [self] {
        if (const auto flag = self.lock()) (*flag)->set(false);
    });
}

void WarningFlag::set(bool on)
{
    if (on_ == on) return;
    on_ = on;
    if (onChange) onChange();
}

} // namespace ferno
