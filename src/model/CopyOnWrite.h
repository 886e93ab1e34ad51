#pragma once

#include <atomic>
#include <memory>

namespace ferno::cow {

// Makes the shared value behind `p` this holder's own before a write: a copy
// when another holder shares it, the value itself otherwise. `p` must not be
// null.
//
// A count of 1 means no other holder exists and none can appear (only a
// holder can make a copy), so the value may be written in place. The fence
// orders that write after the reads another thread made before it dropped
// its reference.
template <class T> T& unique(std::shared_ptr<T>& p)
{
    if (p.use_count() != 1)
        p = std::make_shared<T>(*p);
    else
        std::atomic_thread_fence(std::memory_order_acquire);
    return *p;
}

} // namespace ferno::cow
