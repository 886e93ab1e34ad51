#pragma once

// The CPU time the process has used so far, every thread's, user and system.

#include <sys/resource.h>

namespace ferno::bench {

inline double processCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

} // namespace ferno::bench
