#pragma once

// Palette zones of the indexed colour pickers: the colours grouped along the
// picker's channel, and the nearest palette entry to a colour.

#include "model/ColorPickerMode.h"
#include "model/Palette.h"

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace ferno {

struct IndexedHueTheme {
    double componentValue = 0; // mean channel value of the zone, 0...1
    PixelColor displayColor; // the zone's most representative colour
    friend bool operator==(const IndexedHueTheme&, const IndexedHueTheme&) = default;
};

struct IndexedZoneMap {
    int width = 0;
    int height = 0;
    std::vector<int> cells;
    // One per palette entry: the mean of its cells' middles, absent without cells.
    std::vector<std::optional<std::pair<double, double>>> zoneCenters;
};

// Zones by descending channel value; an empty palette gives none.
std::vector<IndexedHueTheme> makeIndexedHueThemes(const Palette& palette, ColorPickerMode mode);
// Smallest squared RGB distance, empty slots included, first on ties; 0 for an empty palette.
int nearestPaletteIndex(std::uint8_t r, std::uint8_t g, std::uint8_t b, const Palette& palette);
// The colour pickers' nearest search: the same distance and tie rule, but
// empty slots are no colours (the index numbering is kept); absent when the
// palette has no colour.
std::optional<int> nearestPickerPaletteIndex(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::span<const PixelColor> colors);

} // namespace ferno
