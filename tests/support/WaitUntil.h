#pragma once

// Waits for work on another thread without sleeping: true once `done` holds,
// false after `seconds` of real time, so a job stuck behind another fails
// its test instead of hanging it.

#include <chrono>
#include <thread>

namespace ferno::test {

template <class Done> bool waitUntil(Done done, double seconds = 10)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace ferno::test
