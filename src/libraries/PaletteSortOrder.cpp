/*
 * Turns sort orders into display names and back, and builds undo step names, all from one table.
 */
#include "libraries/PaletteSortOrder.h"

namespace ferno {

namespace {

// Indexed by enum value, so the entries must keep the enum's order: ratio is 8 and gives "Ratio".
constexpr std::array<std::string_view, 9> titles {
    "Index", "Red", "Green", "Blue", "Hue", "Saturation", "Value", "Custom", "Ratio"};

} // namespace

std::string_view title(PaletteSortOrder order)
{
    return titles[std::size_t(order)];
}

std::optional<PaletteSortOrder> paletteSortOrder(std::string_view rawValue)
{
    for (PaletteSortOrder order : allPaletteSortOrders)
        if (title(order) == rawValue) return order;
    return std::nullopt;
}

std::string paletteSortStepName(PaletteSortOrder order)
{
    return "Sort by " + std::string(title(order));
}

} // namespace ferno
