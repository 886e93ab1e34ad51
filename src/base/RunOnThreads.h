#pragma once

#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace ferno {

// Runs work(1) ... work(threads - 1) on threads of their own and work(0) on
// the caller, and returns when all are done. A thread the system refuses is
// simply not started: the work must take its items from a shared counter,
// so fewer workers do the same work. Exceptions are the work's to catch.
template <class Work> void runOnThreads(std::size_t threads, Work&& work)
{
    std::vector<std::jthread> pool;
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            pool.emplace_back([&work, t] { work(t); });
        } catch (const std::system_error&) {
            break;
        }
    }
    work(std::size_t(0));
}

} // namespace ferno
