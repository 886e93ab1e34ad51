/*
 * Checks the size and the byte count before anything is copied, so every refusal comes before the
 * allocation.
 */
#include "model/MakeRgbaImage.h"

#include "base/AllocationFaults.h"

#include <vector>

namespace ferno {

std::optional<RgbaImage> makeRgbaImage(std::span<const std::uint8_t> pixels, int width, int height)
{
    if (width < 1 || height < 1) return std::nullopt;
    const auto length = checkedRgbaByteCount(width, height);
    // The missing length is tested first; reading its value would be undefined.
    if (!length || pixels.size() < *length) return std::nullopt;
    allocationFaults::check(*length);
    return RgbaImage(
        width, height, std::vector<std::uint8_t>(pixels.begin(), pixels.begin() + std::ptrdiff_t(*length)));
}

} // namespace ferno
