#pragma once

#include "base/Scheduler.h"
#include "base/Signal.h"

#include <optional>
#include <string>

namespace ferno {

// The one brief notice shown at the bottom of the editor window. Every show
// puts its text up for a full 3.5 s; a newer show replaces both the text and
// the timer. Main thread only.
class ToastCenter {
public:
    static constexpr double displaySeconds = 3.5;

    explicit ToastCenter(Scheduler* scheduler = nullptr) : scheduler_(scheduler) {}
    ~ToastCenter();
    ToastCenter(const ToastCenter&) = delete;
    ToastCenter& operator=(const ToastCenter&) = delete;

    // The program's instance; it has no scheduler (and so no expiry) until
    // the application hands it one.
    static ToastCenter& shared();
    // Shows a toast on the shared center.
    static void show(std::string text) { shared().showMessage(std::move(text)); }

    void setScheduler(Scheduler* scheduler);
    void showMessage(std::string text);
    const std::optional<std::string>& message() const { return message_; }

    // Emitted when the message (or its absence) changes.
    Signal<> changed;

private:
    void setMessage(std::optional<std::string> message);
    void cancelExpiry();

    Scheduler* scheduler_ = nullptr;
    std::optional<std::string> message_;
    std::optional<Scheduler::TaskId> expiry_;
};

} // namespace ferno
