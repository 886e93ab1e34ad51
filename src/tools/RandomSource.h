#pragma once

// Where tools draw random numbers (brush jitter, noise dithering). The tool
// manager owns one per document; tests and benchmarks inject a seeded one so
// every stroke is reproducible.

#include <cstdint>

namespace ferno {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual std::uint64_t nextUInt64() = 0;

    // Uniform in [0, 1), 53 bits of precision.
    double nextUnit();
    // Uniform in lo...hi, both included; lo when hi < lo.
    std::int64_t nextInRange(std::int64_t lo, std::int64_t hi);
    // Uniform in [lo, hi).
    double nextDouble(double lo, double hi);
};

// SplitMix64: small, fast and fully determined by its seed.
class SeededRandomSource final : public RandomSource {
public:
    explicit SeededRandomSource(std::uint64_t seed)
        : state_(seed)
    {
    }
    std::uint64_t nextUInt64() override;

private:
    std::uint64_t state_;
};

// Seeded from the system's entropy source once.
class SystemRandomSource final : public RandomSource {
public:
    SystemRandomSource();
    std::uint64_t nextUInt64() override { return inner_.nextUInt64(); }

private:
    SeededRandomSource inner_;
};

} // namespace ferno
