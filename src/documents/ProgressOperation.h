#pragma once

// One long, cancellable job on a document (colour-mode conversion,
// quantising): its title, how far it has got and its cancel flag. The object
// belongs to the main thread; the job shares only the token, and its progress
// reports are applied on the main thread.

#include "base/Date.h"
#include "base/Signal.h"
#include "base/Uuid.h"
#include "documents/CancellationToken.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ferno {

// A number of seconds as the progress overlay shows it: "1s" to "59s"
// (anything under 1.5 s is "1s"), "3m 5s" or "3m", "1h 5m" or "1h" (seconds
// are dropped from an hour on).
std::string formatRemainingDuration(double seconds);

class ProgressOperation {
public:
    // Progress 0, `now` equal to `startedAt`, a token not cancelled.
    ProgressOperation(std::string title, bool cancellable, Date startedAt = Date::now());
    ProgressOperation(const ProgressOperation&) = delete;
    ProgressOperation& operator=(const ProgressOperation&) = delete;

    const Uuid& id() const { return id_; }
    const std::string& title() const { return title_; }
    bool cancellable() const { return cancellable_; }
    Date startedAt() const { return startedAt_; }
    CancellationToken& token() const { return *token_; }
    // For a job on another thread: keeps the token alive as long as the job
    // holds the function.
    std::function<bool()> isCancelledCheck() const;

    double progress() const { return progress_; }
    // Notifies only when the value changes.
    void setProgress(double progress);
    Date now() const { return now_; }
    void setNow(Date now);

    // Seconds from the start to `now`.
    double elapsed() const { return now_.secondsSinceReferenceDate - startedAt_.secondsSinceReferenceDate; }
    // Seconds left at the pace so far: none before 3 s have passed or while
    // progress is at most 0.02; never negative.
    std::optional<double> estimatedRemaining() const;

    // When the overlay shows its status line and offers Cancel.
    static constexpr double statusLineDelay = 3.0;
    static constexpr double cancelButtonDelay = 15.0;
    bool showsStatusLine() const { return elapsed() >= statusLineDelay; }
    bool offersCancel() const { return cancellable_ && elapsed() >= cancelButtonDelay; }
    // "Cancelling…" once cancelled; else "About 10s remaining" with an
    // estimate; else " ", so the line keeps its height.
    std::string statusText() const;

    Signal<> progressChanged;
    Signal<> nowChanged;

private:
    Uuid id_ = Uuid::random();
    std::string title_;
    bool cancellable_ = true;
    Date startedAt_;
    std::shared_ptr<CancellationToken> token_ = std::make_shared<CancellationToken>();
    double progress_ = 0;
    Date now_;
};

} // namespace ferno
