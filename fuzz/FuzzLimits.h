#pragma once

// The machine the fuzz targets pretend to run on. The targets read with the
// program's own limits; only the memory a document's pixels may take is
// derived, as the program does, from this machine's memory instead of the
// real one, so that every input the reader accepts stays under libFuzzer's
// allocation guard. Run the targets with that guard on, for example
//   -rss_limit_mb=3072 -malloc_limit_mb=2048
// (the replay tests set the sanitizer's max_allocation_size_mb to the same).

#include "formats/ArtworkFileFormat.h"

#include <cstdint>

namespace ferno::fuzz {

inline constexpr std::uint64_t machineMemoryBytes = std::uint64_t(2) << 30;
inline constexpr std::uint64_t pixelMemoryBudget = machineMemoryBytes / 2;

// The program's own artwork limits, on this machine.
inline artworkFileFormat::Limits artworkLimits()
{
    artworkFileFormat::Limits limits;
    limits.maxPixelMemoryBytes = pixelMemoryBudget;
    return limits;
}

} // namespace ferno::fuzz
