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
#include <string>

namespace ferno {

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
