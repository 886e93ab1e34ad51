#include "platform/AllocatorArenas.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ferno::allocatorArenas {

int capFor(unsigned cores)
{
    // A few arenas keep threads that allocate at once from queueing on one
    // lock; more buy no speed the editor's work can see.
    return int(std::clamp(cores, 1u, 4u));
}

int capAtStartup()
{
#if defined(__GLIBC__) && defined(M_ARENA_MAX)
    if (std::getenv("MALLOC_ARENA_MAX")) return 0;
    const int cap = capFor(std::thread::hardware_concurrency());
    return mallopt(M_ARENA_MAX, cap) == 1 ? cap : 0;
#else
    return 0;
#endif
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace ferno::allocatorArenas
