/*
 * Reads the steady clock as fractional seconds; only the difference between two readings means
 * anything.
 */
#include "base/Clock.h"

#include <chrono>

namespace ferno {

double SteadyClock::now() const
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

SteadyClock& SteadyClock::shared()
{
    static SteadyClock clock;
    return clock;
}

} // namespace ferno
