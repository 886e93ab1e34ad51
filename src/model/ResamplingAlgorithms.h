/*
 * Maps both resampling enums to fixed texts; the codec for RotationAlgorithm reads and writes
 * through the same table, so the two directions cannot drift apart.
 */
#pragma once

// The transform's two resampling choices, by their display names.

#include "base/Json.h"
#include "model/ScalingAlgorithm.h"

#include <string>

namespace ferno {

enum class RotationAlgorithm { nearestNeighbor, rotSprite };

// These texts are also the JSON form: after renaming "RotSprite", JSON holding the old text no
// longer matches an entry.
inline constexpr EnumEntry<RotationAlgorithm> rotationAlgorithmTable[] = {
    {RotationAlgorithm::nearestNeighbor, "Nearest Neighbor"},
    {RotationAlgorithm::rotSprite, "RotSprite"},
};
inline constexpr EnumEntry<ScalingAlgorithm> scalingAlgorithmTable[] = {
    {ScalingAlgorithm::nearestNeighbor, "Nearest Neighbor"},
    {ScalingAlgorithm::scale2x, "Scale2x"},
};
template <> struct JsonCodec<RotationAlgorithm> {
    static RotationAlgorithm read(const Json& j, const std::string& path)
    {
        return readEnum(j, rotationAlgorithmTable, path);
    }
    static Json write(RotationAlgorithm v) { return Json(std::string(enumText(v, rotationAlgorithmTable))); }
};

} // namespace ferno
