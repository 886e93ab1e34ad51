#pragma once

// How many bytes of flat pixel arrays (PixelBytes blocks given memory) the
// process holds now, and the most it held since the peak was last lowered.
// Cheap enough to be always on; lets a check see how many whole pictures an
// operation keeps alive at once, which the resident size of a sanitised or
// shared process cannot say.

#include <cstddef>

namespace ferno::pixelMemory {

std::size_t liveBytes();
std::size_t peakBytes();
// Lowers the peak to what is held now.
void resetPeak();

} // namespace ferno::pixelMemory
