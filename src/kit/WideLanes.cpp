#include "kit/WideLanes.h"

namespace ferno::picture {

bool hasWideLanes()
{
#if defined(__x86_64__)
    // The AVX-512 parts of the x86-64-v4 level, by name: not every compiler
    // knows the level's own name here.
    static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")
        && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("avx512f")
        && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512cd")
        && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
    return wide;
#else
    return false;
#endif
}

} // namespace ferno::picture
