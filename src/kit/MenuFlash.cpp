/*
 * A click lights its row and queues the remaining steps at once; started_ is never cleared, so one
 * object flashes once.
 */
#include "kit/MenuFlash.h"

namespace ferno {

bool MenuFlash::click(int row, std::function<void()> report)
{
    if (started_) return false;
    started_ = true;
    setFlashing(row);
    std::weak_ptr<MenuFlash*> self = self_;
    // Each step holds only a weak pointer. self_ dies with the flash, so later steps find nothing
    // to lock and do nothing.
    const auto step = [self](auto&& body) {
        return [self, body] {
            if (const auto flash = self.lock()) body(**flash);
        };
    };
    scheduler_.after(stepSeconds, step([](MenuFlash& flash) { flash.setFlashing(std::nullopt); }));
    scheduler_.after(2 * stepSeconds, step([row](MenuFlash& flash) { flash.setFlashing(row); }));
    scheduler_.after(3 * stepSeconds, step([report = std::move(report)](MenuFlash&) {
        if (report) report();
    }));
    return true;
}

void MenuFlash::hover(std::optional<int> row)
{
    if (started_ || hovered_ == row) return;
    hovered_ = row;
    if (onChange) onChange();
}

void MenuFlash::setFlashing(std::optional<int> row)
{
    flashing_ = row;
    if (onChange) onChange();
}

} // namespace ferno
