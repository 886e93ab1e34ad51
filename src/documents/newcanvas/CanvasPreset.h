#pragma once

// The built-in sizes a new artwork can start from, grouped by category. The
// table is built once per run; the home screen and the new-canvas sheet read
// the same rows (the home screen by name).

#include "base/Json.h"
#include "base/Uuid.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

enum class PresetCategory { standard, tilesheets, console, portrait, landscape, filledTiles };

inline constexpr EnumEntry<PresetCategory> presetCategoryTable[] = {
    {PresetCategory::standard, "Standard"},
    {PresetCategory::tilesheets, "Tilesheets"},
    {PresetCategory::console, "Console"},
    {PresetCategory::portrait, "Portrait"},
    {PresetCategory::landscape, "Landscape"},
    {PresetCategory::filledTiles, "Filled Tiles"},
};

inline constexpr std::array<PresetCategory, 6> allPresetCategories
    = {PresetCategory::standard, PresetCategory::tilesheets, PresetCategory::console, PresetCategory::portrait,
        PresetCategory::landscape, PresetCategory::filledTiles};

// The title shown for the category.
inline std::string_view rawValue(PresetCategory category)
{
    return enumText(category, presetCategoryTable);
}
// Exactly the six titles, case-sensitive.
inline std::optional<PresetCategory> presetCategoryFromRawValue(std::string_view text)
{
    return enumFromText(text, presetCategoryTable);
}
// The icon name of the category's row.
std::string_view iconName(PresetCategory category);

struct CanvasPreset {
    Uuid id;
    std::string name;
    int width = 0;
    int height = 0;
    PresetCategory category = PresetCategory::standard;
    std::optional<std::string> subtitle;

    // The 38 built-in rows in table order. Their ids are made on first use
    // and stay the same for the rest of the run.
    static const std::vector<CanvasPreset>& all();
    static const CanvasPreset* find(const Uuid& id);
    static const CanvasPreset* named(std::string_view name);
};

} // namespace ferno
