/*
 * Shifts the system clock's Unix seconds to the 2001 reference date.
 */
#include "base/Date.h"

#include <chrono>

namespace ferno {

Date Date::now()
{
    using namespace std::chrono;
    return fromUnix(duration<double>(system_clock::now().time_since_epoch()).count());
}

} // namespace ferno
