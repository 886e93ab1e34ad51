#include "base/AllocationFaults.h"

#include <atomic>
#include <new>

namespace ferno::allocationFaults {

namespace {

// Read by every thread that allocates a picture; 0 is "none".
std::atomic<std::size_t> threshold {0};

} // namespace

void failFrom(std::size_t bytes)
{
    threshold.store(bytes, std::memory_order_relaxed);
}

void check(std::size_t bytes)
{
    const std::size_t from = threshold.load(std::memory_order_relaxed);
    if (from != 0 && bytes >= from) throw std::bad_alloc();
}

} // namespace ferno::allocationFaults
