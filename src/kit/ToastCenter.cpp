#include "kit/ToastCenter.h"

namespace ferno {

ToastCenter::~ToastCenter() { cancelExpiry(); }

ToastCenter& ToastCenter::shared()
{
    static ToastCenter center;
    return center;
}

void ToastCenter::setScheduler(Scheduler* scheduler)
{
    cancelExpiry();
    scheduler_ = scheduler;
}

void ToastCenter::showMessage(std::string text)
{
    setMessage(std::move(text));
    cancelExpiry();
    if (!scheduler_) return;
    // Cancelled on the next show and when the center goes, so an old timer
    // never clears a newer text.
    expiry_ = scheduler_->after(displaySeconds, [this] {
        expiry_.reset();
        setMessage(std::nullopt);
    });
}

void ToastCenter::setMessage(std::optional<std::string> message)
{
    if (message == message_) return;
    message_ = std::move(message);
    changed();
}

void ToastCenter::cancelExpiry()
{
    if (expiry_ && scheduler_) scheduler_->cancel(*expiry_);
    expiry_.reset();
}

} // namespace ferno
