#pragma once

// The swatch orders of the palette library; their raw values are their
// display names.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ferno {

// In declared order, which is also the order of the sort menu.
enum class PaletteSortOrder { index, red, green, blue, hue, saturation, value, custom, ratio };

inline constexpr std::array<PaletteSortOrder, 9> allPaletteSortOrders {PaletteSortOrder::index,
    PaletteSortOrder::red, PaletteSortOrder::green, PaletteSortOrder::blue, PaletteSortOrder::hue,
    PaletteSortOrder::saturation, PaletteSortOrder::value, PaletteSortOrder::custom, PaletteSortOrder::ratio};

// "Index", "Red"… "Ratio".
std::string_view title(PaletteSortOrder order);
// The order whose raw value this is; none for any other text.
std::optional<PaletteSortOrder> paletteSortOrder(std::string_view rawValue);
// A sort records the undo step "Sort by " + title.
std::string paletteSortStepName(PaletteSortOrder order);

// The key a ramp's indices are sorted by: hue 0, saturation 1, luminance 2,
// index 3.
enum class RampSortKey { hue = 0, saturation = 1, luminance = 2, index = 3 };

} // namespace ferno
