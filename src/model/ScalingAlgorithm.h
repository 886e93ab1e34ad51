#pragma once

namespace ferno {

// How pixels are resampled when the artwork or a selection is scaled: the
// transform tool and the Canvas Scale dialog share it.
enum class ScalingAlgorithm { nearestNeighbor, scale2x };

} // namespace ferno
