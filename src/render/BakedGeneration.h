#pragma once

#include <cstdint>

namespace ferno {

// Pictures baked from a cel and its effects carry generations from 2^62 up,
// so they never equal a document buffer's generation and a reader can tell
// such a picture from a cel's own.
inline constexpr std::uint64_t bakedGenerationBase = std::uint64_t(1) << 62;

inline constexpr bool isBakedGeneration(std::uint64_t generation)
{
    return generation >= bakedGenerationBase;
}

} // namespace ferno
