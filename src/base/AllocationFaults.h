#pragma once

// Lets a test make large allocations fail as they do when memory or address
// space runs out. The places that take a picture's memory ask here first;
// nothing fails unless a test asked for it.

#include <cstddef>

namespace ferno::allocationFaults {

// From now on allocations of at least `bytes` fail; 0 lets all through again.
void failFrom(std::size_t bytes);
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

} // namespace ferno::allocationFaults
