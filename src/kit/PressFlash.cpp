/*
 * Runs a button's click as two chained timers, one ending the dim and the next running the action.
 */
#include "kit/PressFlash.h"

namespace ferno {

bool PressFlash::press(std::function<void()> action)
{
    if (disabled_ || flashing_) return false;
    setFlashing(true);
    std::weak_ptr<PressFlash*> self = self_;
    scheduler_.after(dimSeconds, [self, action = std::move(action)]() mutable {
        const auto flash = self.lock();
        if (!flash) return;
        (*flash)->setFlashing(false);
        (*flash)->scheduler_.after(actionDelaySeconds, [self, action = std::move(action)] {
            const auto flash = self.lock();
            // Disabled is tested again here because it may have changed since the click.
            if (flash && !(*flash)->disabled_ && action) action();
        });
    });
    return true;
}

void PressFlash::setFlashing(bool flashing)
{
    // Set before the callback, so a redraw reads the new state.
    flashing_ = flashing;
    if (onFlashChanged) onFlashChanged();
}

} // namespace ferno
