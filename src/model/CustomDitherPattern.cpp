#include "model/CustomDitherPattern.h"

#include <algorithm>

namespace ferno {

std::optional<CustomDitherPattern> CustomDitherPattern::makeFromBitmap(
    int width, int height, std::span<const std::uint8_t> rgba, std::string name)
{
    if (width < 1 || height < 1 || height > width) return std::nullopt;
    const int s = height;
    const int count = width / s;
    if (count > maxCellCount) return std::nullopt;

    // Dark when the HSB brightness (the largest channel) is below one half;
    // alpha is not looked at, and a pixel the bytes do not reach is light.
    const auto dark = [&](int x, int y) {
        const std::size_t at
            = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
        if (rgba.size() < at + 4) return false;
        const std::uint8_t brightest = std::max({rgba[at], rgba[at + 1], rgba[at + 2]});
        return brightest / 255.0 < 0.5;
    };

    CustomDitherPattern p;
    p.name = std::move(name);
    p.cellCount = count;
    p.originalCellSize = s;
    p.cells.reserve(static_cast<std::size_t>(count));
    // Only the top-left 16 x 16 of a cell is ever seen (smaller cells repeat),
    // so only those source pixels are read.
    for (int k = 0; k < count; ++k) {
        std::vector<bool> cell(gridCells);
        for (int j = 0; j < gridSize; ++j)
            for (int i = 0; i < gridSize; ++i)
                cell[static_cast<std::size_t>(j * gridSize + i)] = dark(k * s + i % s, j % s);
        p.cells.push_back(std::move(cell));
    }
    p.thresholdMap.assign(gridCells, 1.0);
    for (std::size_t pos = 0; pos < static_cast<std::size_t>(gridCells); ++pos) {
        for (int k = 0; k < count; ++k) {
            if (!p.cells[static_cast<std::size_t>(k)][pos]) {
                p.thresholdMap[pos] = static_cast<double>(k) / static_cast<double>(count);
                break;
            }
        }
    }
    return p;
}

std::string CustomDitherPattern::nameFromFileName(std::string_view fileName)
{
    if (const auto slash = fileName.find_last_of('/'); slash != std::string_view::npos)
        fileName.remove_prefix(slash + 1);
    // The extension is what follows the last dot, unless the dot starts the name.
    if (const auto dot = fileName.find_last_of('.'); dot != std::string_view::npos && dot > 0)
        fileName = fileName.substr(0, dot);
    std::string out;
    out.reserve(fileName.size());
    bool wordStart = true;
    for (char c : fileName) {
        if (c == '_') c = ' ';
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (!space && c >= 'a' && c <= 'z' && wordStart)
            c = static_cast<char>(c - 'a' + 'A');
        else if (!space && c >= 'A' && c <= 'Z' && !wordStart)
            c = static_cast<char>(c - 'A' + 'a');
        out.push_back(c);
        wordStart = space;
    }
    return out;
}

} // namespace ferno
