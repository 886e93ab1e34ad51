/*
 * Turns raw 64-bit values into unit, integer and floating-point ranges, and supplies the seeded
 * generator behind them.
 */
#include "tools/RandomSource.h"

#include <random>

namespace ferno {

double RandomSource::nextUnit()
{
    // Dropping 11 bits leaves 53, which a double holds exactly; the largest result is 1 - 2^-53.
    return double(nextUInt64() >> 11) * 0x1.0p-53;
}

std::int64_t RandomSource::nextInRange(std::int64_t lo, std::int64_t hi)
{
    if (hi <= lo) return lo;
    // Unsigned arithmetic avoids signed overflow on wide ranges. For -2...3 the span is 6, and a
    // remainder of 5 gives 3; the full range wraps to 0.
    const std::uint64_t span = std::uint64_t(hi) - std::uint64_t(lo) + 1;
    if (span == 0) return std::int64_t(nextUInt64()); // the whole 64-bit range
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t v = nextUInt64();
    while (v >= limit) v = nextUInt64();
    return std::int64_t(std::uint64_t(lo) + v % span);
}

double RandomSource::nextDouble(double lo, double hi)
{
    return lo + (hi - lo) * nextUnit();
}

std::uint64_t SeededRandomSource::nextUInt64()
{
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

SystemRandomSource::SystemRandomSource()
    : inner_((std::uint64_t(std::random_device {}()) << 32) ^ std::random_device {}())
{
}

} // namespace ferno
