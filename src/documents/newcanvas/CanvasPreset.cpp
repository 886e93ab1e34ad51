/*
 * Holds the built-in canvas presets and looks them up by id or name. The rows are compile-time
 * data that all() turns once into a vector with freshly made ids; find and named then scan that
 * same vector in order. Since the vector is constant and lives until the program ends, the
 * pointers they return can be kept without owning anything.
 */
#include "documents/newcanvas/CanvasPreset.h"

namespace ferno {

std::string_view iconName(PresetCategory category)
{
    switch (category) {
    case PresetCategory::standard:
        return "square";
    case PresetCategory::tilesheets:
        return "square.split.2x2";
    case PresetCategory::console:
        return "gamecontroller";
    case PresetCategory::portrait:
        return "rectangle.portrait";
    case PresetCategory::landscape:
        return "rectangle";
    case PresetCategory::filledTiles:
        return "square.grid.2x2";
    }
    return "square";
}

const std::vector<CanvasPreset>& CanvasPreset::all()
{
    // Initialising a local static runs the lambda once, even if several threads arrive together.
    // Building the vector per call would give each preset new ids, and an id stored as the
    // selected preset would no longer be found.
    static const std::vector<CanvasPreset> table = [] {
        using C = PresetCategory;
        // Plain character pointers let the rows be constexpr; the strings and ids are made only
        // when the presets are built.
        struct Row {
            const char* name;
            int width, height;
            C category;
            const char* subtitle;
        };
        static constexpr Row rows[] = {
            {"8×8", 8, 8, C::standard, "8×8 · 1-bit style"},
            {"16×16", 16, 16, C::standard, "16×16 · Most common"},
            {"32×32", 32, 32, C::standard, "32×32"},
            {"48×48", 48, 48, C::standard, "48×48"},
            {"64×64", 64, 64, C::standard, "64×64"},
            {"96×96", 96, 96, C::standard, "96×96"},
            {"128×128", 128, 128, C::tilesheets, "128×128"},
            {"256×256", 256, 256, C::tilesheets, "256×256"},
            {"512×512", 512, 512, C::tilesheets, "512×512"},
            {"1024×1024", 1024, 1024, C::tilesheets, "1024×1024"},
            {"Game Boy", 160, 144, C::console, "GB / Game Gear"},
            {"Game Boy Advance", 240, 160, C::console, "GBA"},
            {"NES", 256, 240, C::console, "Famicom"},
            {"SNES", 256, 224, C::console, "Super Famicom"},
            {"Genesis", 320, 224, C::console, "Sega Genesis / Mega Drive"},
            {"6×8", 6, 8, C::portrait, "6×8 · 3:4"},
            {"12×16", 12, 16, C::portrait, "12×16 · 3:4"},
            {"18×24", 18, 24, C::portrait, "18×24 · 3:4"},
            {"24×32", 24, 32, C::portrait, "24×32 · 3:4"},
            {"36×48", 36, 48, C::portrait, "36×48 · 3:4"},
            {"48×64", 48, 64, C::portrait, "48×64 · 3:4"},
            {"54×72", 54, 72, C::portrait, "54×72 · 3:4"},
            {"72×96", 72, 96, C::portrait, "72×96 · 3:4"},
            {"96×128", 96, 128, C::portrait, "96×128 · 3:4"},
            {"8×6", 8, 6, C::landscape, "8×6 · 4:3"},
            {"16×12", 16, 12, C::landscape, "16×12 · 4:3"},
            {"24×18", 24, 18, C::landscape, "24×18 · 4:3"},
            {"32×24", 32, 24, C::landscape, "32×24 · 4:3"},
            {"48×36", 48, 36, C::landscape, "48×36 · 4:3"},
            {"64×48", 64, 48, C::landscape, "64×48 · 4:3"},
            {"72×54", 72, 54, C::landscape, "72×54 · 4:3"},
            {"96×72", 96, 72, C::landscape, "96×72 · 4:3"},
            {"128×96", 128, 96, C::landscape, "128×96 · 4:3"},
            {"Mini Sheet", 64, 64, C::filledTiles, "16px tiles · 4×4"},
            {"Small Sheet", 128, 128, C::filledTiles, "16px tiles · 8×8"},
            {"Medium Sheet", 256, 256, C::filledTiles, "16px tiles · 16×16"},
            {"Large Sheet", 512, 512, C::filledTiles, "16px tiles · 32×32"},
            {"32px Sheet", 256, 256, C::filledTiles, "32px tiles · 8×8"},
        };
        // Ids are drawn here rather than written in the table, so an id kept from an earlier run
        // cannot be expected to match.
        std::vector<CanvasPreset> presets;
        presets.reserve(std::size(rows));
        for (const Row& row : rows)
            presets.push_back(
                CanvasPreset {Uuid::random(), row.name, row.width, row.height, row.category, row.subtitle});
        return presets;
    }();
    return table;
}

// Size cannot stand in for the id: "Medium Sheet" and "32px Sheet" are both 256 by 256. An unknown
// id gives null.
const CanvasPreset* CanvasPreset::find(const Uuid& id)
{
    for (const CanvasPreset& preset : all())
        if (preset.id == id) return &preset;
    return nullptr;
}

// Exact comparison, including the multiplication sign: "16×16" is found, while "16x16" with a
// letter x gives null.
const CanvasPreset* CanvasPreset::named(std::string_view name)
{
    for (const CanvasPreset& preset : all())
        if (preset.name == name) return &preset;
    return nullptr;
}

} // namespace ferno
