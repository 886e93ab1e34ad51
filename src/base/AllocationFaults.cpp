#include "base/AllocationFaults.h"

#include <atomic>
#include <new>

namespace ferno::allocationFaults {

namespace {

// Read by every thread that allocates a picture; 0 is "none".
std::atomic<std::size_t> threshold {0};
// Allocations still to pass before the one that fails; 0 is "none".
std::atomic<std::size_t> countdown {0};
std::atomic<std::size_t> checked {0};

} // namespace

void failFrom(std::size_t bytes)
{
    threshold.store(bytes, std::memory_order_relaxed);
}

void failNth(std::size_t k)
{
    countdown.store(k, std::memory_order_relaxed);
}

std::size_t checkedCount()
{
    return checked.load(std::memory_order_relaxed);
}

void check(std::size_t bytes)
{
    checked.fetch_add(1, std::memory_order_relaxed);
    const std::size_t from = threshold.load(std::memory_order_relaxed);
    if (from != 0 && bytes >= from) throw std::bad_alloc();
    // Only the thread that takes the count from 1 to 0 fails.
    std::size_t left = countdown.load(std::memory_order_relaxed);
    while (left != 0) {
        if (countdown.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
            if (left == 1) throw std::bad_alloc();
            break;
        }
    }
}

} // namespace ferno::allocationFaults
