#pragma once

// A dither pattern made from a picture: a horizontal strip of square cells,
// each one step of the pattern, turned into 16 x 16 on/off cells and a
// 16 x 16 threshold map.

#include "base/Uuid.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

struct CustomDitherPattern {
    static constexpr int gridSize = 16;
    static constexpr int gridCells = gridSize * gridSize;
    // More steps than this are not a pattern anyone draws; refusing them
    // bounds what a hostile picture (1 pixel high, very wide) can allocate.
    static constexpr int maxCellCount = 4096;

    Uuid id = Uuid::random();
    std::string name;
    int cellCount = 0;
    std::vector<std::vector<bool>> cells; // cellCount cells of 256 entries, row-major; true = dark
    int originalCellSize = 0;
    std::vector<double> thresholdMap; // 256 entries, row-major

    // Identity only: two patterns made from the same picture differ.
    friend bool operator==(const CustomDitherPattern& a, const CustomDitherPattern& b) { return a.id == b.id; }

    // rgba holds width x height pixels, 4 bytes each (r, g, b, a), row-major.
    // Pixels missing from a short array count as light. No pattern when the
    // picture is empty, higher than wide, or has too many cells.
    static std::optional<CustomDitherPattern> makeFromBitmap(
        int width, int height, std::span<const std::uint8_t> rgba, std::string name);

    // The pattern name of an image file: the file name without its extension,
    // "_" read as a space, every word capitalised ("light_dots.png" gives
    // "Light Dots").
    static std::string nameFromFileName(std::string_view fileName);
};

} // namespace ferno
