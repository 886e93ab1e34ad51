// The shrinker: the shortest input found that still breaks the same rule.

#include "sequence/EditSequence.h"

#include "sequence/DriverSteps.h"

namespace ferno::editsequence {

using namespace detail;

Bytes shrink(const Bytes& input, const Options& options)
{
    const std::optional<Fault> first = play(input, options);
    if (!first) return input;
    const auto stillFails = [&](const Bytes& candidate) {
        const std::optional<Fault> f = play(candidate, options);
        return f && f->rule == first->rule;
    };
    Bytes best = input;
    best.resize(headerSize + stepCount(best) * stepSize);
    // Steps after the failing one play no part.
    if (first->step >= 0) best.resize(headerSize + std::size_t(first->step + 1) * stepSize);
    bool shorter = true;
    while (shorter) {
        shorter = false;
        for (std::size_t i = stepCount(best); i-- > 0;) {
            Bytes candidate = best;
            const auto at = candidate.begin() + std::ptrdiff_t(headerSize + i * stepSize);
            candidate.erase(at, at + std::ptrdiff_t(stepSize));
            if (stillFails(candidate)) {
                best = std::move(candidate);
                shorter = true;
            }
        }
    }
    // Smaller parameters and a smaller starting document read more easily.
    for (std::size_t i = 0; i < best.size(); ++i) {
        const bool isKindByte = i >= headerSize && (i - headerSize) % stepSize == 0;
        for (const std::uint8_t smaller : {std::uint8_t(0), std::uint8_t(1), std::uint8_t(best[i] / 2)}) {
            if (smaller >= best[i]) continue;
            Bytes candidate = best;
            // A kind keeps its kind and may only lose its failing allocations.
            candidate[i] = isKindByte ? std::uint8_t(best[i] & 0x7f) : smaller;
            if (candidate == best) continue;
            if (stillFails(candidate)) {
                best = std::move(candidate);
                break;
            }
        }
    }
    return best;
}

} // namespace ferno::editsequence
