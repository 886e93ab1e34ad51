#pragma once

// The cancel flag of a long job: set on the main thread (the Cancel button),
// read by the job on its own thread between steps.

#include <atomic>

namespace ferno {

class CancellationToken {
public:
    CancellationToken() = default;
    CancellationToken(const CancellationToken&) = delete;
    CancellationToken& operator=(const CancellationToken&) = delete;

    // Any thread; a second call changes nothing.
    void cancel() { cancelled_.store(true, std::memory_order_release); }
    // Any thread.
    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }

private:
    std::atomic<bool> cancelled_ {false};
};

} // namespace ferno
