#pragma once

// Lets a test make large allocations fail as they do when memory or address
// space runs out. The places that take a picture's memory ask here first;
// nothing fails unless a test asked for it.

#include <cstddef>

namespace ferno::allocationFaults {

// From now on allocations of at least `bytes` fail; 0 lets all through again.
void failFrom(std::size_t bytes);
// The k-th allocation asked about from now on fails (1 the next one), once;
// 0 lets all through again. A fuzzer walks k over the allocations of a step.
void failNth(std::size_t k);
// How many allocations have been asked about so far (any size).
std::size_t checkedCount();
// Throws std::bad_alloc when an allocation of `bytes` is to fail.
void check(std::size_t bytes);

// Fails allocations of at least `bytes` while it lives.
class Scope {
public:
    explicit Scope(std::size_t bytes) { failFrom(bytes); }
    ~Scope() { failFrom(0); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// Fails the k-th allocation from now, while it lives.
class NthScope {
public:
    explicit NthScope(std::size_t k) { failNth(k); }
    ~NthScope() { failNth(0); }
    NthScope(const NthScope&) = delete;
    NthScope& operator=(const NthScope&) = delete;
};

} // namespace ferno::allocationFaults
