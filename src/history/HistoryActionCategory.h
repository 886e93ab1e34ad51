#pragma once

#include <cstdint>

namespace ferno {

// Kind of a recorded action. The history file stores the case's position.
enum class HistoryActionCategory : std::uint8_t {
    pixelChange,
    selection,
    layerOperation,
    transform,
    colorMode,
    swatch,
    general,
};

// Pruning priority of a category: lower values are pruned first.
constexpr int historyPriority(HistoryActionCategory category)
{
    switch (category) {
    case HistoryActionCategory::pixelChange:
        return 3;
    case HistoryActionCategory::selection:
        return 1;
    case HistoryActionCategory::layerOperation:
        return 2;
    case HistoryActionCategory::transform:
        return 3;
    case HistoryActionCategory::colorMode:
        return 2;
    case HistoryActionCategory::swatch:
        return 1;
    case HistoryActionCategory::general:
        return 2;
    }
    return 2;
}

// The category at a stored position; anything past the table is general.
constexpr HistoryActionCategory historyCategoryFromByte(std::uint8_t byte)
{
    return byte <= 6 ? static_cast<HistoryActionCategory>(byte) : HistoryActionCategory::general;
}

} // namespace ferno
